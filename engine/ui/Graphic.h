// Drawn interface elements: the Graphic base (colour, touch receiving) and the two picture
// elements, UiImage (a sprite, simple or nine-sliced) and RawImage (a texture or plain colour).
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class RectTransform;
class SpriteBatch;
class UiSystem;

// Everything a graphic needs to draw itself this frame.
struct UiDrawContext {
    float alpha = 1;  // the product of the canvas groups above, to multiply into every colour
    UiSystem* system = nullptr;
};

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a) { color_.a = a; }

    // Whether touches stop at this element. Transparent graphics still take touches: a clear
    // full-screen image is how a popup blocks the screen behind it.
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // A multiplier kept apart from color(): buttons tint their graphic when pressed or switched
    // off without touching the colour that game code sets and animates.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }

    RectTransform& rectTransform();
    // The nearest canvas above (or on) this object; nullptr outside any canvas.
    Canvas* canvas() const;

    // Appends this element's geometry; the batch's view is the screen in pixels.
    virtual void draw(SpriteBatch& batch, const UiDrawContext& context) = 0;
    // Whether a world point (canvas pixels) hits this element; by default its rectangle.
    virtual bool hitTest(Vec2 worldPoint);

    void awake() override;

protected:
    Graphic() = default;
    Color drawColor(const UiDrawContext& context) const;
    Color drawColor(Color base, const UiDrawContext& context) const;

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
    Ref<RectTransform> rect_;
};

class UiImage : public Graphic {
public:
    enum class Type { Simple, Sliced };

    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    // Nine-slice borders in sprite pixels (left, bottom, right, top): the corners keep their size,
    // the edges stretch one way and the middle both ways.
    std::array<float, 4> border() const { return border_; }
    void setBorder(float left, float bottom, float right, float top) { border_ = {left, bottom, right, top}; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on) { preserveAspect_ = on; }

    // Sizes the rectangle to the sprite: its pixel size, scaled by 100 / pixels-per-unit so that
    // sprites made at another density keep their intended size. Nothing happens without a sprite.
    void setNativeSize();

    void draw(SpriteBatch& batch, const UiDrawContext& context) override;

private:
    SpritePtr sprite_;
    Type type_ = Type::Simple;
    std::array<float, 4> border_{0, 0, 0, 0};
    bool preserveAspect_ = false;
};

class RawImage : public Graphic {
public:
    // Null draws plain colour.
    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr t) { texture_ = std::move(t); }
    // The part of the texture shown, normalised, bottom-left origin.
    Rect uvRect() const { return uv_; }
    void setUvRect(Rect r) { uv_ = r; }

    void draw(SpriteBatch& batch, const UiDrawContext& context) override;

private:
    TexturePtr texture_;
    Rect uv_{0, 0, 1, 1};
};

}  // namespace engine
