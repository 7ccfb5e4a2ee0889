// Sprites of the match world: 100 pixels per world unit, pivot at each frame's centre.
#include <cmath>
#include <string>

#include "draw.hpp"
#include "registry.hpp"

namespace art {
namespace {

constexpr float kPi = 3.14159265358979f;

Facing facingOf(const Params& p) {
  std::string f = p.str("facing", "front");
  if (f == "front") return Facing::Front;
  if (f == "back") return Facing::Back;
  if (f == "leftup") return Facing::LeftUp;
  if (f == "rightup") return Facing::RightUp;
  if (f == "leftdown") return Facing::LeftDown;
  if (f == "rightdown") return Facing::RightDown;
  p.fail("facing=" + f + " is not one of front, back, leftup, rightup, leftdown, rightdown");
}

int skinOf(const Params& p, int max) {
  int s = p.integer("skin", 1);
  if (s < 1 || s > max) p.fail("skin=" + std::to_string(s) + " is outside 1.." + std::to_string(max));
  return s;
}

Image soldier(const Params& p, const Context&) {
  int skin = skinOf(p, 4);
  Facing f = facingOf(p);
  float scale = p.num("scale", 1);
  int w = int(std::lround(60 * scale)), h = int(std::lround(68 * scale));
  Image img(w, h);
  drawSoldier(Pen{&img, {30, 34}, scale, false, 0, {float(w) / 2, float(h) / 2}}, skin, f);
  return img;
}

// Hero frames share one 150 x 150 box so the feet stay put while the animation plays.
Image hero(const Params& p, const Context&) {
  int skin = skinOf(p, 6);
  std::string anim = p.str("anim", "stand");
  int frame = p.integer("frame", 0);
  float scale = p.num("scale", 1);
  int w = int(std::lround(150 * scale));
  Image img(w, w);
  Pen pen{&img, {75, 75}, scale, false, 0, {float(w) / 2, float(w) / 2}};
  HeroPose pose;
  if (anim == "stand") {
    pose.bob = (frame % 2) ? 2.0f : 0.0f;
    pose.armSwing = (frame % 2) ? 4.0f : 0.0f;
  } else if (anim == "run") {
    static const float swing[4] = {28, 0, -28, 0};
    pose.legSwing = swing[frame % 4];
    pose.armSwing = -swing[frame % 4] * 1.2f;
    pose.bob = (frame % 2) ? 5.0f : 0.0f;
    pen.rotate = 6;  // leaning into the run
    pen.about = {75, 140};
    pen.move = {float(w) / 2, 140 * scale};
  } else if (anim == "dead") {
    // Swallowed by a hole: spins and shrinks towards its centre, gone by the last frame.
    static const float scales[5] = {1.0f, 0.8f, 0.58f, 0.34f, 0.12f};
    static const float turns[5] = {0, 70, 160, 260, 350};
    int k = frame % 5;
    pose.surprised = true;
    pose.armSwing = 60;
    pen.about = {75, 90};
    pen.scale = scale * scales[k];
    pen.rotate = turns[k];
    pen.move = {float(w) / 2, 100 * scale};
    pen.opacity = k == 4 ? 0.6f : 1.0f;
    pose.shadow = false;  // it is over the pit
  } else if (anim == "fail") {
    // Beaten: knocked over, then dizzy on the ground.
    static const float tilt[4] = {-18, -50, -80, -80};
    int k = frame % 4;
    pose.xEyes = k >= 1;
    pose.surprised = k == 0;
    pose.armSwing = 30;
    pen.about = {75, 138};
    pen.rotate = tilt[k];
    static const float shiftX[4] = {8, 38, 58, 58};  // keeps the fallen body inside the frame
    static const float shiftY[4] = {138, 130, 122, 122};
    pen.move = {(75 + shiftX[k]) * scale, shiftY[k] * scale};
    pen.scale = scale * (k == 0 ? 1.0f : 0.92f);
    pose.shadow = false;
    Pen ground{&img, {0, 0}, scale, false, 0, {0, 0}};
    ground.fill(ellipse({75 + 10.0f * float(k), 141}, 30 + 14.0f * float(std::min(k, 2)), 6),
                Color{0.05f, 0.08f, 0.12f, 0.22f});
    if (k >= 2) {
      Pen stars{&img, {0, 0}, scale, false, 0, {0, 0}};
      for (int i = 0; i < 3; ++i) {
        float a = (float(i) * 120 + (k == 3 ? 60.0f : 0.0f)) * kPi / 180;
        Vec2 c{40 + std::cos(a) * 20, 96 + std::sin(a) * 7};
        stars.rimmed(star(c, 7, 3, 5), hex("#ffd54a"), 1.5f);
      }
    }
  } else {
    p.fail("anim=" + anim + " is not one of stand, run, dead, fail");
  }
  drawHero(pen, skin, pose);
  return img;
}

// The pole on a hero's back that carries its place flag.
Image flagHolder(const Params&, const Context&) {
  Image img(24, 96);
  Pen p{&img};
  p.rimmed(rect(10, 10, 14, 92, 2), hex("#9a6634"), 1.5f);
  p.rimmed(circle({12, 9}, 5), hex("#ffc93c"), 1.5f);
  p.rimmed(rect(7, 86, 17, 93, 2), hex("#6b4424"), 1.5f);
  return img;
}

Image placeFlag(const Params& p, const Context& ctx) {
  int place = p.integer("place", 1);
  float s = p.num("scale", 1);
  int w = int(std::lround(64 * s)), h = int(std::lround(64 * s));
  Image img(w, h);
  Pen pen{&img, {0, 0}, s};
  Color c = placeColor(place);
  pen.rimmed(rect(8, 4, 12, 62, 2), hex("#9a6634"), 1.5f);
  Shape cloth = polygon({{12, 6}, {56, 10}, {48, 22}, {58, 34}, {12, 34}});
  pen.rimmed(cloth, c, 2.5f);
  pen.fill(polygon({{12, 28}, {58, 34}, {12, 34}}), shade(c, 0.85f));
  if (place == 1) pen.rimmed(polygon({{2, 4}, {6, -2}, {10, 3}, {14, -2}, {18, 4}}).moved(1, 3), hex("#fff3a8"), 1);
  Shape digit = ctx.bold.text(std::to_string(place), 24, {31, 20});
  pen.fill(digit.grown(2.5f), kInk);
  pen.fill(digit, kCard);
  return img;
}

Image skull(const Params& p, const Context&) {
  int size = p.integer("size", 64);
  Image img(size, size);
  drawSkull(Pen{&img}, {float(size) / 2, float(size) / 2}, float(size) * 0.86f);
  return img;
}

// A card lying on the table, showing the crowd it adds (as the game counts it).
Image card(const Params& p, const Context& ctx) {
  std::string value = p.str("value", "3");
  Image img(88, 116);
  Pen pen{&img};
  img.shadow(rect(8, 8, 82, 110, 9), 3, 4, 0.28f);
  pen.rimmed(rect(8, 6, 80, 106, 9), kCard, 3);
  pen.fill(rect(13, 11, 75, 101, 6).outline(3), hex("#ffb300"));
  pen.fill(rect(16, 14, 72, 98, 5), radial({44, 50}, 40, hex("#fff1b0"), kCard));
  Shape num = ctx.bold.text(value, 50, {47, 52});
  Shape plus = ctx.bold.text("+", 28, {21, 48});
  pen.fill(num.grown(3), hex("#ffb300"));
  pen.fill(num, kInk);
  pen.fill(plus, kInk);
  // Three tiny cards: "soldiers".
  for (int i = 0; i < 3; ++i) {
    float x = 31 + float(i) * 13;
    pen.rimmed(rect(x - 4.5f, 78, x + 4.5f, 91, 2), kCard, 1.3f);
    pen.fill(suitShape(Suit(i), {x, 84.5f}, 6), i == 1 ? hex("#e4324b") : kInk);
  }
  pen.fill(suitShape(Diamond, {19, 20}, 9), hex("#e4324b"));
  pen.fill(suitShape(Diamond, {69, 92}, 9), hex("#e4324b"));
  return img;
}

// A pit: two overlapping circles (centres 0.5 units either side of the frame's centre, radius
// 0.9 units), matching the hole's two colliders.
Image hole(const Params&, const Context&) {
  Image img(320, 200);
  Pen p{&img};
  Shape mouth = circle({110, 100}, 90) | circle({210, 100}, 90);
  p.fill(mouth.grown(6), hex("#5b3a1f"));
  p.fill(mouth.grown(2), hex("#2a1a10"));
  p.fill(mouth, radial({160, 112}, 150, hex("#000000"), hex("#2b2f3a")));
  p.fill(mouth - mouth.moved(0, 18), Color{0, 0, 0, 0.55f});  // the far wall in shadow
  p.fill((mouth.grown(6) - mouth.grown(2)) & rect(0, 0, 320, 70), Color{1, 1, 1, 0.18f});
  return img;
}

// The same plain shade the match lays over the table outside the zone.
Color zoneColor() { return hex("#000000", 0.45f); }

// The darkened outside of the safe zone: a see-through circle of radius 2 units, so the mask's
// scale of radius / 2 fits the zone exactly. zone_fill extends it past the frame.
Image zoneMask(const Params& p, const Context&) {
  int r = p.integer("radius", 200), margin = p.integer("margin", 24);
  int size = 2 * (r + margin);
  Image img(size, size);
  Pen pen{&img};
  float c = float(size) / 2;
  Shape outside = rect(0, 0, float(size), float(size)) - circle({c, c}, float(r));
  pen.fill(outside, zoneColor());
  return img;
}

Image zoneFill(const Params&, const Context&) {
  Image img(16, 16);
  img.fill(rect(0, 0, 16, 16), zoneColor());
  return img;
}

// A strip for the zone's line renderer: repeats along the line, bright core with a soft glow.
Image zoneBorder(const Params&, const Context&) {
  Image img(64, 24);
  img.fill(rect(0, 0, 64, 24), linear({0, 0}, hex("#ff4d8d", 0), {0, 12}, hex("#ff4d8d", 0.7f)));
  img.fill(rect(0, 12, 64, 24), linear({0, 12}, hex("#ff4d8d", 0.7f), {0, 24}, hex("#ff4d8d", 0)));
  img.fill(rect(0, 9, 64, 15), hex("#fff0f6"));
  img.fill(rect(0, 9, 24, 15), hex("#ff4d8d"));
  return img;
}

// The steering hint: a finger dragging, arrows either way.
Image tutorial(const Params&, const Context& ctx) {
  Image img(320, 250);
  Pen p{&img};
  Color arrow = hex("#ffffff");
  Shape trail = arc({160, 230}, 130, 215, 325, 9);
  p.rimmed(trail, arrow, 3);
  auto head = [&](float deg, float dir) {
    float a = deg * kPi / 180;
    Vec2 tip{160 + std::cos(a) * 130, 230 + std::sin(a) * 130};
    Vec2 t{-std::sin(a) * dir, std::cos(a) * dir};  // along the arc
    Vec2 n{std::cos(a), std::sin(a)};
    Vec2 tipF = tip + t * 18;
    p.rimmed(polygon({tipF, tip + n * 14 - t * 2, tip - n * 14 - t * 2}), arrow, 3);
  };
  head(215, -1);
  head(325, 1);
  // Hand: palm, pointing finger, thumb.
  Pen h = p;
  h.about = {0, 0};
  h.move = {150, 70};
  h.rotate = -12;
  Shape finger = rect(-9, -48, 9, 10, 9);
  Shape palm = rect(-16, 0, 40, 62, 16);
  Shape knuckles = rect(9, -12, 24, 10, 7) | rect(22, -8, 36, 12, 7);
  Shape thumb = rect(-32, 14, -8, 28, 7).rotated(-30, {-10, 20});
  Shape hand = finger | palm | knuckles | thumb;
  h.rimmed(hand, kCard, 3.5f);
  h.fill(circle({0, -50}, 16).outline(4), hex("#ffd54a"));
  Shape label = ctx.bold.text("DRAG TO MOVE", 30, {160, 226});
  p.fill(label.grown(4), kInk);
  p.fill(label, hex("#ffd54a"));
  return img;
}

// The match intro, "FIGHT!": two swords fly in, clash, the word pops.
Image intro(const Params& p, const Context& ctx) {
  int frame = p.integer("frame", 0);
  Image img(480, 240);
  Pen pen{&img};
  float t = std::min(1.0f, float(frame) / 3.0f);  // swords arrive by frame 3
  if (frame >= 3) {
    float burst = frame == 3 ? 1.15f : 1.0f;
    pen.rimmed(star({240, 120}, 118 * burst, 70 * burst, 14, 0), hex("#ffd54a"), 4);
    pen.fill(star({240, 120}, 92 * burst, 55 * burst, 14, 12), hex("#ff8a1f"));
  }
  for (int side = 0; side < 2; ++side) {
    float dir = side ? -1.0f : 1.0f;
    Pen s = pen;
    s.about = {0, 0};
    s.move = {240 - dir * (1 - t) * 220, 120};
    s.rotate = dir * 40;
    s.mirror = side == 1;
    s.rimmed(rect(-8, -100, 8, 40, 4) | polygon({{-8, -100}, {0, -118}, {8, -100}}), hex("#e6edf5"), 3);
    s.fill(rect(-2, -100, 2, 38), hex("#b7c4d3"));
    s.rimmed(rect(-28, 38, 28, 48, 4), hex("#ffc93c"), 3);
    s.rimmed(rect(-6, 48, 6, 78, 3), hex("#6b4424"), 3);
    s.rimmed(circle({0, 84}, 8), hex("#ffc93c"), 3);
  }
  if (frame >= 4) {
    float sc = frame == 4 ? 1.25f : 1.0f;
    Shape word = ctx.bold.text("FIGHT!", 84 * sc, {240, 124});
    pen.fill(word.grown(9).moved(0, 5), kInk);
    pen.fill(word.grown(6), kCard);
    pen.fill(word, linear({0, 90}, hex("#ff4d4d"), {0, 160}, hex("#c4122f")));
  }
  return img;
}

// A dust puff where soldiers fight: it swells and thins over its frames. Every frame keeps the
// whole cloud, soft halo included, inside the picture, so no frame shows the picture's edge.
Image smoke(const Params& p, const Context&) {
  int frame = p.integer("frame", 0), frames = p.integer("frames", 5);
  Image img(128, 128);
  Pen pen{&img};
  float t = float(frame) / float(std::max(1, frames - 1));
  float a = 1.0f - 0.75f * t;
  pen.opacity = a;
  static const float ang[6] = {0, 60, 120, 180, 240, 300};
  std::vector<Shape> puffs;
  for (int i = 0; i < 6; ++i) {
    // At its largest a puff reaches 30 + 26 px from the centre, the halo 6 px more: inside 64.
    float r = 14 + 12 * t, d = 12 + 18 * t;
    float q = (ang[i] + 20 * t) * kPi / 180;
    puffs.push_back(circle({64 + std::cos(q) * d, 64 + std::sin(q) * d * 0.8f}, r * (0.8f + 0.1f * float(i % 3))));
  }
  puffs.push_back(circle({64, 64}, 20 + 8 * t));
  Shape cloud = unite(puffs);
  // A soft, see-through rim instead of a hard outline.
  pen.fill(cloud.grown(6), hex("#8f8a80", 0.18f));
  pen.fill(cloud.grown(3), hex("#a9a397", 0.45f));
  pen.fill(cloud, hex("#f1ede4", 0.92f));
  pen.fill(cloud - cloud.moved(-6, -7), hex("#d3ccbe", 0.9f));
  if (frame <= 1) {
    pen.opacity = 1;
    pen.rimmed(star({64, 64}, 26 - 7 * float(frame), 11, 8, 0), hex("#ffd54a"), 2);
  }
  for (int i = 0; i < 3 && frame < frames - 1; ++i) {
    float q = (float(i) * 120 + 30 + 30 * t) * kPi / 180;
    float d = 36 + 12 * t;
    pen.rimmed(star({64 + std::cos(q) * d, 64 + std::sin(q) * d}, 7, 3, 4, 0), hex("#fff3a8"), 1.5f);
  }
  return img;
}

// The card-table map, drawn to be stretched over the 36.6 x 36.6 unit field.
Image mapFelt(const Params& p, const Context&) {
  int size = p.integer("size", 1024);
  float s = float(size) / 1024.0f;
  Image img(size, size);
  Pen pen{&img, {0, 0}, s};
  pen.fill(rect(0, 0, 1024, 1024), hex("#6b3f1f"));  // the table's wooden edge
  pen.fill(rect(10, 10, 1014, 1014, 30), hex("#8a5a2b"));
  pen.fill(rect(22, 22, 1002, 1002, 26), hex("#5a3419"));
  Shape felt = rect(30, 30, 994, 994, 22);
  pen.fill(felt, radial({512 * s, 512 * s}, 700 * s, hex("#2fae64"), hex("#1b7d45")));
  // Quiet decoration: rows of suit marks that never compete with the crowds.
  std::vector<Shape> marks[4];
  for (int row = 0; row < 9; ++row)
    for (int col = 0; col < 9; ++col) {
      if ((row + col) % 2) continue;
      float x = 82 + float(col) * 107.5f, y = 82 + float(row) * 107.5f;
      int suit = (row / 2 + col / 2) % 4;
      marks[suit].push_back(suitShape(Suit(suit), {x, y}, 30));
    }
  for (auto& m : marks) pen.fill(unite(m), hex("#ffffff", 0.07f));
  pen.fill(rect(60, 60, 964, 964, 14).outline(5), hex("#ffe9a6", 0.35f));
  pen.fill(circle({512, 512}, 150).outline(5), hex("#ffe9a6", 0.3f));
  pen.fill(suitShape(Spade, {462, 470}, 52) | suitShape(Heart, {562, 470}, 52) |
               suitShape(Club, {462, 560}, 52) | suitShape(Diamond, {562, 560}, 52),
           hex("#ffffff", 0.10f));
  return img;
}

}  // namespace

void addWorldSprites(Registry& r) {
  r.sprites["soldier"] = soldier;
  r.sprites["hero"] = hero;
  r.sprites["flag_holder"] = flagHolder;
  r.sprites["place_flag"] = placeFlag;
  r.sprites["skull"] = skull;
  r.sprites["card"] = card;
  r.sprites["hole"] = hole;
  r.sprites["zone_mask"] = zoneMask;
  r.sprites["zone_fill"] = zoneFill;
  r.sprites["zone_border"] = zoneBorder;
  r.sprites["tutorial"] = tutorial;
  r.sprites["intro"] = intro;
  r.sprites["smoke"] = smoke;
  r.sprites["map_felt"] = mapFelt;
}

}  // namespace art
