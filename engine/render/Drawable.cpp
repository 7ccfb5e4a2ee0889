// Registration of drawables with the world's renderer.
#include "engine/render/Drawable.h"

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace engine {

Drawable::Drawable() = default;

// The default leaves the quad untouched and answers Custom; a single-quad subclass overrides this
// for the fast path.
Drawable::Prepared Drawable::prepare(PreparedQuad&, const Rect&) { return Prepared::Custom; }

void Drawable::setSortingLayerName(std::string name) {
    sortingLayerName_ = std::move(name);
    // 0 marks the cached layerIndex_ as stale, as it belongs to the old name.
    layerStamp_ = 0;
}

void Drawable::awake() {
    if (sequence_ == 0) sequence_ = world().service<Renderer>().nextSequence();
}

void Drawable::onEnable() {
    Renderer& r = world().service<Renderer>();
    // Covers an enable that comes before awake(). The number is taken once, so disabling and
    // enabling again keeps the drawable's place among ties.
    if (sequence_ == 0) sequence_ = r.nextSequence();
    r.add(this);
}

void Drawable::onDisable() {
    if (renderer_) renderer_->remove(this);
}

}  // namespace engine
