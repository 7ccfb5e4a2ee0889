/*
 * Keeps a tree of placements and works out world values from local ones on demand. Setters write
 * local values and mark the transform and its whole subtree dirty; localToWorld() later rebuilds
 * the cached map, refreshing dirty ancestors on the way, and the point conversions read that map.
 * World rotation and scale are instead combined up the parent chain at each call. A change to a
 * local value or parent must be followed by a dirty mark, or the cache keeps answering with the
 * old placement.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {
namespace {
constexpr float kDegToRad = 0.017453292519943295f;
}  // namespace

// The owner's world_ must be set before this runs, since the epoch's address is taken from it
// here.
Transform::Transform(Object* owner) : owner_(owner), placementEpoch_(&owner->world_->placementEpoch_) {}

void Transform::markDirty() {
    // Children are marked too, whatever state they are in: a cached world map is only trusted
    // when every ancestor is clean.
    dirty_ = true;
    ++changeCount_;
    if (watchers_) ++*placementEpoch_;
    if (hasChildren_)
        for (Transform* c : children_) c->markDirty();
}

void Transform::markDirtyQuietly() {
    dirty_ = true;
    ++changeCount_;
    if (hasChildren_)
        for (Transform* c : children_) c->markDirtyQuietly();
}

void Transform::setLocalPositionQuietly(Vec3 p) {
    localPosition_ = p;
    markDirtyQuietly();
}

void Transform::setLocalRotationAndScaleQuietly(float degrees, Vec3 s) {
    localRotation_ = degrees;
    localScale_ = s;
    markDirtyQuietly();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markDirty();
}

void Transform::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    markDirty();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

void Transform::setLocalRotationAndScale(float degrees, Vec3 s) {
    localRotation_ = degrees;
    localScale_ = s;
    markDirty();
}

// Although const, this writes the cache of a dirty transform and of its dirty ancestors, so
// threads reading the same branch may write to it.
const Transform::Affine& Transform::localToWorld() const {
    if (!dirty_) return world_;
    float r = localRotation_ * kDegToRad;
    float cs = std::cos(r), sn = std::sin(r);
    if (localRotation_ == 0.f) {
        cs = 1.f;
        sn = 0.f;
    }
    Affine l;
    // For 90 degrees and scale (2, 3) this gives about a = 0, b = 2, c = -3, d = 0, so local (1,
    // 0) lands 2 along the parent's y axis.
    l.a = cs * localScale_.x;
    l.b = sn * localScale_.x;
    l.c = -sn * localScale_.y;
    l.d = cs * localScale_.y;
    l.tx = localPosition_.x;
    l.ty = localPosition_.y;
    l.zs = localScale_.z;
    l.tz = localPosition_.z;
    if (parent_) {
        const Affine& p = parent_->localToWorld();
        Affine w;
        w.a = p.a * l.a + p.c * l.b;
        w.b = p.b * l.a + p.d * l.b;
        w.c = p.a * l.c + p.c * l.d;
        w.d = p.b * l.c + p.d * l.d;
        // The parent's map applies after the local one: under an unrotated parent at x = 10 with
        // scale 2, local x = 3 gives 2 * 3 + 10 = 16.
        w.tx = p.a * l.tx + p.c * l.ty + p.tx;
        w.ty = p.b * l.tx + p.d * l.ty + p.ty;
        w.zs = p.zs * l.zs;
        w.tz = p.zs * l.tz + p.tz;
        world_ = w;
    } else {
        world_ = l;
    }
    dirty_ = false;
    return world_;
}

Vec3 Transform::transformPoint(Vec3 p) const {
    const Affine& m = localToWorld();
    return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty, m.zs * p.z + m.tz};
}

Vec3 Transform::inverseTransformPoint(Vec3 w) const {
    const Affine& m = localToWorld();
    float det = m.a * m.d - m.b * m.c;
    float x = w.x - m.tx, y = w.y - m.ty;
    Vec3 out;
    // A zero scale flattens the plane and leaves no inverse, so x and y become 0 instead of
    // dividing by zero; z has its own test below.
    if (std::fabs(det) < 1e-20f) {
        out.x = 0;
        out.y = 0;
    } else {
        out.x = (m.d * x - m.c * y) / det;
        out.y = (-m.b * x + m.a * y) / det;
    }
    out.z = std::fabs(m.zs) < 1e-20f ? 0.f : (w.z - m.tz) / m.zs;
    return out;
}

Vec3 Transform::position() const {
    const Affine& m = localToWorld();
    return {m.tx, m.ty, m.tz};
}

void Transform::setPosition(Vec3 world) {
    if (parent_)
        setLocalPosition(parent_->inverseTransformPoint(world));
    else
        setLocalPosition(world);
}

float Transform::rotation() const {
    return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

void Transform::setRotation(float degrees) {
    setLocalRotation(parent_ ? degrees - parent_->rotation() : degrees);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    if (parent_) {
        Vec3 p = parent_->lossyScale();
        s = {s.x * p.x, s.y * p.y, s.z * p.z};
    }
    return s;
}

void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_->hasChildren_ = !siblings.empty();
    parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->isChildOf(this))) return;  // no cycles
    // World values are read before detaching, while the old parent still defines them.
    Vec3 wp = position();
    float wr = rotation();
    Vec3 ws = lossyScale();
    detachFromParent();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->hasChildren_ = true;
    }
    if (worldPositionStays) {
        if (parent_) {
            Vec3 ps = parent_->lossyScale();
            // Dividing undoes the new parent's scale: world 6 under a parent of 2 becomes local 3.
            // Under a parent scale of 0 no local value could restore it, so 0 is stored.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
            localRotation_ = wr - parent_->rotation();
            markDirty();
            localPosition_ = parent_->inverseTransformPoint(wp);
        } else {
            localScale_ = ws;
            localRotation_ = wr;
            localPosition_ = wp;
        }
    }
    markDirty();
    owner_->onParentChanged();
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::find(std::string_view name) const {
    auto slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (Transform* c : children_) {
        if (c->object().name() == head) {
            if (slash == std::string_view::npos) return c;
            // Siblings may share a name, so a failed deeper search moves on to the next match:
            // "a/b" finds b under a second a when the first has none.
            if (Transform* deeper = c->find(name.substr(slash + 1))) return deeper;
        }
    }
    return nullptr;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so size() is the last slot: with 3 siblings 2 remain, and the 3
    // passed by setAsLastSibling() becomes 2.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::setAsLastSibling() {
    if (parent_) setSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// A transform is not its own child here, which is why setParent() tests for itself separately.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

}  // namespace engine
