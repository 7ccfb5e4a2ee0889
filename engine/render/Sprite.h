// Sprites (a named rectangle of a texture with a pivot and a pixels-per-unit scale) and sprite
// atlases that find them by name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite;
using SpritePtr = std::shared_ptr<const Sprite>;

class Sprite {
public:
    // `rect` is in texture pixels with the origin at the BOTTOM-left of the texture; `pivot` is
    // normalised within the rect ((0.5, 0.5) is the centre) and is where the object's position
    // lands. A rect reaching outside the texture is clipped to it, a pixels-per-unit of 0 or less
    // becomes 100, each with a warning.
    Sprite(TexturePtr texture, Rect rect, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f,
           std::string name = {});
    static SpritePtr create(TexturePtr texture, Rect rect, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f,
                            std::string name = {});
    // The whole texture as one sprite.
    static SpritePtr whole(TexturePtr texture, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f,
                           std::string name = {});

    const TexturePtr& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return ppu_; }
    const std::string& name() const { return name_; }

    // Size in world units: rect / pixels per unit.
    Vec2 size() const { return {rect_.width / ppu_, rect_.height / ppu_}; }
    // The drawn rectangle in the object's own space (world units), placed so the pivot is at 0.
    Rect localBounds() const;
    // The rect in normalised texture coordinates, bottom-left origin.
    Rect uvRect() const { return uv_; }

private:
    TexturePtr texture_;
    Rect rect_;
    Vec2 pivot_;
    float ppu_;
    std::string name_;
    Rect uv_;
};

class SpriteAtlas {
public:
    SpriteAtlas() = default;
    explicit SpriteAtlas(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // nullptr when there is no sprite of that name.
    SpritePtr getSprite(std::string_view name) const;
    // A nameless sprite or a second sprite of a taken name is refused with a warning (the first
    // one stays, so lookups never change under a caller's feet).
    bool add(SpritePtr sprite);
    // Names in the order they were added.
    std::vector<std::string> names() const;
    const std::vector<SpritePtr>& sprites() const { return sprites_; }
    size_t size() const { return sprites_.size(); }

private:
    std::string name_;
    std::vector<SpritePtr> sprites_;
    std::map<std::string, size_t, std::less<>> byName_;
};

}  // namespace engine
