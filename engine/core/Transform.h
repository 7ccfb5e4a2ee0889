// Where an object is: local position (x, y, z), rotation about z in degrees and local scale,
// relative to an optional parent, with ordered children. World values are derived lazily and cached.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Object;

// Aligned to a cache line so that what a move writes and what an index reads (the first 64 bytes
// below) is one line of memory, not two.
class alignas(64) Transform {
public:
    explicit Transform(Object* owner);
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    float localRotation() const { return localRotation_; }  // degrees about z
    void setLocalRotation(float degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    // Both at once, refreshing the cached placement once (a per-frame wobble does both).
    void setLocalRotationAndScale(float degrees, Vec3 s);
    // The same two setters for loops that move many objects on worker threads, each thread its own
    // objects: the writes stay within this transform and its children, and the world's placement
    // epoch (shared by every transform) is left alone. The loop's caller then raises it once on the
    // world's thread (World::notePlacementsMoved()) before anything reads a placement.
    void setLocalPositionQuietly(Vec3 p);
    void setLocalRotationAndScaleQuietly(float degrees, Vec3 s);

    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    float rotation() const;  // world, degrees about z
    void setRotation(float degrees);
    Vec3 lossyScale() const;  // the world scale, ignoring shear

    // World <-> local for points.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // The cached local-to-world affine map: world.xy = (a*x + c*y + tx, b*x + d*y + ty), world.z = z*zs + tz.
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, zs = 1, tz = 0;
    };
    const Affine& localToWorld() const;

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // First direct child with that name, or nullptr. A "/" path looks further down, child by child.
    Transform* find(std::string_view name) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    bool isChildOf(const Transform* ancestor) const;

    // Rises whenever this transform's world placement may have changed (its own or an ancestor's
    // move), so indexes such as the physics grid can tell cheaply what to refresh.
    uint32_t changeCount() const { return changeCount_; }
    // An index (the physics grid) watching this transform's placement: only watched transforms
    // raise the world's placement epoch, so battle smoke and pictures moving leave the index's
    // change scan idle. Counted, for several colliders on one object.
    void addWatcher() { ++watchers_; }
    void removeWatcher() {
        if (watchers_ > 0) --watchers_;
    }

private:
    friend class Object;
    friend class World;
    void markDirty();
    void markDirtyQuietly();  // markDirty() without raising the placement epoch
    void detachFromParent();

    // What a move writes and what an index reads on a move sit together in the first line, so
    // moving a crowd and refreshing the physics grid touch one cache line per transform.
    Object* owner_;
    Transform* parent_ = nullptr;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    uint32_t changeCount_ = 0;
    uint64_t* placementEpoch_;  // the world's, raised with every move of a watched transform
    int layer_ = 0;             // the object's layer (Object::layer()), kept here for that line
    mutable bool dirty_ = false;
    bool hasChildren_ = false;  // !children_.empty(), here so a move never reads the vector's line
    uint16_t watchers_ = 0;     // see addWatcher()
    std::vector<Transform*> children_;
    mutable Affine world_{};
};

}  // namespace engine
