/*
 * Draws the suits, soldiers, heroes, skull and medal from simple shapes given in each figure's own
 * fixed coordinates, with y pointing down. A Pen maps those coordinates to the image, so one
 * drawing serves at different sizes, positions, angles and mirrorings. The skin number selects the
 * team colours and suit, and for heroes also hat, hair and beard. Parts are painted from back to
 * front, so the order of the calls decides what covers what; moving a call changes the picture
 * even when its numbers stay the same.
 */
#include "draw.hpp"

#include <cmath>
#include <vector>

namespace art {

// These colours are computed by hex() at start-up, so static initialisers in other files cannot
// count on them being ready.
const Color kInk = hex("#1d2433");
const Color kSkin = hex("#f7d2b0");
const Color kCard = hex("#fffdf6");

namespace {
constexpr float kPi = 3.14159265358979f;
// Angle 0 points straight down and positive angles turn towards +x, which suits hanging limbs:
// from (69, 114) with length 24, 0 degrees gives (69, 138).
Vec2 polar(Vec2 from, float deg, float length) {
  float a = deg * kPi / 180.0f;
  return {from.x + std::sin(a) * length, from.y + std::cos(a) * length};
}
}  // namespace

// Any number outside 2 to 4, including 1, gets the blue spade team.
Team soldierTeam(int skin) {
  switch (skin) {
    case 2: return {hex("#e4324b"), hex("#a41c31"), hex("#ff8a98"), Heart};
    case 3: return {hex("#1fa35c"), hex("#0f6b3a"), hex("#7fdca6"), Club};
    case 4: return {hex("#f59a14"), hex("#b86a00"), hex("#ffd27a"), Diamond};
    default: return {hex("#2f6fe4"), hex("#1c43a0"), hex("#8fb6ff"), Spade};
  }
}

// Only 5 and 6 have colours of their own; the rest share the soldiers' table, so a hero matches
// the soldiers with the same number.
Team heroTeam(int skin) {
  switch (skin) {
    case 5: return {hex("#8d4fd6"), hex("#5a2b99"), hex("#c9a4f5"), Spade};
    case 6: return {hex("#e0479e"), hex("#9c2467"), hex("#f7a6d2"), Heart};
    default: return soldierTeam(skin);
  }
}

Color placeColor(int place) {
  switch (place) {
    case 1: return hex("#ffc21a");
    case 2: return hex("#c9d3de");
    case 3: return hex("#e08a4b");
    default: return hex("#8fa3b8");
  }
}

Shape suitShape(Suit s, Vec2 c, float size) {
  // Drawn in a unit box [-0.5, 0.5] with y down, then placed.
  Shape u;
  switch (s) {
    case Heart:
      // Two circles make the lobes. The polygon's upper middle point stays below their tops, which
      // leaves the notch open.
      u = circle({-0.235f, -0.2f}, 0.265f) | circle({0.235f, -0.2f}, 0.265f) |
          polygon({{-0.485f, -0.13f}, {0.0f, 0.48f}, {0.485f, -0.13f}, {0.0f, -0.1f}});
      break;
    case Spade:
      u = circle({-0.24f, 0.08f}, 0.25f) | circle({0.24f, 0.08f}, 0.25f) |
          polygon({{-0.475f, 0.02f}, {0.0f, -0.5f}, {0.475f, 0.02f}, {0.0f, 0.2f}}) |
          polygon({{-0.05f, 0.12f}, {0.05f, 0.12f}, {0.2f, 0.5f}, {-0.2f, 0.5f}});
      break;
    case Club:
      // The small middle circle closes the gap between the three leaves, none of which reaches the
      // origin.
      u = circle({0.0f, -0.25f}, 0.22f) | circle({-0.25f, 0.08f}, 0.22f) | circle({0.25f, 0.08f}, 0.22f) |
          circle({0.0f, 0.0f}, 0.12f) | polygon({{-0.05f, 0.05f}, {0.05f, 0.05f}, {0.2f, 0.5f}, {-0.2f, 0.5f}});
      break;
    case Diamond:
      u = polygon({{0.0f, -0.5f}, {0.37f, 0.0f}, {0.0f, 0.5f}, {-0.37f, 0.0f}});
      break;
  }
  // Scaling about the origin has to come before the move, or the centre c would be scaled as well.
  return u.scaled(size, {0, 0}).moved(c.x, c.y);
}

// `about` goes to the origin first, then come mirroring and scaling, rotation, and the final move,
// so `about` always lands on `move`. With about (30, 64), scale 2, move (100, 200) and no
// rotation, the point (40, 64) goes to (120, 200), or to (80, 200) when mirrored.
Shape Pen::place(const Shape& s) const {
  return s.moved(-about.x, -about.y)
      .scaledXY(mirror ? -scale : scale, scale, {0, 0})
      .rotated(rotate, {0, 0})
      .moved(move.x, move.y);
}
void Pen::fill(const Shape& s, Color c) const { img->fill(place(s), solid(c), opacity); }
// Only the shape is placed, not the paint, so the points of a gradient must be given in image
// pixels.
void Pen::fill(const Shape& s, const Paint& p) const { img->fill(place(s), p, opacity); }
// The shape is grown before it is placed, so the rim scales with the figure: a rim of 2 at scale 3
// is 6 pixels wide. Opacity applies to both layers, so below 1 the ink shows through the colour.
void Pen::rimmed(const Shape& s, Color c, float rim) const {
  img->fill(place(s.grown(rim)), solid(kInk), opacity);
  img->fill(place(s), solid(c), opacity);
}

// ---------------------------------------------------------------------------------------------
// Soldiers

namespace {

// Builds the pattern a little larger than the area and clips it at the end, so the loops need not
// end exactly on the border.
Shape cardBackPattern(int skin, Box area) {
  std::vector<Shape> parts;
  float w = area.x1 - area.x0, h = area.y1 - area.y0;
  switch (skin) {
    case 2:  // dots
      // Odd rows move sideways by half the spacing, 2.75, to stagger the dots.
      for (float y = area.y0 + 2; y < area.y1; y += 5.5f)
        for (float x = area.x0 + 2 + (int((y - area.y0) / 5.5f) % 2) * 2.75f; x < area.x1; x += 5.5f)
          parts.push_back(circle({x, y}, 1.5f));
      break;
    case 3:  // checks
      for (float y = area.y0; y < area.y1; y += 4)
        for (float x = area.x0 + (int((y - area.y0) / 4) % 2) * 4.0f; x < area.x1; x += 8)
          parts.push_back(rect(x, y, x + 4, y + 4));
      break;
    case 4:  // lattice
      // The lines slant by the full height of the area, so they start at -h; otherwise the lower
      // left corner would stay empty.
      for (float d = -h; d < w + h; d += 7) {
        parts.push_back(segment({area.x0 + d, area.y0}, {area.x0 + d + h, area.y1}, 1.4f));
        parts.push_back(segment({area.x0 + d + h, area.y0}, {area.x0 + d, area.y1}, 1.4f));
      }
      break;
    default:  // stripes
      for (float d = -h; d < w + h; d += 6)
        parts.push_back(segment({area.x0 + d, area.y0}, {area.x0 + d + h, area.y1}, 2.2f));
      break;
  }
  return unite(parts) & rect(area.x0, area.y0, area.x1, area.y1, 2);
}

// The legs begin at y 50, above the card's lower edge at 52, so the card painted later hides their
// tops.
void soldierLegs(const Pen& p, bool stride) {
  Color leg = hex("#2b3245");
  Vec2 a1{25, 50}, b1{stride ? 20.0f : 24.0f, 62}, a2{35, 50}, b2{stride ? 36.0f : 36.0f, 62};
  p.rimmed(segment(a1, b1, 4.5f), leg, 1.2f);
  p.rimmed(segment(a2, b2, 4.5f), leg, 1.2f);
  p.fill(ellipse({b1.x - 1, 63}, 4.5f, 2.8f), kInk);
  p.fill(ellipse({b2.x + 1, 63}, 4.5f, 2.8f), kInk);
}

void soldierSpear(const Pen& p, const Team& t, float x) {
  p.rimmed(segment({x, 12}, {x, 57}, 2.6f), hex("#9a6634"), 1.0f);
  p.rimmed(suitShape(t.suit, {x, 9}, 11), t.main, 1.4f);
}

}  // namespace

// Paints one soldier in any facing. Front and back views share the card, and the left-turned
// drawing also serves the right-turned facings. The spear and the hand that holds it go before or
// after the card depending on the view.
void drawSoldier(const Pen& pen, int skin, Facing f) {
  Team t = soldierTeam(skin);
  bool back = (f == Facing::Back || f == Facing::LeftUp || f == Facing::RightUp);
  bool diag = !(f == Facing::Front || f == Facing::Back);
  Pen p = pen;
  // Flipping the flag rather than setting it means that a pen which is already mirrored turns the
  // figure back again.
  if (f == Facing::RightUp || f == Facing::RightDown) p.mirror = !p.mirror;  // drawn as the left one

  p.fill(ellipse({30, 63.5f}, 17, 3.8f), Color{0.05f, 0.08f, 0.12f, 0.22f});
  soldierLegs(p, diag);

  // Body box: the card; turned cards are narrower and show their edge.
  float x0 = diag ? 14.0f : 13.0f, x1 = diag ? 42.0f : 47.0f;
  // Negative is to the left, as turned soldiers are drawn facing left; mirroring takes care of the
  // right.
  float shift = diag ? -3.0f : 0.0f;  // features lean towards the facing side

  // The arm away from the spear, then the spear hand on the near side.
  float spearX = back ? (diag ? 49.0f : 8.0f) : (diag ? 8.0f : 53.0f);
  if (back && !diag) spearX = 8.0f;
  // 30 is the middle of the upright card, which spans 13 to 47. The spear is at 53 from the front
  // but at 8 from behind, because it stays in the same hand. Both arms take their side from this
  // flag.
  bool spearLeft = spearX < 30;
  if (back) soldierSpear(p, t, spearX);  // seen from behind, the spear is in front of nothing

  // The free arm goes on the side away from the spear. It starts one unit inside the card, which
  // is painted later and covers the shoulder end.
  p.rimmed(segment({spearLeft ? x1 - 1 : x0 + 1, 30}, {spearLeft ? x1 + 5 : x0 - 5, 40}, 4.5f), t.dark, 1.2f);
  p.rimmed(circle({spearLeft ? x1 + 5 : x0 - 5, 41}, 3.2f), kSkin, 1.2f);

  if (diag) {
    // The card's edge, seen because it is turned.
    p.rimmed(polygon({{x1 - 1, 7}, {x1 + 4, 9.5f}, {x1 + 4, 53.5f}, {x1 - 1, 52}}), t.dark, 1.6f);
  }
  Shape body = rect(x0, 6, x1, 52, 5);
  p.rimmed(body, kCard, 2.0f);
  // Leaves a border of 3 units of bare card around the back pattern or the front frame.
  Box inner{x0 + 3, 9, x1 - 3, 49};
  if (back) {
    p.fill(rect(inner.x0, inner.y0, inner.x1, inner.y1, 3), t.main);
    p.fill(cardBackPattern(skin, inner), t.light);
    p.rimmed(suitShape(t.suit, {(x0 + x1) / 2 + shift * 0.5f, 29}, 13), kCard, 1.4f);
  } else {
    p.fill(rect(inner.x0, inner.y0, inner.x1, inner.y1, 3).outline(1.8f), t.main);
    float cx = (x0 + x1) / 2 + shift;
    p.fill(ellipse({cx - 5.5f, 19}, 2.6f, 3.4f), kInk);
    p.fill(ellipse({cx + 5.5f, 19}, 2.6f, 3.4f), kInk);
    // Both highlights sit 0.8 to the right of their eye's centre, as if lit from one side.
    p.fill(circle({cx - 4.7f, 17.8f}, 0.95f), kCard);
    p.fill(circle({cx + 6.3f, 17.8f}, 0.95f), kCard);
    p.fill(curve({cx - 3, 24.5f}, {cx, 27.5f}, {cx + 3, 24.5f}, 1.5f, 8), kInk);
    p.fill(suitShape(t.suit, {cx, 38}, 16), t.main);
    // Small suits in opposite corners, as on a playing card.
    p.fill(suitShape(t.suit, {x0 + 5.5f, 13}, 5.5f), t.main);
    p.fill(suitShape(t.suit, {x1 - 5.5f, 45}, 5.5f), t.main);
  }
  // Near arm with the spear (in front when facing us).
  if (!back) {
    p.rimmed(segment({spearLeft ? x0 + 1 : x1 - 1, 30}, {spearLeft ? x0 - 5 : x1 + 6, 37}, 4.5f), t.dark, 1.2f);
    // Arm, spear, hand: the hand must come last so that it closes over the shaft.
    soldierSpear(p, t, spearX);
    p.rimmed(circle({spearLeft ? x0 - 5 : x1 + 6, 37.5f}, 3.2f), kSkin, 1.2f);
  } else {
    // From behind the shaft was painted before the card, so only the hand is added here, on top of
    // it.
    p.rimmed(circle({spearX, 38}, 3.2f), kSkin, 1.2f);
  }
}

// ---------------------------------------------------------------------------------------------
// Heroes

namespace {

// Each y includes `by`, so the hat moves with the head. A new hat has to do the same or it will
// stay behind when the hero bobs.
void heroHat(const Pen& p, int skin, const Team& t, float by) {
  Color gold = hex("#ffc93c");
  switch (skin) {
    case 1: {  // crown
      Shape crown = polygon({{56, 31 + by}, {55, 11 + by}, {65, 21 + by}, {75, 5 + by}, {85, 21 + by},
                             {96, 11 + by}, {96, 31 + by}});
      p.rimmed(crown, gold, 2.5f);
      p.fill(circle({75, 23 + by}, 3.2f), t.main);
      p.fill(circle({64, 26 + by}, 2.4f), t.light);
      p.fill(circle({86, 26 + by}, 2.4f), t.light);
      break;
    }
    case 2: {  // tiara
      p.rimmed(polygon({{58, 30 + by}, {66, 20 + by}, {76, 16 + by}, {86, 20 + by}, {94, 30 + by},
                        {86, 26 + by}, {76, 24 + by}, {66, 26 + by}}),
               gold, 2.0f);
      p.rimmed(suitShape(Heart, {76, 18 + by}, 10), t.main, 1.5f);
      break;
    }
    case 3: {  // feathered cap
      p.rimmed(curve({70, 22 + by}, {52, 2 + by}, {36, 10 + by}, 6, 12), hex("#fff3a8"), 1.5f);
      // Cutting the ellipse off at y 31 leaves a dome, and the band painted next covers the cut.
      p.rimmed(ellipse({74, 27 + by}, 25, 11) - rect(40, 31 + by, 110, 60), t.main, 2.5f);
      p.rimmed(rect(50, 27 + by, 100, 33 + by, 3), t.dark, 2.0f);
      break;
    }
    case 4: {  // knight's helmet with a plume
      // The plume comes first so that the helmet hides its lower end.
      p.rimmed(ellipse({70, 10 + by}, 7, 14).rotated(-20, {70, 10 + by}), t.main, 2.0f);
      // Keeps the part of the circle above y 38; the strip below finishes that edge.
      p.rimmed(circle({76, 44 + by}, 24) & rect(40, 0, 120, 38 + by), hex("#cfd8e3"), 2.5f);
      p.fill(rect(54, 33 + by, 98, 38 + by, 2), hex("#9aa8b8"));
      break;
    }
    case 5: {  // jester hat
      p.rimmed(polygon({{56, 34 + by}, {50, 20 + by}, {36, 12 + by}, {62, 14 + by}, {76, 24 + by}}), t.main, 2.0f);
      p.rimmed(polygon({{96, 34 + by}, {100, 20 + by}, {114, 12 + by}, {90, 14 + by}, {76, 24 + by}}), gold, 2.0f);
      // The middle point covers the inner ends of the two side horns, and the bells then go on all
      // three tips.
      p.rimmed(polygon({{60, 32 + by}, {76, 6 + by}, {92, 32 + by}}), t.dark, 2.0f);
      p.rimmed(circle({36, 12 + by}, 4.5f), gold, 1.5f);
      p.rimmed(circle({114, 12 + by}, 4.5f), t.light, 1.5f);
      p.rimmed(circle({76, 6 + by}, 4.5f), gold, 1.5f);
      break;
    }
    default: {  // top hat
      p.rimmed(rect(60, 2 + by, 92, 30 + by, 3), hex("#2c2f3d"), 2.5f);
      p.fill(rect(60, 20 + by, 92, 26 + by), t.main);
      p.rimmed(rect(50, 27 + by, 102, 33 + by, 3), hex("#2c2f3d"), 2.0f);
      break;
    }
  }
}

// Must run before the face: the ellipses are larger than the head, and what the head leaves
// uncovered reads as hair.
void heroHairBack(const Pen& p, int skin, float by) {
  if (skin == 2) p.rimmed(ellipse({72, 56 + by}, 26, 30), hex("#f2b640"), 2.5f);
  if (skin == 3) p.rimmed(ellipse({70, 46 + by}, 23, 21), hex("#8a5a2b"), 2.5f);
  if (skin == 6) p.rimmed(ellipse({74, 46 + by}, 23, 22), hex("#3a2a22"), 2.5f);
}

}  // namespace

// Paints the hero from the far side to the near one: far leg, cape, far arm, near leg, tunic,
// head, hat, near arm. The face looks to the right.
void drawHero(const Pen& pen, int skin, const HeroPose& pose) {
  Team t = heroTeam(skin);
  const Pen& p = pen;
  // y points down, so a positive bob lifts the figure. The shadow does not use it and stays on the
  // ground.
  float by = -pose.bob;
  Color leg = hex("#34304a"), boot = hex("#4a2e1e");

  if (pose.shadow) p.fill(ellipse({75, 141}, 30, 6), Color{0.05f, 0.08f, 0.12f, 0.22f});

  auto legAt = [&](Vec2 hip, float swing) {
    Vec2 foot = polar(hip, swing, 24);
    p.rimmed(segment(hip, foot, 11), leg, 2.5f);
    p.rimmed(ellipse({foot.x + 3, foot.y + 2}, 9, 5.5f), boot, 2.0f);
  };
  // The far leg gets the opposite swing to the near one. With legSwing 20 the feet come to about x
  // 61 and 91.
  legAt({69, 114 + by}, -pose.legSwing);

  // Cape behind everything of the body.
  p.rimmed(polygon({{60, 68 + by}, {88, 68 + by}, {80, 122 + by}, {42, 128 + by}}), t.dark, 2.5f);

  Vec2 backShoulder{64, 78 + by};
  // The arms also swing against each other, since the near one adds armSwing below.
  Vec2 backHand = polar(backShoulder, 10 - pose.armSwing, 24);
  p.rimmed(segment(backShoulder, backHand, 10), t.dark, 2.5f);
  p.rimmed(circle(backHand, 6), kSkin, 2.0f);

  legAt({83, 114 + by}, pose.legSwing);

  // The tunic reaches down to y 120 and so hides the hips at 114 and the upper ends of both legs.
  p.rimmed(rect(54, 66 + by, 98, 120 + by, 13), t.main, 3.0f);
  p.fill(rect(64, 72 + by, 90, 112 + by, 8), kCard);
  p.fill(suitShape(t.suit, {77, 91 + by}, 22), t.main);
  p.rimmed(rect(54, 104 + by, 98, 110 + by, 1), hex("#3b2b22"), 1.0f);
  p.rimmed(rect(73, 102 + by, 81, 112 + by, 2), hex("#ffc93c"), 1.0f);

  // Head.
  heroHairBack(p, skin, by);
  p.rimmed(circle({76, 46 + by}, 21), kSkin, 3.0f);
  if (skin == 1) p.rimmed(polygon({{62, 56 + by}, {92, 56 + by}, {88, 70 + by}, {77, 76 + by}, {64, 68 + by}}),
                          hex("#f3f1ea"), 2.0f);
  // Crossed eyes win when both flags are set.
  if (pose.xEyes) {
    for (float ex : {80.0f, 91.0f}) {
      p.fill(segment({ex - 3, 43 + by}, {ex + 3, 49 + by}, 2.2f), kInk);
      p.fill(segment({ex - 3, 49 + by}, {ex + 3, 43 + by}, 2.2f), kInk);
    }
    p.fill(curve({81, 59 + by}, {86, 55 + by}, {91, 59 + by}, 2.0f, 8), kInk);
  } else if (pose.surprised) {
    for (float ex : {80.0f, 91.0f}) {
      p.rimmed(circle({ex, 45 + by}, 3.8f), kCard, 1.4f);
      p.fill(circle({ex + 0.8f, 45 + by}, 1.8f), kInk);
    }
    p.rimmed(ellipse({86, 58 + by}, 3, 3.8f), hex("#9c2f3a"), 1.2f);
  } else {
    // The eyes, at 80 and 91, are right of the head's centre at 76, which turns the face to the
    // right.
    for (float ex : {80.0f, 91.0f}) {
      p.fill(ellipse({ex, 45 + by}, 2.8f, 4.0f), kInk);
      p.fill(circle({ex + 0.9f, 43.5f + by}, 1.1f), kCard);
    }
    p.fill(ellipse({92, 54 + by}, 4, 2.4f), Color{1.0f, 0.45f, 0.5f, 0.45f});
    p.fill(curve({80, 56 + by}, {85.5f, 60 + by}, {91, 56 + by}, 2.0f, 8), kInk);
  }
  if (skin == 6) p.fill(curve({78, 52 + by}, {86, 48 + by}, {94, 52 + by}, 3.0f, 8), hex("#3a2a22"));
  // After the head, so that the hat covers its upper edge.
  heroHat(p, skin, t, by);

  Vec2 shoulder{94, 78 + by};  // the near arm hangs in front of the tunic's edge, clear of the suit
  Vec2 hand = polar(shoulder, 14 + pose.armSwing, 24);
  p.rimmed(segment(shoulder, hand, 10), t.main, 2.5f);
  p.rimmed(circle(hand, 6), kSkin, 2.0f);
}

// ---------------------------------------------------------------------------------------------

void drawSkull(const Pen& p, Vec2 c, float s) {
  float k = s / 100.0f;
  // Maps a 100 by 100 design box onto a square of side s centred on c. With s 50 and c (10, 10),
  // the left eye at (35, 50) goes to (2.5, 10). Radii and line widths need the factor k
  // separately.
  auto P = [&](float x, float y) { return Vec2{c.x + (x - 50) * k, c.y + (y - 50) * k}; };
  Shape head = circle(P(50, 44), 38 * k) | rect(P(28, 56).x, P(28, 56).y, P(72, 88).x, P(72, 88).y, 10 * k);
  p.rimmed(head, kCard, 5 * k);
  p.fill(ellipse(P(35, 50), 10 * k, 11 * k), kInk);
  p.fill(ellipse(P(65, 50), 10 * k, 11 * k), kInk);
  p.fill(polygon({P(50, 60), P(44, 72), P(56, 72)}), kInk);
  for (float x : {40.0f, 50.0f, 60.0f}) p.fill(segment(P(x, 78), P(x, 88), 3.5f * k), kInk);
}

void drawMedal(const Pen& p, Vec2 c, float s) {
  // s is the diameter without the rim. With s 40 the disc has radius 20 and a rim of 2.4, and the
  // inner parts shrink in proportion.
  p.rimmed(circle(c, s * 0.5f), hex("#ffb300"), s * 0.06f);
  p.fill(circle(c, s * 0.38f), hex("#ffd54a"));
  p.fill(star(c, s * 0.3f, s * 0.13f, 5), hex("#ff9800"));
}

}  // namespace art
