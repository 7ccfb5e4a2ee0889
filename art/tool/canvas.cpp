/*
 * Paints distance-field shapes into a float image and turns the result into 8-bit pixels. Colours
 * and paints carry straight alpha; Image::fill multiplies the alpha in as it blends, the stored
 * pixels stay premultiplied through drawing and resizing, and rgba8 divides it out again at the
 * end. Shapes report their signed distance in pixels, negative inside, and that distance gives the
 * smooth edges. Font lays a string out into one grid of such distances and returns it as an
 * ordinary shape, so text goes through the same fill.
 */
#include "canvas.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace art {

// Six digits must follow the optional '#', as the length is not checked. A character that is not a
// hex digit counts as 0. In "#1fa35c" the red byte is 1 * 16 + 15 = 31, or about 0.12.
Color hex(const char* s, float alpha) {
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  if (*s == '#') ++s;
  auto byte = [&](int i) { return float(nib(s[2 * i]) * 16 + nib(s[2 * i + 1])) / 255.0f; };
  return {byte(0), byte(1), byte(2), alpha};
}

// t is not limited here, so callers keep it within 0 and 1 themselves.
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
// 0.8 scales the channels to 80%, 1.25 goes a quarter of the way to white, and 2 or more is white.
// Alpha is kept.
Color shade(Color c, float k) {
  if (k <= 1) return {c.r * k, c.g * k, c.b * k, c.a};
  float t = std::min(k - 1, 1.0f);
  return mix(c, Color{1, 1, 1, c.a}, t);
}

Color Paint::at(float x, float y) const {
  switch (kind) {
    case Kind::Solid: return c0;
    case Kind::Linear: {
      float ex = p1.x - p0.x, ey = p1.y - p0.y;
      // Projects the point onto the line from p0 to p1: 0 at p0, 1 at p1. From (0,0) to (0,10),
      // the point (3,5) gives 50 / 100 = 0.5. The two ends must differ, as must a radial radius
      // from zero.
      float t = ((x - p0.x) * ex + (y - p0.y) * ey) / (ex * ex + ey * ey);
      return mix(c0, c1, std::clamp(t, 0.0f, 1.0f));
    }
    case Kind::Radial: {
      float t = std::sqrt((x - p0.x) * (x - p0.x) + (y - p0.y) * (y - p0.y)) / p1.x;
      return mix(c0, c1, std::clamp(t, 0.0f, 1.0f));
    }
  }
  return c0;
}

Paint solid(Color c) { return Paint{Paint::Kind::Solid, c, c, {}, {}}; }
Paint linear(Vec2 p0, Color c0, Vec2 p1, Color c1) { return Paint{Paint::Kind::Linear, c0, c1, p0, p1}; }
Paint radial(Vec2 centre, float radius, Color inner, Color outer) {
  return Paint{Paint::Kind::Radial, inner, outer, centre, {radius, 0}};
}

Image::Image(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h), Color{0, 0, 0, 0}) {}

void Image::clear() { std::fill(px_.begin(), px_.end(), Color{0, 0, 0, 0}); }

// Blends a shape over the image, visiting only the part of its box that lies on the picture. The
// box is widened by 1.5 pixels so the smooth edge is not cut off.
void Image::fill(const Shape& s, const Paint& p, float opacity) {
  if (s.empty()) return;
  Box b = s.bounds().grown(1.5f);
  int x0 = std::max(0, int(std::floor(b.x0))), y0 = std::max(0, int(std::floor(b.y0)));
  int x1 = std::min(w_, int(std::ceil(b.x1)) + 1), y1 = std::min(h_, int(std::ceil(b.y1)) + 1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      // Coverage at the pixel centre: 0.5 when the edge runs through it, full from half a pixel
      // inside and none from half a pixel outside.
      float cov = std::clamp(0.5f - s.dist(fx, fy), 0.0f, 1.0f);
      if (cov <= 0) continue;
      Color c = p.at(fx, fy);
      float a = c.a * cov * opacity;
      Color& d = px_[size_t(y) * size_t(w_) + size_t(x)];
      d.r = c.r * a + d.r * (1 - a);
      d.g = c.g * a + d.g * (1 - a);
      d.b = c.b * a + d.b * (1 - a);
      d.a = a + d.a * (1 - a);
    }
  }
}

// The rim is the whole grown shape painted underneath, not a ring, so a translucent fill lets the
// rim colour show through.
void Image::fillOutlined(const Shape& s, const Paint& p, Color rimColor, float rim) {
  if (rim > 0) fill(s.grown(rim), solid(rimColor));
  fill(s, p);
}

// Paints at once over what is there, so it has to be called before the shape that casts it.
void Image::shadow(const Shape& s, float dx, float dy, float alpha) {
  fill(s.moved(dx, dy), solid(Color{0.05f, 0.08f, 0.12f, alpha}));
}

void Image::draw(const Image& src, int dx, int dy) {
  for (int y = 0; y < src.h_; ++y) {
    int ty = y + dy;
    if (ty < 0 || ty >= h_) continue;
    for (int x = 0; x < src.w_; ++x) {
      int tx = x + dx;
      if (tx < 0 || tx >= w_) continue;
      const Color& s = src.px_[size_t(y) * size_t(src.w_) + size_t(x)];
      Color& d = px_[size_t(ty) * size_t(w_) + size_t(tx)];
      // The source is already premultiplied, so its colour is added without another multiplication
      // by alpha.
      d.r = s.r + d.r * (1 - s.a);
      d.g = s.g + d.g * (1 - s.a);
      d.b = s.b + d.b * (1 - s.a);
      d.a = s.a + d.a * (1 - s.a);
    }
  }
}

Image Image::resized(int nw, int nh) const {
  Image out(nw, nh);
  float sx = float(w_) / float(nw), sy = float(h_) / float(nh);
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      // The source span for one output pixel. Shrinking 100 to 40 gives columns 0-1, then 2-4, and
      // so on without gaps. The minimum of one pixel makes enlarging repeat pixels.
      int ax = int(float(x) * sx), bx = std::max(ax + 1, int(float(x + 1) * sx));
      int ay = int(float(y) * sy), by = std::max(ay + 1, int(float(y + 1) * sy));
      Color acc{0, 0, 0, 0};
      int n = 0;
      for (int yy = ay; yy < std::min(by, h_); ++yy)
        for (int xx = ax; xx < std::min(bx, w_); ++xx) {
          const Color& c = px_[size_t(yy) * size_t(w_) + size_t(xx)];
          acc.r += c.r, acc.g += c.g, acc.b += c.b, acc.a += c.a;
          ++n;
        }
      // Averaging premultiplied values keeps transparent pixels from tinting the result.
      if (n) out.px_[size_t(y) * size_t(nw) + size_t(x)] = {acc.r / float(n), acc.g / float(n), acc.b / float(n), acc.a / float(n)};
    }
  return out;
}

void Image::extrude(int x, int y, int w, int h, int ring) {
  if (w <= 0 || h <= 0) return;
  for (int ty = y - ring; ty < y + h + ring; ++ty) {
    if (ty < 0 || ty >= h_) continue;
    int sy = std::clamp(ty, y, y + h - 1);
    for (int tx = x - ring; tx < x + w + ring; ++tx) {
      if (tx < 0 || tx >= w_) continue;
      int sx = std::clamp(tx, x, x + w - 1);
      // Pixels of the rectangle itself are never written, so each copy reads an original value.
      // The rectangle must lie inside the image, because only the target is range-checked.
      if (sx == tx && sy == ty) continue;
      px_[size_t(ty) * size_t(w_) + size_t(tx)] = px_[size_t(sy) * size_t(w_) + size_t(sx)];
    }
  }
}

std::vector<std::uint8_t> Image::rgba8() const {
  std::vector<std::uint8_t> out(px_.size() * 4, 0);
  auto q = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (size_t i = 0; i < px_.size(); ++i) {
    const Color& c = px_[i];
    std::uint8_t a = q(c.a);
    if (a == 0) continue;  // keep invisible pixels zero so the PNG compresses and never leaks colour
    // Undoes the premultiplication; the skip above also keeps this from dividing by zero.
    out[4 * i + 0] = q(c.r / c.a);
    out[4 * i + 1] = q(c.g / c.a);
    out[4 * i + 2] = q(c.b / c.a);
    out[4 * i + 3] = a;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Text

namespace {

constexpr int kPad = 10;                        // distance-field reach around each glyph, pixels
// With 10 pixels of reach this is 12.8, so a value of 128 on the outline falls to 0 exactly 10
// pixels outside it.
constexpr float kDistScale = 128.0f / kPad;     // field units per pixel

// A grid of signed distances placed with its top left corner at (ox, oy), one sample per pixel.
class TextField final : public ShapeNode {
 public:
  TextField(int w, int h, float ox, float oy, std::vector<float> f)
      : w_(w), h_(h), ox_(ox), oy_(oy), f_(std::move(f)) {}
  float dist(float x, float y) const override {
    // Samples sit at pixel centres, hence the half. Points beyond the grid take the value at its
    // nearest edge plus their distance to it, so the field keeps growing outwards.
    float fx = x - ox_ - 0.5f, fy = y - oy_ - 0.5f;
    float cx = std::clamp(fx, 0.0f, float(w_ - 1)), cy = std::clamp(fy, 0.0f, float(h_ - 1));
    float outside = std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy));
    // Stopping at the last but one column and row keeps the +1 neighbours in the grid, which must
    // be at least 2 by 2.
    int ix = std::min(int(cx), w_ - 2), iy = std::min(int(cy), h_ - 2);
    float tx = cx - float(ix), ty = cy - float(iy);
    auto at = [&](int xx, int yy) { return f_[size_t(yy) * size_t(w_) + size_t(xx)]; };
    float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    float bot = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bot - top) * ty + outside;
  }
  Box bounds() const override { return {ox_, oy_, ox_ + float(w_), oy_ + float(h_)}; }

 private:
  int w_, h_;
  float ox_, oy_;
  std::vector<float> f_;
};

const stbtt_fontinfo* infoOf(const std::vector<unsigned char>& v) {
  return reinterpret_cast<const stbtt_fontinfo*>(v.data());
}

// Decode one UTF-8 code point; the labels are ASCII but the names may carry a symbol or two.
int nextCodepoint(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : 1;
  // The mask strips the length bits of the first byte. For C3 A9 it leaves 3, and (3 << 6) | 0x29
  // is E9. A sequence cut off by the end of the string stops early.
  int cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

}  // namespace

Font::Font(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": font file is missing (install fonts-dejavu-core)");
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  info_.resize(sizeof(stbtt_fontinfo));
  auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
  // stb_truetype keeps a pointer to the font bytes, so data_ must not change after this call.
  if (!stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0)))
    throw std::runtime_error(path + ": not a font this tool can read");
}

float Font::measure(const std::string& text, float px) const {
  const stbtt_fontinfo* info = infoOf(info_);
  float scale = stbtt_ScaleForPixelHeight(info, px);
  float x = 0;
  int prev = 0;
  for (size_t i = 0; i < text.size();) {
    int cp = nextCodepoint(text, i);
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(info, cp, &adv, &lsb);
    // text() advances its pen by the same kerning and widths; the two must stay in step or labels
    // will sit off centre.
    if (prev) x += float(stbtt_GetCodepointKernAdvance(info, prev, cp)) * scale;
    x += float(adv) * scale;
    prev = cp;
  }
  return x;
}

Shape Font::text(const std::string& text, float px, Vec2 centre, float maxWidth) const {
  if (maxWidth > 0) {
    float w = measure(text, px);
    // Width grows in proportion to size, so one step is enough: 200 wide with a limit of 150
    // scales px by 0.75.
    if (w > maxWidth) px *= maxWidth / w;
  }
  const stbtt_fontinfo* info = infoOf(info_);
  float scale = stbtt_ScaleForPixelHeight(info, px);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
  // Centre on the cap height rather than the full line so digits and capitals sit mid-box.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBox(info, 'H', &x0, &y0, &x1, &y1);
  float capH = float(y1) * scale;

  float width = measure(text, px);
  int fw = int(std::ceil(width)) + 2 * kPad + 2;
  int fh = int(std::ceil(float(ascent - descent) * scale)) + 2 * kPad + 2;
  // Untouched cells say "10 pixels outside", the farthest distance a glyph's own field can report.
  std::vector<float> field(size_t(fw) * size_t(fh), float(kPad));
  float baseline = float(kPad) + float(ascent) * scale;

  float pen = float(kPad);
  int prev = 0;
  for (size_t i = 0; i < text.size();) {
    int cp = nextCodepoint(text, i);
    if (prev) pen += float(stbtt_GetCodepointKernAdvance(info, prev, cp)) * scale;
    int gw = 0, gh = 0, gx = 0, gy = 0;
    unsigned char* sdf =
        stbtt_GetCodepointSDF(info, scale, cp, kPad, 128, kDistScale, &gw, &gh, &gx, &gy);
    // Glyphs without an outline, such as the space, give no bitmap, but the pen still moves on
    // below.
    if (sdf) {
      int bx = int(std::lround(pen)) + gx, by = int(std::lround(baseline)) + gy;
      for (int yy = 0; yy < gh; ++yy)
        for (int xx = 0; xx < gw; ++xx) {
          int tx = bx + xx, ty = by + yy;
          if (tx < 0 || ty < 0 || tx >= fw || ty >= fh) continue;
          // Back to pixels: 128 is the outline, 0 is 10 outside and 255 about 9.9 inside.
          float d = (128.0f - float(sdf[yy * gw + xx])) / kDistScale;
          float& f = field[size_t(ty) * size_t(fw) + size_t(tx)];
          // The smaller distance wins, which joins the glyphs; the padding of one letter cannot
          // wipe out its neighbour.
          f = std::min(f, d);
        }
      stbtt_FreeSDF(sdf, nullptr);
    }
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(info, cp, &adv, &lsb);
    pen += float(adv) * scale;
    prev = cp;
  }
  float ox = centre.x - float(kPad) - width / 2;
  // Puts the baseline half a capital's height below the centre.
  float oy = centre.y - baseline + capH / 2;
  return Shape(std::make_shared<TextField>(fw, fh, ox, oy, std::move(field)));
}

}  // namespace art
