// Pictures in memory and the few ways of painting into them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shape.hpp"

namespace art {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1
};
Color hex(const char* rrggbb, float alpha = 1.0f);  // "#rrggbb"
Color mix(Color a, Color b, float t);
Color withAlpha(Color c, float a);
Color shade(Color c, float k);  // k < 1 darkens, > 1 lightens towards white

struct Paint {
  enum class Kind { Solid, Linear, Radial } kind = Kind::Solid;
  Color c0, c1;
  Vec2 p0, p1;  // linear: from p0 (c0) to p1 (c1); radial: centre p0, radius p1.x
  Color at(float x, float y) const;
};
Paint solid(Color c);
Paint linear(Vec2 p0, Color c0, Vec2 p1, Color c1);
Paint radial(Vec2 centre, float radius, Color inner, Color outer);

class Image {
 public:
  Image() = default;
  Image(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }

  void fill(const Shape& s, const Paint& p, float opacity = 1.0f);
  void fill(const Shape& s, Color c) { fill(s, solid(c)); }
  // The common cartoon look: a dark rim of `rim` pixels around the filled shape.
  void fillOutlined(const Shape& s, const Paint& p, Color rimColor, float rim);
  void fillOutlined(const Shape& s, Color c, Color rimColor, float rim) { fillOutlined(s, solid(c), rimColor, rim); }
  // A soft drop shadow under a shape.
  void shadow(const Shape& s, float dx, float dy, float alpha);
  void draw(const Image& src, int dx, int dy);  // composite src over this at an offset
  // Copies the edge pixels of the rectangle (x, y, w, h) outwards by `ring` pixels (corners take
  // the corner pixel), so a filter that reads a little past the rectangle sees its own edge.
  void extrude(int x, int y, int w, int h, int ring);
  void clear();
  // A box-filtered copy at a new size (for review sheets; shipped pictures are drawn at size).
  Image resized(int w, int h) const;

  // 8-bit straight-alpha RGBA, rows top to bottom; fully transparent pixels are zeroed.
  std::vector<std::uint8_t> rgba8() const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Color> px_;  // premultiplied
};

// Text through stb_truetype's distance fields, so labels take rims like every other shape.
class Font {
 public:
  explicit Font(const std::string& path);  // throws std::runtime_error naming the file
  float measure(const std::string& text, float px) const;
  // A shape of `text` whose box is centred on `centre`; shrunk to fit `maxWidth` when given.
  Shape text(const std::string& text, float px, Vec2 centre, float maxWidth = 0) const;

 private:
  std::vector<unsigned char> data_;
  std::vector<unsigned char> info_;  // stbtt_fontinfo, kept opaque here
};

}  // namespace art
