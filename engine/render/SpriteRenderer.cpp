// Sprite quads in world space, skipped when they lie wholly outside the view.
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/render/SpriteBatch.h"

namespace engine {

// Carries the sprite's local bounds through the object's transform to four world corners, and
// builds from them a quad for the batch. prepare decides whether there is anything to show and
// fills the quad; draw takes the same path and records the result at once.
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

Drawable::Prepared SpriteRenderer::prepare(PreparedQuad& q, const Rect& view) {
    if (!sprite_ || !sprite_->texture() || color_.a <= 0.f) return Prepared::Nothing;
    Vec2 (&c)[4] = q.corners;
    worldCorners(c);
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    // Tests the corners' bounding box, so a rotated sprite just off a view corner may still be
    // drawn; touching edges count as visible.
    if (x1 < view.x || x0 > view.xMax() || y1 < view.y || y0 > view.yMax()) return Prepared::Nothing;
    Rect uv = sprite_->uvRect();
    // A negative width runs the picture backwards: x 0.25, width 0.5 becomes x 0.75, width -0.5.
    if (flipX_) uv = {uv.xMax(), uv.y, -uv.width, uv.height};
    if (flipY_) uv = {uv.x, uv.yMax(), uv.width, -uv.height};
    q.uv = uv;
    q.color = color_;
    // Points at the sprite's own member, so the sprite must outlive the quad's use.
    q.texture = &sprite_->texture();
    return Prepared::Quad;
}

void SpriteRenderer::draw(SpriteBatch& batch, const Rect& view) {
    PreparedQuad q;
    if (prepare(q, view) == Prepared::Quad) batch.drawQuad(*q.texture, q.corners, q.uv, q.color);
}

}  // namespace engine
