// Sprite quads in world space, skipped when they lie wholly outside the view.
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/render/SpriteBatch.h"

namespace engine {

bool SpriteRenderer::worldCorners(Vec2 (&out)[4]) const {
    if (!sprite_) return false;
    Rect b = sprite_->localBounds();
    const Transform::Affine& m = transform().localToWorld();
    const float xs[4] = {b.x, b.xMax(), b.xMax(), b.x};
    const float ys[4] = {b.y, b.y, b.yMax(), b.yMax()};
    for (int k = 0; k < 4; ++k)
        out[k] = {m.a * xs[k] + m.c * ys[k] + m.tx, m.b * xs[k] + m.d * ys[k] + m.ty};
    return true;
}

void SpriteRenderer::draw(SpriteBatch& batch, const Rect& view) {
    Vec2 c[4];
    if (!worldCorners(c) || !sprite_->texture() || color_.a <= 0.f) return;
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    if (x1 < view.x || x0 > view.xMax() || y1 < view.y || y0 > view.yMax()) return;
    Rect uv = sprite_->uvRect();
    if (flipX_) uv = {uv.xMax(), uv.y, -uv.width, uv.height};
    if (flipY_) uv = {uv.x, uv.yMax(), uv.width, -uv.height};
    batch.drawQuad(sprite_->texture(), c, uv, color_);
}

}  // namespace engine
