// The sprite renderer: draws one sprite at its object's transform, tinted by a colour (alpha
// included), in a sorting layer and order. The quad follows the transform's full local-to-world
// map, so a negative scale mirrors it and rotation turns it.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Drawable {
public:
    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr sprite) { sprite_ = std::move(sprite); }

    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a) { color_.a = a; }

    // Mirror the picture within its own rect, without touching the transform.
    bool flipX() const { return flipX_; }
    void setFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool f) { flipY_ = f; }

    // The four corners in world units, counter-clockwise from the sprite's bottom-left; false
    // without a sprite.
    bool worldCorners(Vec2 (&out)[4]) const;

protected:
    void draw(SpriteBatch& batch, const Rect& view) override;
    Prepared prepare(PreparedQuad& out, const Rect& view) override;

private:
    SpritePtr sprite_;
    Color color_ = Color::white();
    bool flipX_ = false, flipY_ = false;
};

}  // namespace engine
