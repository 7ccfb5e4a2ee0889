// The GL ES 2.0 back end: shaders, buffers and texture uploads, replaying a SpriteBatch. Only what
// WebGL 1 also has: no vertex array objects, 16-bit indices, GLSL ES 1.00 with mediump floats.
// Every call needs the context it was made in to be current.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/io/Image.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"

namespace engine {

class GlDevice {
public:
    // Compiles the programs in the current context; ok() is false (with the log line) on failure.
    GlDevice();
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    bool ok() const { return ok_; }
    // Viewport, clear colour, fixed state; deletes the GL names of textures that died. `clear`
    // false leaves the old pixels for a frame that covers them all.
    void beginFrame(int width, int height, Color background, bool clear = true);
    // Returns the number of draw calls issued.
    int execute(const SpriteBatch& batch);
    // Uploads the texture now (if it is not already there) instead of at its first draw.
    void upload(Texture& texture) { bindTexture(texture, false); }
    // Lets the GPU copy go now (a texture that will not be drawn for a long while, if ever); the
    // texture uploads again should it be drawn.
    void release(Texture& texture);
    // The framebuffer's pixels, rows from the TOP (as Image stores them), alpha forced opaque.
    Image readPixels(int width, int height) const;
    // Bytes of texture the GL holds for this device now: every live texture's levels as uploaded
    // (RGBA, 4 bytes a texel; a mipmapped one with all its levels), the same count on any GPU.
    size_t textureBytes() const { return textureBytes_; }

private:
    struct Program {
        unsigned id = 0;
        int view = -1, tex = -1, radius = -1, bounds = -1;
    };
    bool build(Program& p, const char* fragment);
    // `enlarged`: the draw shows every texel larger than a pixel, so its mipmaps go unused.
    void bindTexture(Texture& t, bool enlarged);

    std::shared_ptr<detail::GpuContextToken> token_;
    Program programs_[2];
    unsigned vbo_ = 0, ibo_ = 0;
    size_t vboSize_ = 0, iboSize_ = 0;
    int viewportW_ = 0, viewportH_ = 0;
    bool ok_ = false;
    // Per GL texture name, the bytes counted in textureBytes_.
    struct Resident {
        size_t bytes = 0;
        int width = 1, height = 1;
    };
    std::unordered_map<unsigned, Resident> resident_;
    size_t textureBytes_ = 0;
    void forget(const std::vector<unsigned>& names);
    void count(unsigned name, int width, int height, bool mipmapped);
    void recount(unsigned name, bool mipmapped);
};

}  // namespace engine
