// The base of every component the renderer draws in the world pass (sprites, lines, meshes): its
// sorting layer and order, and its place in the renderer's list while it is enabled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Renderer;
class SpriteBatch;
class Texture;

// One textured quad, ready for the batch: what most drawables boil down to.
struct PreparedQuad {
    Vec2 corners[4];  // counter-clockwise from the picture's bottom-left
    Rect uv;
    Color color;
    const std::shared_ptr<Texture>* texture;
};

class Drawable : public Component {
public:
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    // An unknown name draws as "Default" (with one warning line per name).
    void setSortingLayerName(std::string name);
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    // Registration with the renderer: a subclass that overrides these must call them.
    void awake() override;
    void onEnable() override;
    void onDisable() override;

protected:
    Drawable();
    friend class Renderer;
    // Appends this frame's geometry in world units; `view` is the camera's visible world rectangle,
    // for callers that can skip what lies outside it.
    virtual void draw(SpriteBatch& batch, const Rect& view) = 0;
    // The fast path, asked first in one linear sweep before sorting: a drawable that is a single
    // quad fills `out` and answers Quad, so the sorted pass touches only compact records; one that
    // draws nothing this frame (culled, transparent) answers Nothing and is not even sorted.
    enum class Prepared { Nothing, Quad, Custom };
    virtual Prepared prepare(PreparedQuad& out, const Rect& view);

private:
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    Renderer* renderer_ = nullptr;
    size_t slot_ = 0;          // index in the renderer's list, for O(1) removal
    uint64_t sequence_ = 0;    // creation order: the last tie-breaker of the draw order
    int layerIndex_ = 0;       // cached lookup of sortingLayerName_
    uint32_t layerStamp_ = 0;  // the renderer's layer-table version the cache belongs to; 0: stale
};

}  // namespace engine
