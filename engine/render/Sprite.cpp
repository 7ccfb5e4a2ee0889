// Sprites and sprite atlases.
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

// Turns a pixel rectangle of a texture into the uv rect and world-unit bounds that drawing needs,
// and makes sprites findable by name. The constructor repairs its input in a fixed order: scale,
// texture, clipping, and last the uv rect, which must come from the clipped rectangle. Both
// factories end in that constructor and hand out shared const sprites. An atlas keeps a vector in
// the order added and a map from name to vector index; add extends both together, so an index
// stays valid.
Sprite::Sprite(TexturePtr texture, Rect rect, Vec2 pivot, float pixelsPerUnit, std::string name)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), ppu_(pixelsPerUnit), name_(std::move(name)) {
    // Written as a negation so that NaN is caught too; size() divides by this value.
    if (!(ppu_ > 0)) {
        logWarning("Sprite: \"" + name_ + "\" has pixels per unit " + std::to_string(ppu_) + "; using 100");
        ppu_ = 100.f;
    }
    if (!texture_) {
        logError("Sprite: \"" + name_ + "\" has no texture; it draws nothing");
        uv_ = {};
        return;
    }
    float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    Rect clipped = rect_;
    clipped.x = std::clamp(rect_.x, 0.f, tw);
    clipped.y = std::clamp(rect_.y, 0.f, th);
    // Clamping the far edge to at least clipped.x keeps the width from going negative. In a
    // 100-pixel texture, x -10 with width 50 becomes 0 and 40; x 120 becomes 100 with width 0. The
    // pivot then applies to the clipped rect.
    clipped.width = std::clamp(rect_.xMax(), clipped.x, tw) - clipped.x;
    clipped.height = std::clamp(rect_.yMax(), clipped.y, th) - clipped.y;
    if (!(clipped == rect_)) {
        logWarning("Sprite: \"" + name_ + "\" reaches outside its " + std::to_string(texture_->width()) + "x" +
                   std::to_string(texture_->height()) + " texture; clipped");
        rect_ = clipped;
    }
    if (tw > 0 && th > 0) uv_ = {rect_.x / tw, rect_.y / th, rect_.width / tw, rect_.height / th};
}

SpritePtr Sprite::create(TexturePtr texture, Rect rect, Vec2 pivot, float pixelsPerUnit, std::string name) {
    return std::make_shared<const Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, std::move(name));
}

SpritePtr Sprite::whole(TexturePtr texture, Vec2 pivot, float pixelsPerUnit, std::string name) {
    Rect r{};
    if (texture) r = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return create(std::move(texture), r, pivot, pixelsPerUnit, std::move(name));
}

Rect Sprite::localBounds() const {
    Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

SpritePtr SpriteAtlas::getSprite(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : sprites_[it->second];
}

bool SpriteAtlas::add(SpritePtr sprite) {
    if (!sprite) {
        logWarning("SpriteAtlas: \"" + name_ + "\": refused an empty sprite");
        return false;
    }
    if (sprite->name().empty()) {
        logWarning("SpriteAtlas: \"" + name_ + "\": refused a sprite without a name");
        return false;
    }
    if (byName_.count(sprite->name())) {
        logWarning("SpriteAtlas: \"" + name_ + "\" already has a sprite named \"" + sprite->name() + "\"");
        return false;
    }
    // The current size is the index the sprite is about to get, and the name must be read before
    // the pointer is moved away.
    byName_.emplace(sprite->name(), sprites_.size());
    sprites_.push_back(std::move(sprite));
    return true;
}

std::vector<std::string> SpriteAtlas::names() const {
    std::vector<std::string> out;
    out.reserve(sprites_.size());
    for (auto& s : sprites_) out.push_back(s->name());
    return out;
}

}  // namespace engine
