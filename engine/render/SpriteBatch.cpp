// Recording geometry into draw commands.
#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {
constexpr uint32_t kMaxVerticesPerCommand = 65536;  // 16-bit indices
}

// White leaves a vertex colour unchanged when multiplied, so plain rectangles can take the
// textured path. Because this texture is opaque, needsBlending() can return false for rectangles
// whose alpha is 255.
SpriteBatch::SpriteBatch() : white_(Texture::solid(1, 1, Color::white())) { white_->setName("white"); }

// Adding 0.5 before the truncating cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128,
// and 1 gives 255.5, cut to 255.
uint8_t SpriteBatch::toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.f + 0.5f); }

void SpriteBatch::clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
}

// Returns the command the next vertices belong to: the last one if it can take them, else one
// starting at the current ends of both arrays. It must run before those arrays grow, as in
// reserve(), or the command would start past its own geometry.
DrawCommand& SpriteBatch::commandFor(const TexturePtr& texture, uint32_t vertexCount) {
    const TexturePtr& tex = texture ? texture : white_;
    if (!commands_.empty()) {
        DrawCommand& last = commands_.back();
        // CircleHole centres the disc on its own geometry, so every such draw is its own command.
        bool sameState = last.texture.get() == tex.get() && last.effect == effect_ && last.view == view_ &&
                         effect_.shader == ShaderKind::Default;
        // The limit counts from vertexBase, because 16-bit indices reach 0 to 65535 from there.
        // With 65,534 vertices in the command a quad no longer fits (65,534 + 4 exceeds 65,536),
        // so a new command starts even though the state is the same.
        if (sameState && vertices_.size() - last.vertexBase + vertexCount <= kMaxVerticesPerCommand) return last;
        if (last.indexCount == 0) {  // reuse an empty command instead of leaving it behind
            last.texture = tex;
            last.effect = effect_;
            last.view = view_;
            // Moves past vertices reserved earlier without indices; they stay in the array but
            // belong to no command.
            last.vertexBase = static_cast<uint32_t>(vertices_.size());
            last.vertexCount = 0;
            last.firstIndex = static_cast<uint32_t>(indices_.size());
            return last;
        }
    }
    DrawCommand cmd;
    cmd.texture = tex;
    cmd.effect = effect_;
    cmd.view = view_;
    cmd.vertexBase = static_cast<uint32_t>(vertices_.size());
    cmd.firstIndex = static_cast<uint32_t>(indices_.size());
    commands_.push_back(std::move(cmd));
    return commands_.back();
}

// The returned pointers lead into vertices_ and indices_, so the caller must fill them before
// recording anything else: the next resize may move the storage.
SpriteBatch::Reservation SpriteBatch::reserve(const TexturePtr& texture, uint32_t vertexCount, uint32_t indexCount) {
    DrawCommand& cmd = commandFor(texture, vertexCount);
    size_t v0 = vertices_.size(), i0 = indices_.size();
    vertices_.resize(v0 + vertexCount);
    indices_.resize(i0 + indexCount);
    cmd.indexCount += indexCount;
    cmd.vertexCount = static_cast<uint32_t>(vertices_.size() - cmd.vertexBase);
    return {vertices_.data() + v0, indices_.data() + i0, static_cast<uint16_t>(v0 - cmd.vertexBase)};
}

void SpriteBatch::drawQuad(const TexturePtr& texture, const Vec2 (&c)[4], Rect uv, Color color) {
    Reservation r = reserve(texture, 4, 6);
    uint8_t cr = toByte(color.r), cg = toByte(color.g), cb = toByte(color.b), ca = toByte(color.a);
    const float us[4] = {uv.x, uv.xMax(), uv.xMax(), uv.x};
    const float vs[4] = {uv.y, uv.y, uv.yMax(), uv.yMax()};
    for (int k = 0; k < 4; ++k) r.vertices[k] = {c[k].x, c[k].y, us[k], vs[k], cr, cg, cb, ca};
    const uint16_t b = r.base;
    // Triangles 0-1-2 and 0-2-3 share the 0-2 diagonal and keep the corners' winding.
    // opensWithFullCover() looks for exactly this index pattern, so the two must change together.
    r.indices[0] = b;
    r.indices[1] = static_cast<uint16_t>(b + 1);
    r.indices[2] = static_cast<uint16_t>(b + 2);
    r.indices[3] = b;
    r.indices[4] = static_cast<uint16_t>(b + 2);
    r.indices[5] = static_cast<uint16_t>(b + 3);
    // A non-default shader never joins an earlier command, so back() holds this quad alone and its
    // uv rectangle is the command's whole extent.
    if (effect_.shader != ShaderKind::Default) commands_.back().uvBounds = uv;
}

void SpriteBatch::drawTexture(const TexturePtr& texture, Rect rect, Rect uv, Color color) {
    const Vec2 c[4] = {{rect.x, rect.y}, {rect.xMax(), rect.y}, {rect.xMax(), rect.yMax()}, {rect.x, rect.yMax()}};
    drawQuad(texture, c, uv, color);
}

void SpriteBatch::drawRect(Rect rect, Color color) { drawTexture(white_, rect, {0, 0, 1, 1}, color); }

void SpriteBatch::drawSprite(const Sprite& sprite, Rect rect, Color color) {
    // Without this check, a sprite lacking a texture would fall back to white in commandFor() and
    // show as a plain coloured rectangle.
    if (!sprite.texture()) return;
    drawTexture(sprite.texture(), rect, sprite.uvRect(), color);
}

void SpriteBatch::drawTriangles(const TexturePtr& texture, std::span<const BatchVertex> vertices,
                                std::span<const uint16_t> indices) {
    if (vertices.empty() || indices.size() < 3) return;
    if (vertices.size() > kMaxVerticesPerCommand) {
        logError("SpriteBatch: " + std::to_string(vertices.size()) + " vertices in one call (at most 65536); skipped");
        return;
    }
    // The indices are checked before reserve(), so a refused call leaves the batch as it was.
    for (uint16_t i : indices)
        if (i >= vertices.size()) {
            logError("SpriteBatch: triangle index " + std::to_string(i) + " past " + std::to_string(vertices.size()) +
                     " vertices; skipped");
            return;
        }
    size_t whole = indices.size() - indices.size() % 3;
    Reservation r = reserve(texture, static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(whole));
    std::copy(vertices.begin(), vertices.end(), r.vertices);
    // The caller's indices count from its own first vertex, the command's from vertexBase: with
    // base 4, index 2 becomes 6.
    for (size_t k = 0; k < whole; ++k) r.indices[k] = static_cast<uint16_t>(r.base + indices[k]);
    if (effect_.shader != ShaderKind::Default) {
        float u0 = vertices[0].u, u1 = u0, v0 = vertices[0].v, v1 = v0;
        for (const BatchVertex& v : vertices) {
            u0 = std::min(u0, v.u), u1 = std::max(u1, v.u);
            v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
        }
        commands_.back().uvBounds = {u0, v0, u1 - u0, v1 - v0};
    }
}

bool SpriteBatch::needsBlending(const DrawCommand& command) const {
    // Doubtful cases count as blended. That includes a texture whose pixels are not decoded yet,
    // since its opaque() is still false.
    if (command.effect.shader != ShaderKind::Default || !command.texture || !command.texture->opaque()) return true;
    const size_t end = std::min<size_t>(vertices_.size(), size_t{command.vertexBase} + command.vertexCount);
    for (size_t i = command.vertexBase; i < end; ++i)
        if (vertices_[i].a != 255) return true;
    return false;
}

// Works out how many texels a one-pixel step covers in each triangle and stops at the first one
// over the limit. Only differences between corners matter, so the view's offset is left out.
bool SpriteBatch::magnifiedEverywhere(const DrawCommand& command, int pixelWidth, int pixelHeight) const {
    if (!command.texture || command.texture->empty() || command.view.width == 0 || command.view.height == 0)
        return false;
    const float sx = static_cast<float>(pixelWidth) / command.view.width;
    const float sy = static_cast<float>(pixelHeight) / command.view.height;
    const float tw = static_cast<float>(command.texture->width()), th = static_cast<float>(command.texture->height());
    const size_t end = std::min<size_t>(indices_.size(), size_t{command.firstIndex} + command.indexCount);
    for (size_t i = command.firstIndex; i + 2 < end; i += 3) {
        const size_t ia = command.vertexBase + indices_[i], ib = command.vertexBase + indices_[i + 1],
                     ic = command.vertexBase + indices_[i + 2];
        if (ia >= vertices_.size() || ib >= vertices_.size() || ic >= vertices_.size()) return false;
        const BatchVertex &a = vertices_[ia], &b = vertices_[ib], &c = vertices_[ic];
        // The triangle's edges in pixels and in texels; texels per pixel is the map between them.
        const float x1 = (b.x - a.x) * sx, y1 = (b.y - a.y) * sy, x2 = (c.x - a.x) * sx, y2 = (c.y - a.y) * sy;
        const float u1 = (b.u - a.u) * tw, v1 = (b.v - a.v) * th, u2 = (c.u - a.u) * tw, v2 = (c.v - a.v) * th;
        const float det = x1 * y2 - x2 * y1;
        if (det == 0) continue;  // covers no pixel
        // Cramer's rule on the two edges: dudx and dudy are the values for which u1 = dudx * x1 +
        // dudy * y1 and u2 = dudx * x2 + dudy * y2; the next line does the same for v.
        const float dudx = (u1 * y2 - u2 * y1) / det, dudy = (u2 * x1 - u1 * x2) / det;
        const float dvdx = (v1 * y2 - v2 * y1) / det, dvdy = (v2 * x1 - v1 * x2) / det;
        // The largest stretch of that map (its larger singular value): no way of measuring a
        // pixel's footprint in texels (along x, along y, or approximated) comes out larger.
        const float sum = dudx * dudx + dudy * dudy + dvdx * dvdx + dvdy * dvdy;
        const float area = dudx * dvdy - dudy * dvdx;
        // This is the square of the stretch, hence the limit 0.49 = 0.7 * 0.7. A 100-texel square
        // over 200 pixels has sum 0.5 and area 0.25, giving 0.25, which passes; over 125 pixels it
        // gives 0.8 * 0.8 = 0.64 and fails. max() keeps rounding from handing sqrt a negative
        // number.
        const float largest = 0.5f * (sum + std::sqrt(std::max(0.f, sum * sum - 4 * area * area)));
        // The negated comparison also returns false when the value is NaN.
        if (!(largest <= 0.49f)) return false;
    }
    return true;
}

namespace {
// The area of a triangle in pixels after clipping it to [0, w] x [0, h] (Sutherland-Hodgman
// against the four edges; a triangle wholly inside takes the short way).
double clippedArea(double ax, double ay, double bx, double by, double cx, double cy, double w, double h) {
    auto inside = [&](double x, double y) { return x >= 0 && x <= w && y >= 0 && y <= h; };
    if (inside(ax, ay) && inside(bx, by) && inside(cx, cy)) return std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) * 0.5;
    // Each of the four cuts adds at most one corner to a convex shape, so a triangle ends with at
    // most 7 and arrays of 9 suffice.
    double px[9] = {ax, bx, cx}, py[9] = {ay, by, cy};
    int n = 3;
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
        double qx[9], qy[9];
        int m = 0;
        auto d = [&](double x, double y) {  // >= 0 inside this edge
            return edge == 0 ? x : edge == 1 ? w - x : edge == 2 ? y : h - y;
        };
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const double di = d(px[i], py[i]), dj = d(px[j], py[j]);
            if (di >= 0) qx[m] = px[i], qy[m++] = py[i];
            // This side crosses the edge, so the crossing point is added; the differing signs keep
            // di - dj from being zero. For corners (-10, 0), (10, 0), (10, 20), the cut at x = 0
            // has t = 0.5 twice, adds (0, 0) and (0, 10), and leaves 150 of 200 pixels.
            if ((di >= 0) != (dj >= 0)) {
                const double t = di / (di - dj);
                qx[m] = px[i] + t * (px[j] - px[i]);
                qy[m++] = py[i] + t * (py[j] - py[i]);
            }
        }
        n = m;
        for (int i = 0; i < n; ++i) px[i] = qx[i], py[i] = qy[i];
    }
    double twice = 0;
    // Shoelace formula over the corners in order. fabs() makes the winding irrelevant, and a
    // triangle that was cut away entirely gives 0.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        twice += px[i] * py[j] - px[j] * py[i];
    }
    return std::fabs(twice) * 0.5;
}
}  // namespace

double SpriteBatch::shadedPixels(int pixelWidth, int pixelHeight) const {
    const double w = pixelWidth, h = pixelHeight;
    double total = 0;
    for (const DrawCommand& command : commands_) {
        if (command.view.width == 0 || command.view.height == 0) continue;
        const double sx = w / command.view.width, sy = h / command.view.height;
        const double ox = command.view.x, oy = command.view.y;
        const size_t end = std::min<size_t>(indices_.size(), size_t{command.firstIndex} + command.indexCount);
        for (size_t i = command.firstIndex; i + 2 < end; i += 3) {
            const size_t ia = command.vertexBase + indices_[i], ib = command.vertexBase + indices_[i + 1],
                         ic = command.vertexBase + indices_[i + 2];
            if (ia >= vertices_.size() || ib >= vertices_.size() || ic >= vertices_.size()) continue;
            const BatchVertex &a = vertices_[ia], &b = vertices_[ib], &c = vertices_[ic];
            // Corners go from view units to viewport pixels before clipping. An upright quad over
            // the whole view in a 100 x 50 viewport adds two triangles of 2,500 pixels each.
            total += clippedArea((a.x - ox) * sx, (a.y - oy) * sy, (b.x - ox) * sx, (b.y - oy) * sy, (c.x - ox) * sx,
                                 (c.y - oy) * sy, w, h);
        }
    }
    return total;
}

// needsBlending() judges the whole first command, so one translucent vertex later in it gives
// false even when the first quad is opaque. That errs on the cheap side: a needless false costs a
// clear, a mistaken true would leave pixels unwritten.
bool SpriteBatch::opensWithFullCover() const {
    auto first = std::find_if(commands_.begin(), commands_.end(), [](const DrawCommand& c) { return c.indexCount > 0; });
    if (first == commands_.end() || first->vertexCount < 4 || first->indexCount < 6 || needsBlending(*first)) return false;
    // Its first two triangles must be one quad as drawQuad lays it: corners counter-clockwise from
    // the bottom-left, split along the 0-2 diagonal.
    const uint16_t* i = indices_.data() + first->firstIndex;
    const uint16_t b = i[0];
    if (i[1] != b + 1 || i[2] != b + 2 || i[3] != b || i[4] != b + 2 || i[5] != b + 3) return false;
    if (size_t{first->vertexBase} + b + 4 > vertices_.size()) return false;
    const BatchVertex* q = vertices_.data() + first->vertexBase + b;
    const bool upright = q[0].x == q[3].x && q[1].x == q[2].x && q[0].y == q[1].y && q[2].y == q[3].y;
    if (!upright) return false;
    const Rect& v = first->view;
    // min and max also accept a mirrored rectangle, whose corner 0 is not the lowest. For a view
    // from 0 to 10, a rectangle from -1 to 11 covers it and one from 0 to 9.9 does not.
    return std::min(q[0].x, q[1].x) <= v.x && std::max(q[0].x, q[1].x) >= v.xMax() && std::min(q[0].y, q[2].y) <= v.y &&
           std::max(q[0].y, q[2].y) >= v.yMax();
}

}  // namespace engine
