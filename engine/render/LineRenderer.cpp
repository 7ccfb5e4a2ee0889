// Polyline geometry: two vertices per point, offset along the mitre of the neighbouring segments.
#include "engine/render/LineRenderer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteBatch.h"

namespace engine {

// Turns the stored points into a ribbon of one colour, written straight into space reserved in the
// sprite batch. Drawing first moves the points into world space and drops repeats, then settles
// whether the line is closed, and only then sizes the reservation, because both steps change the
// counts. The vertex loop writes pairs, one vertex on each side of a point, and the index loop
// relies on that layout to join neighbouring pairs.
void LineRenderer::setPositionCount(int count) { positions_.resize(count > 0 ? static_cast<size_t>(count) : 0); }

void LineRenderer::setPosition(int index, Vec3 position) {
    if (index < 0 || index >= positionCount()) {
        logError("LineRenderer: position " + std::to_string(index) + " is outside 0.." +
                 std::to_string(positionCount() - 1));
        return;
    }
    positions_[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::draw(SpriteBatch& batch, const Rect&) {
    // The negated width test also turns away NaN.
    if (positions_.size() < 2 || !(width_ > 0) || color_.a <= 0.f) return;
    // Points in world space, with repeats dropped: a zero-length segment has no direction.
    const Transform::Affine& m = transform().localToWorld();
    std::vector<Vec2>& pts = scratch_;
    pts.clear();
    for (const Vec3& p : positions_) {
        Vec2 w = worldSpace_ ? p.xy() : Vec2{m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
        if (pts.empty() || (w - pts.back()).sqrMagnitude() > 1e-12f) pts.push_back(w);
    }
    bool closed = loop_;
    // Points A, B, C, A become A, B, C with closed set, so A gets a mitre from both its
    // neighbours.
    if (pts.size() >= 3 && (pts.front() - pts.back()).sqrMagnitude() <= 1e-8f) {
        pts.pop_back();
        closed = true;
    }
    size_t n = pts.size();
    if (n < 2) return;
    // Closing two points would lay the same segment down twice; A, B, A also ends up here.
    if (n == 2) closed = false;
    size_t segments = closed ? n : n - 1;
    size_t ringPoints = closed ? n + 1 : n;  // a closed line repeats its first pair to end the strip
    // Indices have 16 bits, which allows 32768 points in an open line and 32767 in a closed one.
    // Testing before the reservation leaves the batch untouched when the line is refused.
    if (ringPoints * 2 > 65536) {
        logError("LineRenderer: too many points (" + std::to_string(n) + "); skipped");
        return;
    }
    SpriteBatch::Reservation r =
        batch.reserve(nullptr, static_cast<uint32_t>(ringPoints * 2), static_cast<uint32_t>(segments * 6));
    float half = width_ * 0.5f;
    uint8_t cr = SpriteBatch::toByte(color_.r), cg = SpriteBatch::toByte(color_.g), cb = SpriteBatch::toByte(color_.b),
            ca = SpriteBatch::toByte(color_.a);
    auto perp = [](Vec2 d) { return Vec2{-d.y, d.x}; };
    for (size_t i = 0; i < ringPoints; ++i) {
        // On a closed line the last pass wraps to point 0 and computes its pair again.
        size_t k = i % n;
        bool hasPrev = closed || k > 0, hasNext = closed || k + 1 < n;
        Vec2 dPrev = hasPrev ? (pts[k] - pts[(k + n - 1) % n]).normalized() : Vec2{};
        Vec2 dNext = hasNext ? (pts[(k + 1) % n] - pts[k]).normalized() : Vec2{};
        Vec2 normal, offset;
        if (!hasPrev) {
            offset = perp(dNext) * half;
        } else if (!hasNext) {
            offset = perp(dPrev) * half;
        } else {
            normal = perp((dPrev + dNext).normalized());
            // The cosine of half the turn. Dividing by it keeps the ribbon's width constant
            // through the join: a right angle gives 0.707, so the mitre is 1.41 times half.
            float cosHalf = Vec2::dot(normal, perp(dNext));
            // Very sharp turns would throw the mitre far out; cap it at twice the width.
            float len = cosHalf > 0.25f ? half / cosHalf : half * 4.f;
            // Directions that cancel leave a zero normal, so the offset goes square across the
            // next segment.
            offset = normal.sqrMagnitude() > 0 ? normal * len : perp(dNext) * half;
        }
        Vec2 a = pts[k] + offset, b = pts[k] - offset;
        r.vertices[2 * i] = {a.x, a.y, 0.5f, 0.5f, cr, cg, cb, ca};
        r.vertices[2 * i + 1] = {b.x, b.y, 0.5f, 0.5f, cr, cg, cb, ca};
    }
    for (size_t s = 0; s < segments; ++s) {
        auto v = static_cast<uint16_t>(r.base + 2 * s);
        uint16_t* out = r.indices + 6 * s;
        out[0] = v;
        out[1] = static_cast<uint16_t>(v + 1);
        out[2] = static_cast<uint16_t>(v + 3);
        out[3] = v;
        out[4] = static_cast<uint16_t>(v + 3);
        out[5] = static_cast<uint16_t>(v + 2);
    }
}

}  // namespace engine
