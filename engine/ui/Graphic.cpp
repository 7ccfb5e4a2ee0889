// The Graphic base and the picture elements.
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The affine map has columns (a, b) and (c, d) plus the offset (tx, ty), the same layout that
// RectTransform uses for its world corners.
Vec2 mapPoint(const Transform::Affine& m, float x, float y) { return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty}; }

// A local rectangle with its uv rectangle, through the element's placement.
void drawLocalQuad(SpriteBatch& batch, const TexturePtr& texture, const Transform::Affine& m, Rect r, Rect uv, Color c) {
    // Empty or inverted rectangles draw nothing. The nine-slice loop relies on this: slices for
    // zero borders, and a middle squeezed out by shrunken borders, drop out here.
    if (r.width <= 0 || r.height <= 0) return;
    // Corners run counter-clockwise from the bottom-left in local space. Mapping each one, rather
    // than the rectangle's bounds, lets rotated elements keep their shape.
    const Vec2 corners[4] = {mapPoint(m, r.x, r.y), mapPoint(m, r.xMax(), r.y), mapPoint(m, r.xMax(), r.yMax()),
                             mapPoint(m, r.x, r.yMax())};
    batch.drawQuad(texture, corners, uv, c);
}

}  // namespace

// Fetches the rectangle early, so an object that carries a graphic gets a RectTransform even when
// none was added by hand.
void Graphic::awake() { rectTransform(); }

RectTransform& Graphic::rectTransform() {
    if (!rect_) rect_ = object().getOrAddComponent<RectTransform>();
    return *rect_.get();
}

Canvas* Graphic::canvas() const {
    // The walk starts at this object's own Transform, so a canvas on the same object wins over
    // those further up.
    for (Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->object().getComponent<Canvas>()) return c;
    return nullptr;
}

bool Graphic::hitTest(Vec2 p) { return rectTransform().containsWorldPoint(p); }

Color Graphic::drawColor(const UiDrawContext& ctx) const { return drawColor(color_, ctx); }

Color Graphic::drawColor(Color base, const UiDrawContext& ctx) const {
    // Colour, tint and context multiply channel by channel, but the context scales alpha only. A
    // colour alpha of 0.8 with tint alpha 0.5 under a group alpha of 0.5 gives 0.2.
    return {base.r * tint_.r, base.g * tint_.g, base.b * tint_.b, base.a * tint_.a * ctx.alpha};
}

void UiImage::setNativeSize() {
    if (!sprite_) return;
    float k = 100.f / sprite_->pixelsPerUnit();
    Rect r = sprite_->rect();
    RectTransform& rt = rectTransform();
    // With stretched anchors the size delta is a margin: take the anchor box's share off.
    Vec2 box = rt.size() - rt.sizeDelta();
    // A 64-pixel-wide sprite at 200 pixels per unit has k = 0.5 and should appear 32 wide. If the
    // anchors already span 20, the size delta becomes 12, so that size() returns 32.
    rt.setSizeDelta({r.width * k - box.x, r.height * k - box.y});
}

void UiImage::draw(SpriteBatch& batch, const UiDrawContext& ctx) {
    Color c = drawColor(ctx);
    // A fully transparent image adds no geometry, yet hitTest() does not look at colour, so it can
    // still take touches.
    if (c.a <= 0) return;
    const Transform::Affine& m = transform().localToWorld();
    Rect r = rectTransform().rect();
    if (!sprite_) {
        drawLocalQuad(batch, nullptr, m, r, {0, 0, 1, 1}, c);
        return;
    }
    const TexturePtr& tex = sprite_->texture();
    Rect uv = sprite_->uvRect();
    Rect sr = sprite_->rect();
    bool sliced = type_ == Type::Sliced && (border_[0] > 0 || border_[1] > 0 || border_[2] > 0 || border_[3] > 0);
    if (!sliced) {
        // Fits the sprite's proportions inside the rectangle by shrinking one side only. All four
        // sizes must be positive because both ratios divide by them.
        if (preserveAspect_ && sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
            float aspect = sr.width / sr.height;
            if (r.width / r.height > aspect) {
                float w = r.height * aspect;
                // The surplus is split by the pivot, so the picture stays put around that point. A
                // 200x100 sprite in a 300x100 rectangle is drawn 200 wide; with pivot x at 0.5, x
                // moves right by 50.
                r.x += (r.width - w) * rectTransform().pivot().x;
                r.width = w;
            } else {
                float h = r.width / aspect;
                r.y += (r.height - h) * rectTransform().pivot().y;
                r.height = h;
            }
        }
        drawLocalQuad(batch, tex, m, r, uv, c);
        return;
    }
    // Nine slices. Borders are sprite pixels; on screen they keep the sprite's density, and shrink
    // together when the rectangle is smaller than the two borders.
    float k = 100.f / sprite_->pixelsPerUnit();
    float bl = border_[0] * k, bb = border_[1] * k, br = border_[2] * k, bt = border_[3] * k;
    // Each axis shrinks on its own. Borders of 30 and 30 in a width of 40 scale by 2/3 to 20 and
    // 20, leaving no middle column; the second test keeps the divisor above zero.
    if (bl + br > r.width && bl + br > 0) {
        float s = r.width / (bl + br);
        bl *= s;
        br *= s;
    }
    if (bb + bt > r.height && bb + bt > 0) {
        float s = r.height / (bb + bt);
        bb *= s;
        bt *= s;
    }
    float xs[4] = {r.x, r.x + bl, r.xMax() - br, r.xMax()};
    float ys[4] = {r.y, r.y + bb, r.yMax() - bt, r.yMax()};
    auto frac = [](float v, float total) { return total > 0 ? std::clamp(v / total, 0.f, 1.f) : 0.f; };
    // Texture cuts use the unshrunk sprite borders, so a squeezed corner still shows its whole
    // artwork. They are fractions of the sprite's rectangle scaled into its uv range, which keeps
    // them right for a sprite that covers only part of its texture.
    float us[4] = {uv.x, uv.x + uv.width * frac(border_[0], sr.width), uv.x + uv.width * (1 - frac(border_[2], sr.width)),
                   uv.xMax()};
    float vs[4] = {uv.y, uv.y + uv.height * frac(border_[1], sr.height), uv.y + uv.height * (1 - frac(border_[3], sr.height)),
                   uv.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            drawLocalQuad(batch, tex, m, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                          {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, c);
}

void RawImage::draw(SpriteBatch& batch, const UiDrawContext& ctx) {
    Color c = drawColor(ctx);
    if (c.a <= 0) return;
    drawLocalQuad(batch, texture_, transform().localToWorld(), rectTransform().rect(), uv_, c);
}

}  // namespace engine
