// Small value types shared by every engine room: 2D/3D vectors, colours, rectangles.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Equality compares components exactly, with no tolerance, so results of different calculations
// may differ in the last bits.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    // Needs no square root; to test against a radius, compare with the radius squared.
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Vectors of length 1e-5 or less normalise to zero, so a standing crowd has no direction.
    Vec2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vec2{x / m, y / m} : Vec2{};
    }
    static float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
    // Unsigned angle in degrees, 0 to 180; zero vectors give 0.
    static float angle(Vec2 a, Vec2 b) {
        // One root of the product replaces a root for each length. For (1, 0) and (0, 2) it is
        // sqrt(1 * 4) = 2, the dot product is 0, and acos(0) gives 90 degrees.
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        // Guards the division below; two very short vectors can fall under this limit too, not
        // just zero ones.
        if (d < 1e-15f) return 0.f;
        float c = dot(a, b) / d;
        // Rounding can push the cosine of parallel vectors just past 1 or -1, where acos would
        // return NaN.
        c = c < -1.f ? -1.f : (c > 1.f ? 1.f : c);
        // The factor is 180 / pi, turning radians into degrees.
        return std::acos(c) * 57.29578f;
    }
    // t is not clamped: from 0 to 10, a t of 1.5 gives 15. Callers that must stay between the ends
    // clamp t first.
    static Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vec2 can be passed where a Vec3 is expected and lands at z = 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vec3 normalized() const {
        float m = magnitude();
        // Same cutoff as Vec2: a shorter vector gives zero instead of a division by almost
        // nothing.
        return m > 1e-5f ? Vec3{x / m, y / m, z / m} : Vec3{};
    }
    static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    static Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Color {
    // A default colour is opaque white, unlike the vectors, which start at zero.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Channels, alpha included, are not clamped here or in the operators below. lerp depends on
    // that, since the difference of two colours may be negative.
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    static Color lerp(Color x, Color y, float t) { return x + (y - x) * t; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // 0xRRGGBB or 0xRRGGBBAA style constructors for scene data.
    static constexpr Color rgb(uint32_t hex) {
        // Each byte is divided by 255 to reach 0 to 1: 0xFF8000 gives red 1, green 128 / 255
        // (about 0.502), blue 0 and alpha 1.
        return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, 1.f};
    }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // The lower and left edges are inside, the upper and right ones outside, so a point on the
    // edge shared by two adjoining rectangles belongs to just one. A zero or negative size
    // contains nothing.
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// NaN fails both comparisons and comes back unchanged.
inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
// Expects lo <= hi; lo is tested first, so with the bounds swapped a v below lo returns lo even
// though that exceeds hi.
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Extrapolates when t is outside 0 to 1; combine with clamp01 to stay between a and b.
inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine
