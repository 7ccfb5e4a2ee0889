// The game's characters and symbols, drawn at any scale so the match sprites, the skin popup and
// the icons all come from one drawing.
#pragma once
#include "canvas.hpp"
#include "shape.hpp"

namespace art {

enum Suit { Spade = 0, Heart = 1, Club = 2, Diamond = 3 };

extern const Color kInk;   // the rim colour of every character
extern const Color kSkin;  // faces and hands
extern const Color kCard;  // card paper

// Crowd colours, chosen to stay apart for the common colour-vision deficiencies (the suit shape
// and the card-back pattern carry the difference as well).
struct Team {
  Color main, dark, light;
  Suit suit;
};
Team soldierTeam(int skin);  // 1..4
Team heroTeam(int skin);     // 1..6

// A suit symbol of height `size` centred on c.
Shape suitShape(Suit s, Vec2 c, float size);

// Places a shape drawn in a figure's own coordinates into the picture: scaled about `about`,
// optionally mirrored, rotated, then moved.
struct Pen {
  Image* img;
  Vec2 about{0, 0};
  float scale = 1;
  bool mirror = false;
  float rotate = 0;
  Vec2 move{0, 0};
  float opacity = 1;

  Shape place(const Shape& s) const;
  void fill(const Shape& s, Color c) const;
  void fill(const Shape& s, const Paint& p) const;
  void rimmed(const Shape& s, Color c, float rim) const;  // rim in figure units
};

enum class Facing { Front, Back, LeftUp, RightUp, LeftDown, RightDown };

// A card soldier in a 60 x 68 figure box (its feet at y 64).
void drawSoldier(const Pen& pen, int skin, Facing f);

// Hero poses; the figure box is 150 x 150 with the feet at y 140, facing right.
struct HeroPose {
  float bob = 0;        // body lift, figure px
  float legSwing = 0;   // degrees, + swings the front leg forward
  float armSwing = 0;   // degrees
  bool xEyes = false;   // knocked out
  bool surprised = false;
  bool shadow = true;   // off when the figure is turned: the caller lays its own shadow
};
void drawHero(const Pen& pen, int skin, const HeroPose& pose);

void drawSkull(const Pen& pen, Vec2 c, float size);
void drawMedal(const Pen& pen, Vec2 c, float size);  // a gold medal with a star
// Gold, silver, bronze, plain for places 1..4.
Color placeColor(int place);

}  // namespace art
