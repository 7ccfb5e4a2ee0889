// Anchored rectangles inside their parents' rectangles.
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace engine {

// Looks at the immediate parent only. A plain Transform in between cuts the chain, and the anchors
// then work against an empty rectangle.
RectTransform* RectTransform::parentRectTransform() const {
    Transform* p = transform().parent();
    return p ? p->object().getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRect() const {
    RectTransform* p = parentRectTransform();
    return p ? p->rect() : Rect{};
}

Vec2 RectTransform::size() const {
    Rect pr = parentRect();
    // Anchors at 0 and 1 in a parent 800 wide with a size delta of -40 give 760. The parent's size
    // is computed the same way, so the call climbs the chain and nothing is cached.
    return {(anchorMax_.x - anchorMin_.x) * pr.width + sizeDelta_.x, (anchorMax_.y - anchorMin_.y) * pr.height + sizeDelta_.y};
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::anchorReference() const {
    Rect pr = parentRect();
    Vec2 lo{pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height};
    Vec2 hi{pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height};
    // For a parent spanning -400 to 400 with anchors at 0.25 and 0.75, the box runs from -200 to
    // 200, and a pivot of 0.5 picks 0.
    return {lerpf(lo.x, hi.x, pivot_.x), lerpf(lo.y, hi.y, pivot_.y)};
}

void RectTransform::sync() const {
    Vec2 lp = transform().localPosition().xy();
    // The comparison is exact: any difference from the last written position counts as a direct
    // placement and is turned into a new anchored position.
    if (!wrote_ || lp != written_) {
        // Someone placed the Transform directly (or nothing was written yet): the anchored
        // position is wherever that put the pivot in the present parent.
        anchored_ = lp - anchorReference();
        written_ = lp;
        wrote_ = true;
    }
}

void RectTransform::write() {
    Vec2 ref = anchorReference();
    Vec2 lp = ref + anchored_;
    Vec3 cur = transform().localPosition();
    // Only x and y belong to the anchors; z is carried over. An unchanged position is not written
    // again.
    if (cur.x != lp.x || cur.y != lp.y) transform().setLocalPosition({lp.x, lp.y, cur.z});
    // Read back from the Transform, so the next sync() compares against the value it really holds.
    written_ = transform().localPosition().xy();
    wrote_ = true;
}

void RectTransform::awake() { sync(); }

Vec2 RectTransform::anchoredPosition() const {
    sync();
    return anchored_;
}

void RectTransform::setAnchoredPosition(Vec2 v) {
    sync();
    anchored_ = v;
    write();
}

void RectTransform::setAnchorMin(Vec2 v) {
    // As in the other setters, sync() must come before the change: a directly set position has to
    // be converted with the old anchors. The anchored position is then kept, so the element moves
    // with its new reference point.
    sync();
    anchorMin_ = v;
    write();
}

void RectTransform::setAnchorMax(Vec2 v) {
    sync();
    anchorMax_ = v;
    write();
}

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    sync();
    anchorMin_ = min;
    anchorMax_ = max;
    write();
}

void RectTransform::setPivot(Vec2 v) {
    sync();
    pivot_ = v;
    write();
}

void RectTransform::setSizeDelta(Vec2 v) {
    sync();
    sizeDelta_ = v;
    write();
}

void RectTransform::set(Vec2 amin, Vec2 amax, Vec2 piv, Vec2 pos, Vec2 sd) {
    // No sync() is needed, since all five values are replaced and any position set directly on the
    // Transform is discarded.
    anchorMin_ = amin;
    anchorMax_ = amax;
    pivot_ = piv;
    anchored_ = pos;
    sizeDelta_ = sd;
    write();
}

void RectTransform::stretchToParent() { set({0, 0}, {1, 1}, pivot_, {0, 0}, {0, 0}); }

void RectTransform::applyLayout() {
    // After a parent resize the local position still equals the last written one, so the anchored
    // position survives and write() moves the element to its new reference point.
    sync();
    write();
}

void RectTransform::worldCorners(Vec2 (&c)[4]) const {
    Rect r = rect();
    const Transform::Affine& m = transform().localToWorld();
    auto map = [&](float x, float y) { return Vec2{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty}; };
    c[0] = map(r.x, r.y);
    c[1] = map(r.xMax(), r.y);
    c[2] = map(r.xMax(), r.yMax());
    c[3] = map(r.x, r.yMax());
}

Rect RectTransform::worldRect() const {
    Vec2 c[4];
    worldCorners(c);
    // Starts from a real corner rather than zero, so the bounds do not stretch to the origin. All
    // four corners count because rotation can make any of them the extreme.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::containsWorldPoint(Vec2 p) const {
    const Transform::Affine& m = transform().localToWorld();
    // The point is taken back into local space with the inverse of the 2x2 part, which does not
    // exist when the determinant is zero.
    float det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < 1e-12f) return false;
    float x = p.x - m.tx, y = p.y - m.ty;
    Vec2 local{(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det};
    Rect r = rect();
    // All four edges are inclusive, so a point on the shared border of two touching rectangles
    // hits both.
    return local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax();
}

}  // namespace engine
