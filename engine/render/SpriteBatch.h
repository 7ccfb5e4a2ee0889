// The sprite batch: every frame's geometry is recorded here as textured, coloured triangles, cut
// into draw calls only where the texture, the effect or the view changes. It knows nothing of GL
// (the device replays it), so draw lists can be built and counted in headless runs.
//
// The world pass fills it through the camera's view; overlay drawers (the UI toolkit) get it with
// the view set to screen pixels, origin bottom-left, and draw quads and rectangles in pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite;

// Fragment programs the batch can select. Default: texture x vertex colour. CircleHole: the same,
// with a see-through disc cut around the centre of the drawn quad (see Material for the units).
enum class ShaderKind : uint8_t { Default, CircleHole };

struct BatchEffect {
    ShaderKind shader = ShaderKind::Default;
    float radius = 0;  // CircleHole only
    bool operator==(const BatchEffect&) const = default;
};

struct BatchVertex {
    float x, y;   // in view units (world units in the camera pass, pixels in overlays)
    float u, v;   // texture coordinates, origin at the bottom-left
    uint8_t r, g, b, a;
};
static_assert(sizeof(BatchVertex) == 20);

// One draw call: indices [firstIndex, firstIndex + indexCount) of the batch, counted from
// vertexBase (16-bit indices, as GL ES 2.0 and WebGL 1 guarantee).
struct DrawCommand {
    TexturePtr texture;  // never null: untextured drawing uses the batch's white texture
    BatchEffect effect;
    Rect view;
    Rect uvBounds;  // the texture-space extent of the command's geometry (the CircleHole centre)
    uint32_t vertexBase = 0;
    uint32_t vertexCount = 0;  // vertices [vertexBase, vertexBase + vertexCount) are the command's
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class SpriteBatch {
public:
    SpriteBatch();

    // Forgets everything recorded; keeps the view, the effect and the memory.
    void clear();

    // The rectangle of the plane that fills the whole viewport.
    void setView(Rect view) { view_ = view; }
    Rect view() const { return view_; }
    // Applies to everything drawn after it, until changed back.
    void setEffect(BatchEffect effect) { effect_ = effect; }
    BatchEffect effect() const { return effect_; }

    // A quad with corners counter-clockwise from the bottom-left (as the texture's uv rect runs);
    // a null texture draws plain colour.
    void drawQuad(const TexturePtr& texture, const Vec2 (&corners)[4], Rect uv, Color color);
    void drawTexture(const TexturePtr& texture, Rect rect, Rect uv, Color color);
    void drawRect(Rect rect, Color color);
    // The sprite's picture stretched over `rect`.
    void drawSprite(const Sprite& sprite, Rect rect, Color color);
    // Indexed triangles; indices point into `vertices`. Fewer than 65,536 vertices per call;
    // out-of-range indices drop the whole call with an error line.
    void drawTriangles(const TexturePtr& texture, std::span<const BatchVertex> vertices,
                       std::span<const uint16_t> indices);

    // Fast path for callers that write vertices themselves: room for `vertexCount` vertices and
    // `indexCount` indices under the current state. The returned base is the index of the first
    // reserved vertex within its command; indices written are relative to the command.
    struct Reservation {
        BatchVertex* vertices;
        uint16_t* indices;
        uint16_t base;
    };
    Reservation reserve(const TexturePtr& texture, uint32_t vertexCount, uint32_t indexCount);

    const std::vector<BatchVertex>& vertices() const { return vertices_; }
    const std::vector<uint16_t>& indices() const { return indices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    // Draw calls recorded so far (empty commands are never recorded).
    int drawCallCount() const { return static_cast<int>(commands_.size()); }
    const TexturePtr& whiteTexture() const { return white_; }
    // Whether the command must be drawn blended: false only where blending could not change a
    // pixel (an opaque texture, the plain program, every vertex's alpha 255), so the device may
    // just write its colours.
    bool needsBlending(const DrawCommand& command) const;
    // Whether the first thing drawn is an opaque, unblended upright rectangle over the whole view
    // (the table under the match): it writes every pixel, so clearing the screen first is wasted.
    bool opensWithFullCover() const;
    // Whether every triangle of the command shows its texture enlarged, each texel at least 1/0.7
    // pixels across in every direction, drawn into a viewport of `pixelWidth` x `pixelHeight`.
    // GL samples such geometry with the magnifying filter alone, so mipmaps cannot change a pixel
    // of it, and the device may spare the rasteriser choosing and blending mipmap levels.
    bool magnifiedEverywhere(const DrawCommand& command, int pixelWidth, int pixelHeight) const;
    // The pixels the recorded triangles cover in a viewport of `pixelWidth` x `pixelHeight`,
    // each clipped to the viewport and counted once per triangle that covers it: what a
    // rasteriser shades, whatever the GPU (up to its edge rules, a fraction of a pixel a triangle).
    // Over the viewport's pixels, that is the frame's overdraw.
    double shadedPixels(int pixelWidth, int pixelHeight) const;

    static uint8_t toByte(float v);

private:
    DrawCommand& commandFor(const TexturePtr& texture, uint32_t vertexCount);

    std::vector<BatchVertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<DrawCommand> commands_;
    Rect view_{0, 0, 1, 1};
    BatchEffect effect_{};
    TexturePtr white_;
};

}  // namespace engine
