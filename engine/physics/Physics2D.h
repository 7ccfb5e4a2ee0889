// 2D overlap queries: circle colliders on named collision layers, a body per object, and the
// world's Physics2D service that answers "which colliders overlap this circle" from a uniform grid.
//
// What is simulated: nothing moves by itself and bodies never push each other. The game moves
// every hero and soldier itself and asks only where things are, so a solver would cost time and
// fight the steering. Rigidbody2D exists so game code can mark and read a body's kind.
//
// Collider shape. A collider is the circle around worldCenter() (the object's transform applied to
// offset()) of world radius radius() × max(|lossyScale.x|, |lossyScale.y|); a negative radius
// counts as 0. Shape edits go through setOffset() and setRadius(), which tell the grid; it reads
// the object's layer and transform when the collider is switched on and whenever they change.
//
// Which colliders a query sees: those enabled, on an object active in the hierarchy and not
// destroyed, on a layer of the mask. Switching a collider off (setEnabled(false), its object
// deactivated or destroyed) takes it out of the grid at once; it is never returned again until it
// is switched back on.
//
// Overlap: a collider of world centre c and world radius rc overlaps the query circle (q, r) when
//     (c.x - q.x)² + (c.y - q.y)² <= (r + rc)²      (float arithmetic; touching circles overlap)
// A NaN radius or a NaN position never overlaps anything. Results come in ascending order of the
// colliders' creation (the order their components were attached; for a template copy, the order
// within the copy), whatever the grid layout, the positions or the history of queries.
//
// Queries may be made at any moment, also while game code is looping over the results of another
// query and switching colliders off, creating or destroying them: `out` is the caller's own copy.
// A collider destroyed meanwhile stays readable to the end of the frame; test alive() before use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

class Physics2D;
class Workers;

class CircleCollider2D final : public Component {
public:
    // In the object's own axes (rotated and scaled with it).
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);
    // As authored; see worldRadius().
    float radius() const { return radius_; }
    void setRadius(float radius);

    // Where the circle is now, computed from the transform (not the grid's copy).
    Vec2 worldCenter() const;
    // radius × max(|lossyScale.x|, |lossyScale.y|); 0 for a negative radius.
    float worldRadius() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class Physics2D;
    Physics2D* physics_ = nullptr;
    uint32_t slot_ = UINT32_MAX;  // place in the service's creation-ordered table
    Vec2 offset_;
    float radius_ = 0.5f;
};

// A body per object. No dynamics run (see the top of this file); isKinematic marks a body that
// only steering moves, as the player's hero is.
class Rigidbody2D final : public Component {
public:
    bool isKinematic = false;
};

// One collider found by a query, with what a crowd's force loop needs of each neighbour, so the
// loop never has to visit the collider, its object or its transform: read from the grid's own
// arrays in the order of the results.
struct OverlapHit {
    CircleCollider2D* collider = nullptr;
    Object* object = nullptr;
    Vec2 position;         // the object's world x and y (transform().position()) as of the query; a zero may differ in sign
    uint32_t nameKey = 0;  // object->nameKey()
};

// One thread's own marks for the concurrent form of overlapCircleAll; reusable across queries.
class OverlapScratch {
    friend class Physics2D;
    std::vector<uint64_t> bits;  // zero between queries
};

class Physics2D : public Service {
public:
    // Layers the game uses, named from the start; addLayer() names further ones.
    static constexpr int kDefaultLayer = 0;
    static constexpr int kHeroLayer = 8;
    static constexpr int kSoldierLayer = 9;
    static constexpr int kPkLayer = 10;
    static constexpr int kLayerCount = 32;

    explicit Physics2D(World& world);
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // --- collision layers: an object's layer() (0..31) is its collision layer ---------------------
    // The layer's number, or -1 for an unknown (or empty) name.
    int nameToLayer(std::string_view name) const;
    // The layer's name; empty for an unnamed or out-of-range number.
    std::string layerToName(int layer) const;
    // Names a layer: the existing number when the name is taken, else the lowest unnamed number
    // from 1 up; -1 (with an error line) for an empty name or when all 32 are named.
    int addLayer(std::string_view name);
    // 1 << layer; 0 for a number outside 0..31.
    static uint32_t maskOf(int layer) {
        return layer >= 0 && layer < kLayerCount ? (uint32_t{1} << layer) : 0u;
    }
    // The union of the named layers; unknown names add nothing (with a warning line).
    uint32_t getMask(std::initializer_list<std::string_view> names) const;

    // --- queries ----------------------------------------------------------------------------------
    // Clears `out` and fills it with every collider overlapping the circle on a layer of
    // `layerMask`, in creation order; returns how many. A non-finite centre or a negative or NaN
    // radius finds nothing (with one error line per service).
    int overlapCircleAll(Vec2 center, float radius, uint32_t layerMask, std::vector<CircleCollider2D*>& out);
    // The same colliders in the same order, each with its object, position and name key.
    int overlapCircleAll(Vec2 center, float radius, uint32_t layerMask, std::vector<OverlapHit>& out);
    // Concurrent queries. prepareConcurrentQueries() brings the grid up to date; from then until
    // a collider is switched, reshaped, created or destroyed, or a transform carrying one moves,
    // any number of threads may ask the form below at once, each with a scratch of its own: the
    // same answers as the plain form, read without writing anything the threads share. (A query
    // made after such a change reads the grid as prepared: prepare again first.) A non-finite
    // centre or a bad radius finds nothing without a line.
    void prepareConcurrentQueries();
    int overlapCircleAll(Vec2 center, float radius, uint32_t layerMask, std::vector<OverlapHit>& out,
                         OverlapScratch& scratch) const;
    // The first collider overlapCircleAll would return, or nullptr.
    CircleCollider2D* overlapCircle(Vec2 center, float radius, uint32_t layerMask);
    // The first collider (creation order) whose circle contains the point, or nullptr.
    CircleCollider2D* overlapPoint(Vec2 point, uint32_t layerMask) { return overlapCircle(point, 0.f, layerMask); }

    // Re-reads every enabled collider now. Queries refresh by themselves, so this is only a way
    // to pay the cost of a large change up front (after loading a scene, say).
    void syncColliders();

    // Side of a grid cell in world units. Results never depend on it, only speed does; the default
    // suits crowds packed ~0.8 apart queried at radii 0.8 to 6. Values <= 0 are refused.
    void setCellSize(float size);
    float cellSize() const;

    // Colliders in the grid now (enabled and active), for tests and diagnostics.
    int indexedCount();

    void objectRenamed(Object& object) override;

private:
    friend class CircleCollider2D;
    struct Index;
    void colliderAwake(CircleCollider2D* c);
    void colliderEnabled(CircleCollider2D* c);
    void colliderReshaped(CircleCollider2D* c);
    void colliderDisabled(CircleCollider2D* c);
    void colliderDestroyed(CircleCollider2D* c);
    bool badQuery(Vec2 center, float radius);
    Workers& workers();  // the world's, found once
    template <class T, class Reader>
    int collect(Vec2 center, float radius, uint32_t layerMask, std::vector<T>& out, Reader reader);
    template <class T, class Reader>
    int readOut(Vec2 center, float radius, uint32_t layerMask, std::vector<T>& out, Reader reader,
                uint64_t* bits) const;

    World& world_;
    std::string layerNames_[kLayerCount];
    std::unique_ptr<Index> index_;
    Workers* workers_ = nullptr;
    bool loggedBadQuery_ = false;
    uint64_t preparedEpoch_ = 0;
    size_t preparedSlots_ = 0;  // size of the marks the prepared grid needs
};

}  // namespace engine
