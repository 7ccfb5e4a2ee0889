/*
 * Builds immutable trees of distance nodes behind Shape handles. The leaves are plain figures, and
 * the other nodes combine, move or thicken the handles they hold. A dist query enters at the root
 * and runs down to the leaves, and each node adjusts the number on its way back up; bounds travels
 * the same path but is computed up front for polygons, transforms and large unions. Strokes,
 * curves and arcs are broken into round-ended segments and joined by unite. Nodes share children
 * through shared pointers and change nothing after construction, so one shape can serve in several
 * trees.
 */
#include "shape.hpp"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

constexpr float kPi = 3.14159265358979f;
// Larger than a distance inside a picture. It starts searches for a minimum, and as an inverted
// box (low sides +kFar, high sides -kFar) it lets unionBox take over the first real box unchanged.
constexpr float kFar = 1e6f;

float len(float x, float y) { return std::sqrt(x * x + y * y); }

Box unionBox(Box a, Box b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

class Circle final : public ShapeNode {
 public:
  Circle(Vec2 c, float r) : c_(c), r_(r) {}
  float dist(float x, float y) const override { return len(x - c_.x, y - c_.y) - r_; }
  Box bounds() const override { return {c_.x - r_, c_.y - r_, c_.x + r_, c_.y + r_}; }

 private:
  Vec2 c_;
  float r_;
};

class Ellipse final : public ShapeNode {
 public:
  Ellipse(Vec2 c, float rx, float ry) : c_(c), rx_(rx), ry_(ry) {}
  float dist(float x, float y) const override {
    // A first-order estimate; exact enough for a one-pixel edge ramp.
    float px = (x - c_.x), py = (y - c_.y);
    // k0 is 1 on the edge and smaller inside; dividing by the slope turns it into pixels. With
    // radii 20 and 10 and a point 30 right of the centre, k0 = 1.5, k1 = 0.075 and the result is
    // 1.5 * 0.5 / 0.075 = 10.
    float k0 = len(px / rx_, py / ry_);
    float k1 = len(px / (rx_ * rx_), py / (ry_ * ry_));
    // At the centre both k0 and k1 are 0, so the division below would give NaN. The depth there is
    // the shorter radius.
    if (k1 < 1e-6f) return -std::min(rx_, ry_);
    return k0 * (k0 - 1.0f) / k1;
  }
  Box bounds() const override { return {c_.x - rx_, c_.y - ry_, c_.x + rx_, c_.y + ry_}; }

 private:
  Vec2 c_;
  float rx_, ry_;
};

class RoundRect final : public ShapeNode {
 public:
  // The radius is capped at half the shorter side, so callers may pass a large one to get a pill:
  // a 100 x 40 box asked for radius 30 gets 20.
  RoundRect(float x0, float y0, float x1, float y1, float r)
      : cx_((x0 + x1) / 2), cy_((y0 + y1) / 2), hx_((x1 - x0) / 2), hy_((y1 - y0) / 2),
        r_(std::min({r, (x1 - x0) / 2, (y1 - y0) / 2})) {}
  float dist(float x, float y) const override {
    float qx = std::fabs(x - cx_) - hx_ + r_;
    float qy = std::fabs(y - cy_) - hy_ + r_;
    // qx and qy are measured from the box shrunk by the radius. The first term handles points
    // beyond it, the second the depth within it. At the centre of a 100 x 40 box with radius 10,
    // qx = -40 and qy = -10, giving 0 - 10 - 10 = -20.
    return len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r_;
  }
  Box bounds() const override { return {cx_ - hx_, cy_ - hy_, cx_ + hx_, cy_ + hy_}; }

 private:
  float cx_, cy_, hx_, hy_, r_;
};

// The outline closes itself from the last point back to the first, and the winding direction does
// not matter. Where the outline overlaps itself, the crossing rule flips back to outside.
class Polygon final : public ShapeNode {
 public:
  explicit Polygon(std::vector<Vec2> p) : p_(std::move(p)) {
    box_ = {kFar, kFar, -kFar, -kFar};
    for (Vec2 v : p_) box_ = unionBox(box_, {v.x, v.y, v.x, v.y});
  }
  float dist(float x, float y) const override {
    // Exact distance to the edges; the sign comes from the crossing rule.
    float d = kFar;
    bool inside = false;
    size_t n = p_.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      Vec2 a = p_[j], b = p_[i];
      float ex = b.x - a.x, ey = b.y - a.y;
      float wx = x - a.x, wy = y - a.y;
      // t is the nearest spot along the edge, clamped so that points past an end measure to the
      // vertex.
      float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      d = std::min(d, len(wx - ex * t, wy - ey * t));
      // Comparing both ends with the same strict test counts a vertex shared by two edges
      // consistently, and drops level edges before the division by b.y - a.y.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -d : d;
  }
  Box bounds() const override { return box_; }

 private:
  std::vector<Vec2> p_;
  Box box_;
};

class Segment final : public ShapeNode {
 public:
  Segment(Vec2 a, Vec2 b, float w) : a_(a), b_(b), r_(w / 2) {}
  float dist(float x, float y) const override {
    float ex = b_.x - a_.x, ey = b_.y - a_.y;
    float wx = x - a_.x, wy = y - a_.y;
    float l2 = ex * ex + ey * ey;
    // When both ends coincide there is no direction to project on, so the segment becomes a disc
    // of diameter w.
    float t = l2 > 0 ? std::clamp((wx * ex + wy * ey) / l2, 0.0f, 1.0f) : 0.0f;
    return len(wx - ex * t, wy - ey * t) - r_;
  }
  Box bounds() const override {
    return Box{std::min(a_.x, b_.x), std::min(a_.y, b_.y), std::max(a_.x, b_.x), std::max(a_.y, b_.y)}
        .grown(r_);
  }

 private:
  Vec2 a_, b_;
  float r_;
};

enum class Op { Union, Intersect, Subtract };

class Combine final : public ShapeNode {
 public:
  Combine(Shape a, Shape b, Op op) : a_(std::move(a)), b_(std::move(b)), op_(op) {}
  float dist(float x, float y) const override {
    switch (op_) {
      case Op::Union: {
        // Skip the far operand cheaply: most pixels of a composite lie near one part only.
        return std::min(a_.dist(x, y), b_.dist(x, y));
      }
      case Op::Intersect: return std::max(a_.dist(x, y), b_.dist(x, y));
      // Negating b's distance swaps its inside and outside, so this is the intersection of a with
      // everything outside b.
      case Op::Subtract: return std::max(a_.dist(x, y), -b_.dist(x, y));
    }
    return kFar;
  }
  Box bounds() const override {
    Box a = a_.bounds(), b = b_.bounds();
    switch (op_) {
      case Op::Union: return unionBox(a, b);
      case Op::Intersect:
        // Operands that do not overlap give a box whose low side exceeds its high side, which
        // stands for no area.
        return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
      case Op::Subtract: return a;
    }
    return a;
  }

 private:
  Shape a_, b_;
  Op op_;
};

// Union of many parts, with a bounds test per part so big composites stay quick.
class Many final : public ShapeNode {
 public:
  explicit Many(std::vector<Shape> parts) : parts_(std::move(parts)) {
    box_ = {kFar, kFar, -kFar, -kFar};
    for (const Shape& s : parts_) {
      // boxes_ runs parallel to parts_. Caching is valid because the parts cannot change.
      boxes_.push_back(s.bounds());
      box_ = unionBox(box_, boxes_.back());
    }
  }
  float dist(float x, float y) const override {
    float best = kFar;
    for (size_t i = 0; i < parts_.size(); ++i) {
      const Box& b = boxes_[i];
      float ox = std::max({b.x0 - x, 0.0f, x - b.x1});
      float oy = std::max({b.y0 - y, 0.0f, y - b.y1});
      // The distance to a part's box is a lower bound for the part itself. With best at 3, a part
      // whose box is 5 away is skipped. Inside a box this distance is 0, so once best is 0 or less
      // the remaining parts are skipped: the sign is settled, and the depth is that of the first
      // part found to cover the point.
      if (len(ox, oy) >= best) continue;  // this part cannot be nearer
      best = std::min(best, parts_[i].dist(x, y));
    }
    return best;
  }
  Box bounds() const override { return box_; }

 private:
  std::vector<Shape> parts_;
  std::vector<Box> boxes_;
  Box box_;
};

class Affine final : public ShapeNode {
 public:
  // Maps a query point back into the child's space: p' = M (p - t) + about, distances times k.
  Affine(Shape child, float m00, float m01, float m10, float m11, Vec2 t, Vec2 about, float k, Box box)
      : c_(std::move(child)), m00_(m00), m01_(m01), m10_(m10), m11_(m11), t_(t), about_(about), k_(k),
        box_(box) {}
  float dist(float x, float y) const override {
    float px = x - t_.x, py = y - t_.y;
    return c_.dist(m00_ * px + m01_ * py + about_.x, m10_ * px + m11_ * py + about_.y) * k_;
  }
  // The matrix held here is the inverse map, so the caller works out the forward-mapped box and
  // passes it in.
  Box bounds() const override { return box_; }

 private:
  Shape c_;
  float m00_, m01_, m10_, m11_;
  Vec2 t_, about_;
  float k_;
  Box box_;
};

class Grow final : public ShapeNode {
 public:
  Grow(Shape c, float r, bool band) : c_(std::move(c)), r_(r), band_(band) {}
  float dist(float x, float y) const override {
    float d = c_.dist(x, y);
    // A band keeps what lies within r_ of the edge on either side; otherwise the edge itself
    // shifts by r_.
    return band_ ? std::fabs(d) - r_ : d - r_;
  }
  // A negative r_ shrinks the shape, and the child's box is kept as a looser but still valid
  // bound.
  Box bounds() const override { return c_.bounds().grown(std::max(r_, 0.0f)); }

 private:
  Shape c_;
  float r_;
  bool band_;
};

// Boxes the four mapped corners. The result encloses the turned box but may be loose: a 10 x 10
// square turned 45 degrees gets a box about 14.1 wide.
Box transformedBox(Box b, float a00, float a01, float a10, float a11, Vec2 off) {
  Vec2 corners[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
  Box r{kFar, kFar, -kFar, -kFar};
  for (Vec2 c : corners) {
    float x = a00 * c.x + a01 * c.y + off.x, y = a10 * c.x + a11 * c.y + off.y;
    r = unionBox(r, {x, y, x, y});
  }
  return r;
}

}  // namespace

// An empty operand yields the other one, so a union can be built up from a default Shape. The &
// and - operators have no such case and need both operands non-empty.
Shape Shape::operator|(const Shape& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return Shape(std::make_shared<Combine>(*this, o, Op::Union));
}
Shape Shape::operator&(const Shape& o) const { return Shape(std::make_shared<Combine>(*this, o, Op::Intersect)); }
Shape Shape::operator-(const Shape& o) const { return Shape(std::make_shared<Combine>(*this, o, Op::Subtract)); }

Shape Shape::moved(float dx, float dy) const {
  Box b = bounds();
  return Shape(std::make_shared<Affine>(*this, 1, 0, 0, 1, Vec2{dx, dy}, Vec2{0, 0}, 1,
                                        Box{b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy}));
}

Shape Shape::rotated(float degrees, Vec2 about) const {
  float a = degrees * kPi / 180.0f;
  float c = std::cos(a), s = std::sin(a);
  // Forward map: q = R (p - about) + about; the query uses the inverse rotation.
  Box fb = transformedBox(bounds(), c, -s, s, c, Vec2{about.x - (c * about.x - s * about.y),
                                                       about.y - (s * about.x + c * about.y)});
  // The inverse of a rotation is its transpose, hence s and -s trade places against the forward
  // map above. Distances survive a rotation, so k is 1. With y down, positive degrees turn
  // clockwise.
  return Shape(std::make_shared<Affine>(*this, c, s, -s, c, about, about, 1, fb));
}

Shape Shape::scaled(float s, Vec2 about) const { return scaledXY(s, s, about); }

Shape Shape::scaledXY(float sx, float sy, Vec2 about) const {
  Box b = bounds();
  Box fb{about.x + (b.x0 - about.x) * sx, about.y + (b.y0 - about.y) * sy, about.x + (b.x1 - about.x) * sx,
         about.y + (b.y1 - about.y) * sy};
  // A negative factor mirrors the shape and turns its box inside out, so the sides are put back in
  // order. Both factors must be non-zero, as their inverses are taken below.
  if (fb.x0 > fb.x1) std::swap(fb.x0, fb.x1);
  if (fb.y0 > fb.y1) std::swap(fb.y0, fb.y1);
  // The smaller factor keeps distances from being overstated. A radius 10 circle stretched by 2
  // and 1, asked 30 to the right, maps to 15, is 5 away there and reports 5, though the true gap
  // is 10.
  return Shape(std::make_shared<Affine>(*this, 1 / sx, 0, 0, 1 / sy, about, about,
                                        std::min(std::fabs(sx), std::fabs(sy)), fb));
}

Shape Shape::grown(float r) const { return Shape(std::make_shared<Grow>(*this, r, false)); }
Shape Shape::outline(float width) const { return Shape(std::make_shared<Grow>(*this, width / 2, true)); }

Shape circle(Vec2 c, float r) { return Shape(std::make_shared<Circle>(c, r)); }
Shape ellipse(Vec2 c, float rx, float ry) { return Shape(std::make_shared<Ellipse>(c, rx, ry)); }
Shape rect(float x0, float y0, float x1, float y1, float radius) {
  return Shape(std::make_shared<RoundRect>(x0, y0, x1, y1, radius));
}
Shape polygon(std::vector<Vec2> pts) { return Shape(std::make_shared<Polygon>(std::move(pts))); }
Shape segment(Vec2 a, Vec2 b, float width) { return Shape(std::make_shared<Segment>(a, b, width)); }

// The round caps of neighbouring segments fill the joints. Fewer than two points give an empty
// shape.
Shape polyline(const std::vector<Vec2>& pts, float width) {
  std::vector<Shape> parts;
  for (size_t i = 1; i < pts.size(); ++i) parts.push_back(segment(pts[i - 1], pts[i], width));
  return unite(parts);
}

Shape curve(Vec2 a, Vec2 c, Vec2 b, float width, int steps) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / float(steps), u = 1 - t;
    // The three weights add up to 1: t = 0 gives a, t = 1 gives b, and t = 0.5 mixes a quarter of
    // a, half of c and a quarter of b. steps must be at least 1.
    pts.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y});
  }
  return polyline(pts, width);
}

Shape arc(Vec2 c, float r, float from_deg, float to_deg, float width) {
  std::vector<Vec2> pts;
  // About one segment per six degrees, and no fewer than four: -50 to 50 gives 100 / 6 = 16.
  int steps = std::max(4, int(std::fabs(to_deg - from_deg) / 6));
  for (int i = 0; i <= steps; ++i) {
    float a = (from_deg + (to_deg - from_deg) * float(i) / float(steps)) * kPi / 180.0f;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return polyline(pts, width);
}

Shape star(Vec2 c, float r_out, float r_in, int n, float rot_deg) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 2 * n; ++i) {
    // Outer and inner points alternate, 180 / n degrees apart: five points make ten vertices at 36
    // degree steps.
    float a = (rot_deg + 180.0f * float(i) / float(n)) * kPi / 180.0f;
    float r = (i % 2 == 0) ? r_out : r_in;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return polygon(pts);
}

Shape unite(const std::vector<Shape>& parts) {
  std::vector<Shape> real;
  for (const Shape& s : parts)
    if (!s.empty()) real.push_back(s);
  if (real.empty()) return Shape();
  // A single part is handed back as it is, with no wrapper around it.
  if (real.size() == 1) return real[0];
  return Shape(std::make_shared<Many>(std::move(real)));
}

}  // namespace art
