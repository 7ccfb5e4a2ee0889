// Sprites of the screens and popups, drawn for a 720 x 1280 portrait reference canvas. Pieces that
// the screens show at half scale (result rows, the failure card's badge, headlines, the reward
// panel) are drawn at twice their on-screen size so they stay sharp.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "draw.hpp"
#include "registry.hpp"

namespace art {
namespace {

constexpr float kPi = 3.14159265358979f;

// Reads a colour parameter and checks it before hex parses it. The default passes through the same
// checks, so it must also be in #rrggbb form. The length is tested first, so v[0] is read just for
// strings that have it.
Color colorParam(const Params& p, const std::string& key, const std::string& def) {
  std::string v = p.str(key, def);
  if (v.size() != 7 || v[0] != '#') p.fail(key + "=" + v + " is not a #rrggbb colour");
  // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(v[i]))) p.fail(key + "=" + v + " is not a #rrggbb colour");
  return hex(v.c_str());
}

// Icons, centred on c, about `s` pixels across, in one colour.
Shape icon(const std::string& name, Vec2 c, float s, const Params& p) {
  float k = s / 100.0f;
  auto P = [&](float x, float y) { return Vec2{c.x + x * k, c.y + y * k}; };
  auto R = [&](float x0, float y0, float x1, float y1, float r) {
    return rect(c.x + x0 * k, c.y + y0 * k, c.x + x1 * k, c.y + y1 * k, r * k);
  };
  if (name == "play") return polygon({P(-30, -40), P(42, 0), P(-30, 40)}).grown(6 * k);
  if (name == "gear") {
    std::vector<Shape> teeth;
    for (int i = 0; i < 8; ++i)
      teeth.push_back(R(-9, -50, 9, -30, 3).rotated(float(i) * 45, c));
    return (unite(teeth) | circle(c, 36 * k)) - circle(c, 15 * k);
  }
  if (name == "note")
    return ellipse(P(-22, 30), 17 * k, 13 * k) | ellipse(P(26, 20), 17 * k, 13 * k) | R(-8, -40, 1, 30, 2) |
           R(40, -50, 49, 20, 2) | polygon({P(-8, -40), P(49, -50), P(49, -30), P(-8, -20)});
  if (name == "speaker")
    return R(-45, -16, -20, 16, 3) | polygon({P(-24, -16), P(6, -40), P(6, 40), P(-24, 16)}) |
           arc(P(6, 0), 22 * k, -50, 50, 9 * k) | arc(P(6, 0), 42 * k, -50, 50, 9 * k);
  if (name == "trophy")
    return (circle(P(0, -18), 34 * k) & R(-34, -48, 34, -18, 0)) | polygon({P(-34, -18), P(34, -18), P(0, 22)}) |
           arc(P(-34, -26), 14 * k, 90, 270, 8 * k) | arc(P(34, -26), 14 * k, -90, 90, 8 * k) |
           R(-7, 10, 7, 34, 2) | R(-26, 32, 26, 46, 4);
  if (name == "podium") return R(-48, -4, -16, 44, 3) | R(-14, -40, 16, 44, 3) | R(18, 14, 48, 44, 3);
  if (name == "medal")
    return (circle(P(0, 14), 32 * k) - star(P(0, 14), 20 * k, 9 * k, 5)) |
           polygon({P(-28, -48), P(-8, -48), P(8, -14), P(-10, -14)}) |
           polygon({P(28, -48), P(8, -48), P(-8, -14), P(10, -14)});
  if (name == "shield")
    return polygon({P(0, -48), P(40, -34), P(36, 10), P(0, 48), P(-36, 10), P(-40, -34)}) -
           polyline({P(-16, 0), P(-4, 14), P(20, -14)}, 10 * k);
  if (name == "doc")
    return (R(-34, -46, 34, 46, 8) - polygon({P(14, -50), P(40, -50), P(40, -24)})) -
           (R(-20, -18, 20, -10, 3) | R(-20, 2, 20, 10, 3) | R(-20, 22, 8, 30, 3));
  if (name == "check") return polyline({P(-36, 2), P(-10, 28), P(38, -26)}, 18 * k);
  if (name == "close") return segment(P(-30, -30), P(30, 30), 18 * k) | segment(P(-30, 30), P(30, -30), 18 * k);
  if (name == "video") return R(-46, -28, 18, 28, 8) | polygon({P(14, 0), P(46, -24), P(46, 24)});
  if (name == "crown")
    return polygon({P(-44, 30), P(-48, -30), P(-22, 0), P(0, -40), P(22, 0), P(48, -30), P(44, 30)});
  if (name == "card") return R(-30, -42, 30, 42, 8) - suitShape(Spade, c, 40 * k);
  if (name == "clock")
    return (circle(c, 42 * k) - circle(c, 32 * k)) | segment(c, P(0, -24), 8 * k) | segment(c, P(16, 8), 8 * k);
  if (name == "sword")
    return polygon({P(-6, 30), P(-6, -36), P(0, -48), P(6, -36), P(6, 30)}) | R(-22, 22, 22, 30, 3) |
           R(-5, 30, 5, 46, 2);
  if (name == "lock") {
    // The shackle is half a ring cut from two circles, not a stroked polyline, so its edges stay
    // smooth at any size; its legs run straight down into the body.
    Shape ring = circle(P(0, -14), 27.5f * k) - circle(P(0, -14), 16.5f * k);
    return (R(-34, -8, 34, 44, 8) - circle(P(0, 16), 8 * k)) | (ring & R(-30, -44, 30, -14, 0)) |
           R(-27.5f, -14.5f, -16.5f, -6, 0) | R(16.5f, -14.5f, 27.5f, -6, 0);
  }
  if (name == "pause") return R(-30, -38, -8, 38, 5) | R(8, -38, 30, 38, 5);
  if (name == "home")
    return polygon({P(0, -46), P(46, -4), P(32, -4), P(32, 40), P(10, 40), P(10, 12), P(-10, 12), P(-10, 40),
                    P(-32, 40), P(-32, -4), P(-46, -4)});
  if (name == "person") return circle(P(0, -22), 22 * k) | (ellipse(P(0, 40), 40 * k, 34 * k) & R(-50, 6, 50, 40, 0));
  p.fail("icon=" + name + " is not a known icon");
}

// Two names bypass icon(): "none" paints nothing, and "medalcoin" is drawn by drawMedal, which is
// not given col. Other names go through icon() and its unknown-name failure.
void drawIcon(const Pen& pen, const std::string& name, Vec2 c, float s, Color col, const Params& p) {
  if (name == "none") return;
  if (name == "medalcoin") {
    drawMedal(pen, c, s);
    return;
  }
  Shape sh = icon(name, c, s, p);
  // The dark copy goes down first and shows as a rim of 6% of s. It also narrows holes: at s = 100
  // the gear's hole of radius 15 becomes 9 in the dark copy, so a dark ring shows inside the hole.
  pen.fill(sh.grown(s * 0.06f), kInk);
  pen.fill(sh, col);
}

Shape labelShape(const Context& ctx, const std::string& text, float size, Vec2 c, float maxW) {
  return ctx.bold.text(text, size, c, maxW);
}

void drawLabel(const Pen& pen, const Shape& t, Color fill, float rim) {
  // Painted back to front: a drop shadow, the rim, then the letters. The shadow slides down by 0.6
  // of the rim, so a rim of 6 reaches 9.6 px below the glyphs. A rim of 0 leaves bare letters,
  // with no shadow either.
  if (rim > 0) {
    pen.fill(t.grown(rim).moved(0, rim * 0.6f), kInk);
    pen.fill(t.grown(rim), kInk);
  }
  pen.fill(t, fill);
}

// The buttons: a glossy body with a dark rim, an icon and/or a label.
Image button(const Params& p, const Context& ctx) {
  int w = p.integer("w", 120), h = p.integer("h", 120);
  std::string shapeName = p.str("shape", "round");
  Color base = colorParam(p, "color", "#2fb7f0");
  std::string iconName = p.str("icon", "none");
  std::string text = p.str("label", "");
  bool crossed = p.integer("crossed", 0) != 0;
  Image img(w, h);
  Pen pen{&img};
  // The rim grows with the height but stays at 3 px or more: 120 px gives 5.4, and heights under
  // about 67 px get the minimum.
  float W = float(w), H = float(h), rim = std::max(3.0f, H * 0.045f);
  float depth = H * 0.07f;  // the darker base that makes it look pressable
  Shape body;
  // The body is placed so that rim and base still fit the image. At 120 x 120 the depth is 8.4 and
  // the rim 5.4, so the centre is at y = 55.8 and the radius is 49.4; the lowered dark base then
  // ends at 55.8 + 49.4 + 8.4 + 5.4 = 119.
  if (shapeName == "round") body = circle({W / 2, (H - depth) / 2}, std::min(W, H - depth) / 2 - rim - 1);
  else if (shapeName == "pill") body = rect(rim + 1, rim + 1, W - rim - 1, H - depth - rim, (H - depth) / 2);
  else if (shapeName == "square") body = rect(rim + 1, rim + 1, W - rim - 1, H - depth - rim, H * 0.22f);
  else p.fail("shape=" + shapeName + " is not round, pill or square");
  // The order is back to front: rim of the base, base, rim of the face, face. Filling the face's
  // rim after the base draws the dark line that separates the two.
  pen.fill(body.moved(0, depth).grown(rim), kInk);
  pen.fill(body.moved(0, depth), shade(base, 0.62f));
  pen.fill(body.grown(rim), kInk);
  Box b = body.bounds();
  pen.fill(body, linear({0, b.y0}, shade(base, 1.25f), {0, b.y1}, base));
  // The gloss covers the top 42% of the body and is also clipped to a body shrunk by 8% of its
  // height, so it follows the outline and keeps an even gap from the edge.
  pen.fill(body & rect(b.x0, b.y0, b.x1, b.y0 + (b.y1 - b.y0) * 0.42f, 0).moved(0, 0) &
               body.grown(-(b.y1 - b.y0) * 0.08f),
           Color{1, 1, 1, 0.22f});
  float cy = (b.y0 + b.y1) / 2;
  Color fg = colorParam(p, "fg", "#ffffff");
  float iconSize = p.num("iconsize", std::min(b.x1 - b.x0, b.y1 - b.y0) * 0.62f);
  if (!text.empty()) {
    // An icon beside a label pushes the text's centre right by ix and takes twice that from its
    // width. With a 300 px body and a 40 px icon, ix = 30 and the text gets 300 - 60 - 24 = 216
    // px, from 72 to 288, so the right margin stays at 12 px as it is without an icon.
    float ix = iconName == "none" ? 0 : iconSize * 0.75f;
    if (iconName != "none") drawIcon(pen, iconName, {b.x0 + (b.y1 - b.y0) * 0.55f, cy}, iconSize, fg, p);
    Shape t = labelShape(ctx, text, p.num("size", (b.y1 - b.y0) * 0.5f), {(b.x0 + b.x1) / 2 + ix, cy},
                         (b.x1 - b.x0) - 2 * ix - 24);
    drawLabel(pen, t, fg, 3);
  } else {
    drawIcon(pen, iconName, {(b.x0 + b.x1) / 2, cy}, iconSize, fg, p);
  }
  // The slash comes last so that it lies over both icon and label. It runs between 20% and 80% of
  // the body's box on each axis.
  if (crossed) {
    Shape slash = segment({b.x0 + (b.x1 - b.x0) * 0.2f, b.y0 + (b.y1 - b.y0) * 0.2f},
                          {b.x0 + (b.x1 - b.x0) * 0.8f, b.y0 + (b.y1 - b.y0) * 0.8f}, H * 0.09f);
    pen.fill(slash.grown(rim), kInk);
    pen.fill(slash, hex("#ff4d4d"));
  }
  return img;
}

// Panels: popup frames, fields, counters, bars. An optional title ribbon and icon.
Image panel(const Params& p, const Context& ctx) {
  int w = p.integer("w", 400), h = p.integer("h", 300);
  Color face = colorParam(p, "color", "#fff6e0");
  Color border = colorParam(p, "border", "#ffb300");
  float radius = p.num("radius", 28), rim = p.num("rim", 5), alpha = p.num("alpha", 1);
  std::string title = p.str("title", ""), iconName = p.str("icon", "none");
  Image img(w, h);
  Pen pen{&img};
  pen.opacity = alpha;
  float W = float(w), H = float(h);
  // A title moves the body's top down to 44, about the middle of the ribbon, which spans y = 6 to
  // 84 and so overlaps the body's upper edge.
  float top = title.empty() ? rim : 44;
  // The bottom stops rim + 6 short of the image, which is just what the shadow below needs: moved
  // down 6 and grown by rim, it ends at H.
  Shape body = rect(rim, top, W - rim, H - rim - 6, radius);
  pen.fill(body.moved(0, 6).grown(rim), kInk);
  pen.fill(body.grown(rim), kInk);
  pen.fill(body, face);
  // The inner border is left out of panels 120 px high or less, such as counters and bars.
  // Elsewhere it is inset 12 px, with a radius 10 smaller than the body's so the two corners run
  // nearly parallel, but at least 4.
  if (p.num("inner", 1) > 0 && H > 120)
    pen.fill(rect(rim + 12, top + 12, W - rim - 12, H - rim - 18, std::max(4.0f, radius - 10)).outline(5), border);
  // An empty name has to be caught here as well as "none", because drawIcon would pass it on to
  // icon(), which knows no such name.
  if (!iconName.empty() && iconName != "none") {
    float s = (H - 2 * rim) * 0.7f;
    // H / 2 - 3 is the middle of an untitled body, whose bottom edge is 6 px higher than its top
    // inset alone would put it.
    drawIcon(pen, iconName, {rim + (H - 2 * rim) * 0.55f, H / 2 - 3}, s, border, p);
  }
  if (!title.empty()) {
    Shape ribbon = rect(W * 0.16f, 6, W * 0.84f, 84, 20);
    pen.fill(ribbon.grown(rim), kInk);
    pen.fill(ribbon, linear({0, 6}, shade(border, 1.2f), {0, 84}, border));
    drawLabel(pen, labelShape(ctx, title, 44, {W / 2, 45}, W * 0.6f), kCard, 3);
  }
  return img;
}

// Plain white, to be tinted by the screen (the darkening mask, tinted leader rows).
Image white(const Params& p, const Context&) {
  int w = p.integer("w", 8), h = p.integer("h", 8);
  float radius = p.num("radius", 0);
  Image img(w, h);
  img.fill(rect(0, 0, float(w), float(h), radius), hex("#ffffff"));
  return img;
}

Image label(const Params& p, const Context& ctx) {
  int w = p.integer("w", 400), h = p.integer("h", 80);
  std::string text = p.str("text", "");
  // Text is required here, whereas headline falls back to an empty word and tab has a default.
  if (text.empty()) p.fail("label needs text=");
  Color fill = colorParam(p, "color", "#ffffff");
  Image img(w, h);
  Pen pen{&img};
  float rim = p.num("rim", 4);
  // The text is centred 2 px above the middle, as its shadow adds weight below. The width limit
  // leaves room for a rim on both sides plus 8 px: with rim 4, a 400 px label allows 384 px of
  // text.
  drawLabel(pen, labelShape(ctx, text, p.num("size", float(h) * 0.6f), {float(w) / 2, float(h) / 2 - 2},
                            float(w) - 2 * rim - 8),
            fill, rim);
  return img;
}

// Result headlines: a ribbon with a word, drawn big (shown at half size).
Image headline(const Params& p, const Context& ctx) {
  std::string text = p.str("text", "");
  Color c = colorParam(p, "color", "#ffb300");
  std::string deco = p.str("deco", "stars");
  Image img(960, 330);
  // The last pair shifts the drawing down 30 px. The large star reaches y = -20, or -25 with its
  // rim, and so lands at 5, while the ribbon's shadow, ending at 294, lands at 324 of the 330
  // rows.
  Pen pen{&img, {0, 0}, 1, false, 0, {0, 30}};
  // A deco other than these three is accepted without an error and gives the bare ribbon. The
  // decoration is drawn before the ribbon, which covers its lower part.
  if (deco == "stars") {
    pen.rimmed(star({480, 120}, 140, 60, 12, -90), hex("#fff3a8"), 5);
    for (int i = 0; i < 2; ++i) pen.rimmed(star({i ? 810.0f : 150.0f, 70}, 40, 17, 5), hex("#ffd54a"), 4);
  } else if (deco == "clock") {
    pen.rimmed(circle({480, 110}, 100), hex("#e6edf5"), 6);
    pen.fill(segment({480, 110}, {480, 40}, 14), kInk);
    pen.fill(segment({480, 110}, {530, 130}, 14), kInk);
  } else if (deco == "skull") {
    drawSkull(pen, {480, 105}, 190);
  }
  // The points at x = 80 and 880 lie 40 px inside the ends, which cuts the swallowtail notches.
  Shape band = polygon({{40, 170}, {920, 170}, {880, 222}, {920, 280}, {40, 280}, {80, 222}});
  pen.fill(band.moved(0, 8).grown(6), kInk);
  pen.fill(band.grown(6), kInk);
  pen.fill(band, linear({0, 170}, shade(c, 1.2f), {0, 280}, shade(c, 0.85f)));
  drawLabel(pen, labelShape(ctx, text, 90, {480, 226}, 700), kCard, 6);
  return img;
}

// A result row background (shown at half size in the ranking).
Image rowPanel(const Params& p, const Context&) {
  int w = p.integer("w", 960), h = p.integer("h", 200);
  std::string style = p.str("style", "plain");
  Image img(w, h);
  Pen pen{&img};
  float W = float(w), H = float(h);
  float rim = std::max(2.0f, H * 0.04f), r = H * 0.3f;
  // The extra 5% of H at the bottom holds the shadow: at H = 200 the rim is 8 and the body ends at
  // 182, and the shadow reaches 182 + 10 + 8 = 200.
  Shape body = rect(rim, rim, W - rim, H - rim - H * 0.05f, r);
  // White rows return before the style check below, so that check has to reject just what is
  // neither plain nor gold.
  if (style == "white") {  // tinted by the screen, so it stays white with a soft edge
    pen.fill(body.grown(rim), hex("#ffffff", 0.55f));
    pen.fill(body, hex("#ffffff"));
    return img;
  }
  bool gold = style == "gold";
  if (!gold && style != "plain") p.fail("style=" + style + " is not plain, gold or white");
  pen.fill(body.moved(0, H * 0.05f).grown(rim), kInk);
  pen.fill(body.grown(rim), kInk);
  pen.fill(body, gold ? linear({0, 0}, hex("#fff1a8"), {0, H}, hex("#ffc21a"))
                      : linear({0, 0}, hex("#ffffff"), {0, H}, hex("#e3e9f2")));
  pen.fill(rect(rim + H * 0.08f, rim + H * 0.08f, W - rim - H * 0.08f, H * 0.42f, r * 0.7f), Color{1, 1, 1, 0.35f});
  if (gold) pen.fill(body.outline(H * 0.05f).grown(-H * 0.06f), hex("#ff9800"));
  return img;
}

// Big place badges "l1".."l4": a rosette with the place number.
Image placeBadge(const Params& p, const Context& ctx) {
  int place = p.integer("place", 1), size = p.integer("size", 200);
  Image img(size, size);
  // Coordinates below are on a 200 x 200 design grid; the pen's scale maps them to the requested
  // size.
  Pen pen{&img, {0, 0}, float(size) / 200.0f};
  Color c = placeColor(place);
  // The two ribbon tails go down before the rosette, which hides their upper ends.
  pen.rimmed(polygon({{60, 120}, {40, 196}, {72, 178}, {92, 198}, {100, 130}}), hex("#e4324b"), 4);
  pen.rimmed(polygon({{140, 120}, {160, 196}, {128, 178}, {108, 198}, {100, 130}}), hex("#2f6fe4"), 4);
  pen.rimmed(star({100, 88}, 84, 70, 16, -90), shade(c, 0.85f), 4);
  pen.fill(circle({100, 88}, 62), linear({0, 30}, shade(c, 1.25f), {0, 150}, c));
  Shape num = ctx.bold.text(std::to_string(place), 80, {100, 90});
  pen.fill(num.grown(5), kInk);
  pen.fill(num, kCard);
  return img;
}

// A leader-row or clock bar: a dark translucent pill with an icon cap on the left, thin enough
// that a hero walking under it still shows through.
Image bar(const Params& p, const Context&) {
  int w = p.integer("w", 200), h = p.integer("h", 56);
  std::string iconName = p.str("icon", "none");
  Color cap = colorParam(p, "color", "#2f6fe4");
  Image img(w, h);
  Pen pen{&img};
  float W = float(w), H = float(h);
  pen.fill(rect(2, 2, W - 2, H - 2, H / 2), hex("#0b1220", 0.42f));
  pen.fill(rect(2, 2, W - 2, H - 2, H / 2).outline(2.5f), hex("#ffffff", 0.45f));
  if (iconName != "none") {
    pen.rimmed(circle({H / 2, H / 2}, H / 2 - 4), cap, 2.5f);
    drawIcon(pen, iconName, {H / 2, H / 2}, H * 0.55f, kCard, p);
  }
  return img;
}

// A hero skin tile of the skin popup; the locked look is dimmed and in shadow (the popup lays its
// own lock over it, so it can take the lock away when the skin is earned).
Image heroPortrait(const Params& p, const Context&) {
  int skin = p.integer("skin", 1);
  bool locked = p.integer("locked", 0) != 0;
  Image img(200, 220);
  Pen pen{&img};
  Team t = heroTeam(skin);
  Shape tile = rect(6, 6, 194, 208, 26);
  pen.fill(tile.moved(0, 6).grown(4), kInk);
  pen.fill(tile.grown(4), kInk);
  pen.fill(tile, locked ? linear({0, 0}, hex("#9aa6b5"), {0, 220}, hex("#6e7b8c"))
                        : linear({0, 0}, shade(t.light, 1.3f), {0, 220}, t.light));
  Image fig(200, 220);
  drawHero(Pen{&fig, {75, 82}, 1.3f, false, 0, {100, 108}}, skin, HeroPose{});
  if (locked) {
    Image dim(200, 220);
    dim.draw(fig, 0, 0);
    img.draw(dim, 0, 0);
    pen.fill(tile, hex("#2a3342", 0.55f));
  } else {
    img.draw(fig, 0, 0);
  }
  return img;
}

// The new-skin picture: the hero on a burst of rays.
Image heroReveal(const Params& p, const Context&) {
  int skin = p.integer("skin", 1);
  Image img(420, 420);
  Pen pen{&img};
  Team t = heroTeam(skin);
  std::vector<Shape> rays;
  for (int i = 0; i < 16; ++i) {
    // Sixteen rays start 22.5 degrees apart and are 9 degrees wide, which leaves gaps of 13.5
    // degrees.
    float a0 = float(i) * 22.5f * kPi / 180, a1 = a0 + 9 * kPi / 180;
    rays.push_back(polygon({{210, 210}, {210 + std::cos(a0) * 205, 210 + std::sin(a0) * 205},
                            {210 + std::cos(a1) * 205, 210 + std::sin(a1) * 205}}));
  }
  pen.fill(circle({210, 210}, 200), radial({210, 210}, 200, withAlpha(t.light, 0.95f), withAlpha(t.light, 0)));
  // The rays are joined into one shape and filled once. Separate fills would blend their soft
  // edges over one another where they crowd together at the centre.
  pen.fill(unite(rays), radial({210, 210}, 205, hex("#fff3a8", 0.9f), hex("#fff3a8", 0)));
  drawHero(Pen{&img, {75, 82}, 2.3f, false, 0, {210, 222}}, skin, HeroPose{});
  return img;
}

// Skin popup tabs: 01 is the selected look, 02 the unselected one.
Image tab(const Params& p, const Context& ctx) {
  bool selected = p.integer("selected", 1) != 0;
  std::string text = p.str("label", "HEROES"), iconName = p.str("icon", "crown");
  Image img(300, 100);
  Pen pen{&img};
  // Cutting the body off at y = 96 gives a flat foot and leaves 4 px for the rim, which then ends
  // at the image's last row.
  Shape body = rect(6, 6, 294, 100, 24) - rect(0, 96, 300, 100);
  Color c = selected ? hex("#ffb300") : hex("#8fa3b8");
  pen.fill(body.grown(4), kInk);
  pen.fill(body, linear({0, 6}, shade(c, 1.25f), {0, 96}, c));
  drawIcon(pen, iconName, {56, 52}, 54, kCard, p);
  // At most 170 px around x = 176 keeps the text between 91 and 261, clear of the icon, which ends
  // near 83.
  drawLabel(pen, labelShape(ctx, text, 40, {176, 52}, 170), selected ? kCard : hex("#e8eef5"), 3);
  return img;
}

Image iconSprite(const Params& p, const Context&) {
  int size = p.integer("size", 64);
  std::string name = p.str("icon", "medalcoin");
  Color c = colorParam(p, "color", "#ffd54a");
  Image img(size, size);
  // 84% leaves space for the rim that drawIcon adds: at 64 px the icon is about 53.8 wide and the
  // rim adds 3.2 on each side, about 60.2 in all. With the default "medalcoin" the colour
  // parameter is checked but has no effect.
  drawIcon(Pen{&img}, name, {float(size) / 2, float(size) / 2}, float(size) * 0.84f, c, p);
  return img;
}

// Loading cover: a tile of card-table cloth with suits (repeats seamlessly).
Image loadingCover(const Params& p, const Context&) {
  int size = p.integer("size", 256);
  Image img(size, size);
  Pen pen{&img, {0, 0}, float(size) / 256.0f};
  pen.fill(rect(0, 0, 256, 256), hex("#1b7d45"));
  for (int i = 0; i < 4; ++i) {
    // i / 2 is integer division, so i counts through a 2 x 2 grid row by row, with centres at 64
    // and 192 on both axes.
    float x = (i % 2) * 128.0f + 64, y = (i / 2) * 128.0f + 64;
    pen.fill(suitShape(Suit(i), {x, y}, 54), hex("#2fae64"));
  }
  for (int i = 0; i < 4; ++i) {
    float x = (i % 2) * 128.0f + ((i / 2) ? 0.0f : 128.0f), y = (i / 2) * 128.0f;
    pen.fill(circle({x, y}, 10), hex("#ffd54a", 0.5f));
  }
  return img;
}

// The see-through hole of the loading cover: opaque circle with a soft edge, for the shader.
Image loadingHole(const Params& p, const Context&) {
  int size = p.integer("size", 256);
  Image img(size, size);
  float c = float(size) / 2;
  img.fill(circle({c, c}, c - 2), radial({c, c}, c - 2, hex("#ffffff"), hex("#ffffff", 0.0f)));
  // The solid disc hides the inner part of the gradient. At size 256 it reaches about 105 px, so
  // the fade is visible in the ring from there to 126.
  img.fill(circle({c, c}, c * 0.82f), hex("#ffffff"));
  return img;
}

Image loadingIcon(const Params& p, const Context&) {
  int size = p.integer("size", 200);
  Image img(size, size);
  Pen pen{&img, {0, 0}, float(size) / 200.0f};
  for (int i = 0; i < 4; ++i) {
    // A fresh copy per card keeps the turn and pivot of one card out of the next.
    Pen c = pen;
    c.about = {100, 150};
    // about is in the 200-unit design grid but move is in image pixels, hence the scale here. At
    // size 100 the pivot (100, 150) lands at (50, 75).
    c.move = {100 * pen.scale, 150 * pen.scale};
    // The angles come out as -36, -12, 12 and 36, an even fan about the upright. Later cards
    // overlap earlier ones.
    c.rotate = -36 + float(i) * 24;
    Team t = soldierTeam(i + 1);
    c.rimmed(rect(72, 40, 128, 120, 10), kCard, 4);
    c.fill(suitShape(t.suit, {100, 80}, 34), t.main);
  }
  return img;
}

// The game's logo: the name on a fan of cards.
Image logo(const Params&, const Context& ctx) {
  Image img(640, 360);
  Pen pen{&img};
  for (int i = 0; i < 4; ++i) {
    Pen c = pen;
    c.about = {320, 300};
    c.move = {320, 230};
    c.rotate = -33 + float(i) * 22;
    Team t = soldierTeam(i + 1);
    c.rimmed(rect(268, 80, 372, 230, 14), kCard, 5);
    c.fill(rect(278, 90, 362, 220, 9).outline(4), t.main);
    c.fill(suitShape(t.suit, {320, 140}, 56), t.main);
  }
  // The rims stay inside the letters' distance field (10 px): growing a word further fills the
  // whole field's box, which drew a hard-edged dark plate behind the title.
  Shape word = ctx.bold.text("SUITSTORM", 104, {320, 262}, 600);
  pen.fill(word.grown(9).moved(0, 7), kInk);
  pen.fill(word.grown(9), kInk);
  pen.fill(word.grown(5), kCard);
  pen.fill(word, linear({0, 215}, hex("#ffd54a"), {0, 305}, hex("#ff8a1f")));
  return img;
}

// The home screen's backdrop (720 x 1280): a card-table spotlight with drifting suits.
// The home backdrop. `w` wider than 720 is the landscape one: the same middle 720 columns (the
// suit pattern keeps its places) with the pattern and the table carried out to the sides, the
// table's rim flattening as it widens.
Image homeBackground(const Params& p, const Context&) {
  const int w = std::max(720, p.integer("w", 720));
  const float W = float(w), mid = W / 2, side = (W - 720) / 2;
  Image img(w, 1280);
  Pen pen{&img};
  pen.fill(rect(0, 0, W, 1280), linear({0, 0}, hex("#1d5fbf"), {0, 1280}, hex("#123a7a")));
  pen.fill(circle({mid, 560}, 520), radial({mid, 560}, 520, hex("#3d8bf0", 0.7f), hex("#3d8bf0", 0)));
  std::vector<Shape> marks[4];
  const int extra = int(std::ceil(side / 144));
  for (int row = 0; row < 11; ++row)
    for (int col = -extra; col < 5 + extra; ++col) {
      float x = side + 72 + float(col) * 144 + (row % 2) * 72.0f, y = 60 + float(row) * 118;
      int s = ((row + col) % 4 + 4) % 4;
      marks[s].push_back(suitShape(Suit(s), {x, y}, 40).rotated(float(((row * 7 + col * 13) % 40 + 40) % 40) - 20, {x, y}));
    }
  for (auto& m : marks) pen.fill(unite(m), hex("#ffffff", 0.08f));
  const float rx = 520 + side * 1.2f;
  pen.fill(ellipse({mid, 1260}, rx, 160), hex("#1b7d45"));
  pen.fill(ellipse({mid, 1260}, rx, 160).outline(10), hex("#8a5a2b"));
  return img;
}

// The icon a phone puts on its home screen and the page's manifest names: the home screen's blue
// with the logo's fan of cards, edge to edge (a phone rounds or masks the corners itself, and
// fills what is transparent with black), the cards inside the middle 80 % that a round mask keeps.
Image appIcon(const Params& p, const Context&) {
  int size = p.integer("size", 512);
  Image img(size, size);
  Pen pen{&img, {0, 0}, float(size) / 512.0f};
  pen.fill(rect(0, 0, 512, 512), linear({0, 0}, hex("#1d5fbf"), {0, 512}, hex("#123a7a")));
  pen.fill(circle({256, 230}, 300), radial({256, 230}, 300, hex("#3d8bf0", 0.7f), hex("#3d8bf0", 0)));
  for (int i = 0; i < 4; ++i) {
    Pen c = pen;
    c.about = {320, 300};
    c.move = {256 * pen.scale, 410 * pen.scale};
    c.rotate = -33 + float(i) * 22;
    c.scale = pen.scale * 1.18f;
    Team t = soldierTeam(i + 1);
    c.rimmed(rect(268, 80, 372, 230, 14), kCard, 5);
    c.fill(rect(278, 90, 362, 220, 9).outline(4), t.main);
    c.fill(suitShape(t.suit, {320, 140}, 56), t.main);
  }
  return img;
}

}  // namespace

void addUiSprites(Registry& r) {
  r.sprites["button"] = button;
  r.sprites["panel"] = panel;
  r.sprites["white"] = white;
  r.sprites["label"] = label;
  r.sprites["headline"] = headline;
  r.sprites["row_panel"] = rowPanel;
  r.sprites["place_badge"] = placeBadge;
  r.sprites["bar"] = bar;
  r.sprites["hero_portrait"] = heroPortrait;
  r.sprites["hero_reveal"] = heroReveal;
  r.sprites["tab"] = tab;
  r.sprites["icon"] = iconSprite;
  r.sprites["loading_cover"] = loadingCover;
  r.sprites["loading_hole"] = loadingHole;
  r.sprites["loading_icon"] = loadingIcon;
  r.sprites["logo"] = logo;
  r.sprites["home_background"] = homeBackground;
  r.sprites["app_icon"] = appIcon;
}

}  // namespace art
