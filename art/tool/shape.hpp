// Signed-distance shapes: every picture in the game is built from these, so edges are
// anti-aliased by the same one-pixel ramp everywhere and nothing depends on a supersampling grid.
#pragma once
#include <memory>
#include <vector>

namespace art {

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Box grown(float r) const { return {x0 - r, y0 - r, x1 + r, y1 + r}; }
};

class ShapeNode {
 public:
  virtual ~ShapeNode() = default;
  // Distance in pixels from (x, y) to the edge: negative inside.
  virtual float dist(float x, float y) const = 0;
  virtual Box bounds() const = 0;
};

// A cheap handle to an immutable shape tree.
class Shape {
 public:
  Shape() = default;
  explicit Shape(std::shared_ptr<const ShapeNode> n) : node_(std::move(n)) {}
  float dist(float x, float y) const { return node_->dist(x, y); }
  Box bounds() const { return node_->bounds(); }
  bool empty() const { return !node_; }

  Shape operator|(const Shape& o) const;  // union
  Shape operator&(const Shape& o) const;  // intersection
  Shape operator-(const Shape& o) const;  // this minus o
  Shape moved(float dx, float dy) const;
  Shape rotated(float degrees, Vec2 about) const;
  Shape scaled(float s, Vec2 about) const;
  Shape scaledXY(float sx, float sy, Vec2 about) const;  // approximate distances
  Shape grown(float r) const;
  Shape outline(float width) const;  // a band of this width centred on the edge

 private:
  std::shared_ptr<const ShapeNode> node_;
};

Shape circle(Vec2 c, float r);
Shape ellipse(Vec2 c, float rx, float ry);
Shape rect(float x0, float y0, float x1, float y1, float radius = 0);
Shape polygon(std::vector<Vec2> pts);
Shape segment(Vec2 a, Vec2 b, float width);  // round caps
Shape polyline(const std::vector<Vec2>& pts, float width);
// A quadratic curve from a through control c to b, as a stroke.
Shape curve(Vec2 a, Vec2 c, Vec2 b, float width, int steps = 16);
// The ring sector of a circle between two angles (degrees, clockwise from +x with y down).
Shape arc(Vec2 c, float r, float from_deg, float to_deg, float width);
// A star with n points.
Shape star(Vec2 c, float r_out, float r_in, int n, float rot_deg = -90);
Shape unite(const std::vector<Shape>& parts);

}  // namespace art
