// GL ES 2.0 programs, buffer streaming and lazy texture uploads.
#include "engine/render/GlDevice.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Texture coordinates arrive with the origin at the bottom-left; images are uploaded top row
// first, so t is flipped here once for everything.
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_view;
varying vec2 v_uv;
varying vec2 v_raw;
varying vec4 v_color;
void main() {
    v_raw = a_uv;
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);
    v_color = a_color;
    gl_Position = vec4((a_pos - u_view.xy) * u_view.zw - 1.0, 0.0, 1.0);
}
)";

const char* kDefaultFragment = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec2 v_raw;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

// The disc is measured from the centre of the drawn geometry's texture extent, in units of the
// half-diagonal: radius 1 clears the whole quad, 0 clears nothing. The edge fades over a narrow
// band just inside the radius so that radius 0 is fully covered.
const char* kCircleHoleFragment = R"(
precision mediump float;
uniform sampler2D u_tex;
uniform float u_radius;
uniform vec4 u_bounds;
varying vec2 v_uv;
varying vec2 v_raw;
varying vec4 v_color;
void main() {
    vec2 p = (v_raw - u_bounds.xy) * u_bounds.zw - 0.5;
    float d = length(p) * 1.41421356;
    float k = clamp((d - u_radius) / 0.008 + 1.0, 0.0, 1.0);
    vec4 c = texture2D(u_tex, v_uv) * v_color;
    gl_FragColor = vec4(c.rgb, c.a * k);
}
)";

unsigned compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint okay = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &okay);
    if (!okay) {
        char info[1024] = {0};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        logError(std::string("Renderer: a shader does not compile: ") + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

GlDevice::GlDevice() : token_(std::make_shared<detail::GpuContextToken>()) {
    ok_ = build(programs_[0], kDefaultFragment) && build(programs_[1], kCircleHoleFragment);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    if (glGetError() != GL_NO_ERROR) {
        logError("Renderer: GL errors while setting up");
        ok_ = false;
    }
}

GlDevice::~GlDevice() {
    for (Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    // Textures still holding names of this context read the token as gone and upload afresh in the
    // next one; their names die with the context.
    std::lock_guard<std::mutex> lock(token_->mutex);
    if (!token_->deadTextures.empty())
        glDeleteTextures(static_cast<GLsizei>(token_->deadTextures.size()), token_->deadTextures.data());
    token_->deadTextures.clear();
}

bool GlDevice::build(Program& p, const char* fragment) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glBindAttribLocation(prog, 0, "a_pos");
    glBindAttribLocation(prog, 1, "a_uv");
    glBindAttribLocation(prog, 2, "a_color");
    glLinkProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint okay = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &okay);
    if (!okay) {
        char info[1024] = {0};
        glGetProgramInfoLog(prog, sizeof info, nullptr, info);
        logError(std::string("Renderer: a shader program does not link: ") + info);
        glDeleteProgram(prog);
        return false;
    }
    p.id = prog;
    p.view = glGetUniformLocation(prog, "u_view");
    p.tex = glGetUniformLocation(prog, "u_tex");
    p.radius = glGetUniformLocation(prog, "u_radius");
    p.bounds = glGetUniformLocation(prog, "u_bounds");
    return true;
}

void GlDevice::forget(const std::vector<unsigned>& names) {
    for (unsigned name : names) {
        auto it = resident_.find(name);
        if (it == resident_.end()) continue;
        textureBytes_ -= it->second.bytes;
        resident_.erase(it);
    }
}

void GlDevice::count(unsigned name, int width, int height, bool mipmapped) {
    Resident& r = resident_[name];
    textureBytes_ -= r.bytes;
    r.width = std::max(1, width);
    r.height = std::max(1, height);
    // Level 0, and with mipmaps every level down to 1 x 1 (each side halved, rounded down).
    size_t bytes = 0;
    for (int w = r.width, h = r.height;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (!mipmapped || (w == 1 && h == 1)) break;
    }
    r.bytes = bytes;
    textureBytes_ += bytes;
}

void GlDevice::recount(unsigned name, bool mipmapped) {
    auto it = resident_.find(name);
    if (it != resident_.end()) count(name, it->second.width, it->second.height, mipmapped);
}

void GlDevice::beginFrame(int width, int height, Color background, bool clear) {
    {
        std::lock_guard<std::mutex> lock(token_->mutex);
        forget(token_->deadTextures);
        if (!token_->deadTextures.empty()) {
            glDeleteTextures(static_cast<GLsizei>(token_->deadTextures.size()), token_->deadTextures.data());
            token_->deadTextures.clear();
        }
    }
    glViewport(0, 0, width, height);
    viewportW_ = width;
    viewportH_ = height;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // mirrored sprites turn their triangles round
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (clear) {
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void GlDevice::bindTexture(Texture& t, bool enlarged) {
    Texture::GpuSlot& slot = t.gpuSlot();
    bool fresh = false;
    if (slot.handle == 0 || slot.context.lock() != token_) {
        GLuint name = 0;
        glGenTextures(1, &name);
        slot.context = token_;
        slot.handle = name;
        slot.revision = 0;
        fresh = true;
    }
    glBindTexture(GL_TEXTURE_2D, slot.handle);
    bool uploaded = false;
    const Texture::RowSpan rows = t.changedRows();
    if (slot.revision != t.revision() && !fresh && slot.revision >= t.wholeRevision() && !rows.empty() &&
        t.pixelsResident() && !t.empty()) {
        // Only rows written in place since the last upload (new glyphs on a font page): sent alone,
        // whole rows, since GL ES 2.0 cannot read a narrower block out of wider rows. The mipmaps of
        // such a texture are made again from the new level.
        Image scratch;
        const Image& img = t.pixelsForUpload(scratch);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.first, img.width, rows.end - rows.first, GL_RGBA, GL_UNSIGNED_BYTE,
                        img.pixel(0, rows.first));
        slot.revision = t.revision();
        t.markSent();
        if (slot.mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
    } else if (slot.revision != t.revision()) {
        Image scratch;
        const Image& img = t.pixelsForUpload(scratch);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (img.empty()) {
            const uint8_t clear[4] = {0, 0, 0, 0};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
            count(slot.handle, 1, 1, false);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         img.rgba.data());
            count(slot.handle, img.width, img.height, false);
        }
        slot.revision = t.revision();
        t.markSent();
        fresh = true;  // a new size may change whether Repeat is allowed
        uploaded = true;
    }
    // A new name must get its parameters at once: the default minifying filter wants mipmaps and
    // would leave the texture incomplete (drawn black).
    bool mip = t.usesMipmaps();
    if (mip && (fresh || !slot.mipmapped)) {
        glGenerateMipmap(GL_TEXTURE_2D);  // every upload needs its own
        recount(slot.handle, true);
    }
    if (uploaded)
        logDebug("Renderer: uploaded \"" + t.name() + "\" " + std::to_string(t.width()) + "x" + std::to_string(t.height()) +
                 (mip ? " with mipmaps" : "") + ", " + std::to_string(resident_[slot.handle].bytes) + " bytes; " +
                 std::to_string(textureBytes_) + " resident");
    // A one-texel texture (the white one behind plain colour) reads that texel whatever the
    // filter; nearest reading spares the rasteriser the bilinear and mipmap work on full-screen
    // shades.
    const bool oneTexel = t.width() == 1 && t.height() == 1;
    const GLint f = t.filterMode() == FilterMode::Point || oneTexel ? GL_NEAREST : GL_LINEAR;
    // Enlarged everywhere, GL would sample with the magnifying filter anyway (the same bilinear
    // read of the full-size level); saying so spares a software rasteriser working out a level
    // for every pixel.
    const GLint minFilter = mip && !enlarged && !oneTexel ? GL_LINEAR_MIPMAP_LINEAR : f;
    if (fresh || slot.filter != t.filterMode() || slot.wrap != t.wrapMode() || slot.mipmapped != mip) {
        bool repeat = t.wrapMode() == WrapMode::Repeat && isPowerOfTwo(t.width()) && isPowerOfTwo(t.height());
        GLint w = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
        slot.filter = t.filterMode();
        slot.wrap = t.wrapMode();
        slot.mipmapped = mip;
        slot.minFilter = minFilter;
    } else if (slot.minFilter != minFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        slot.minFilter = minFilter;
    }
    // The GPU has the pixels now (its mipmaps made from them): the CPU copy may go.
    if (uploaded) t.releasePixelsAfterUpload();
}

void GlDevice::release(Texture& t) {
    Texture::GpuSlot& slot = t.gpuSlot();
    if (slot.handle == 0 || slot.context.lock() != token_) return;
    GLuint name = slot.handle;
    glDeleteTextures(1, &name);
    forget({name});
    slot = Texture::GpuSlot{};
}

int GlDevice::execute(const SpriteBatch& batch) {
    if (!ok_ || batch.commands().empty()) return 0;
    const auto& verts = batch.vertices();
    const auto& inds = batch.indices();
    size_t vbytes = verts.size() * sizeof(BatchVertex), ibytes = inds.size() * sizeof(uint16_t);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // The same two buffers every frame, reallocated only to grow: every frame is finished before
    // the next begins (presented, or waited for offscreen), so rewriting them never stalls, while
    // orphaning made the driver allocate a fresh pair each frame.
    if (vbytes > vboSize_) {
        vboSize_ = vbytes + vbytes / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboSize_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), verts.data());
    if (ibytes > iboSize_) {
        iboSize_ = ibytes + ibytes / 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboSize_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), inds.data());
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glActiveTexture(GL_TEXTURE0);

    int calls = 0;
    const Program* current = nullptr;
    bool blending = true;  // as beginFrame leaves it
    for (const DrawCommand& cmd : batch.commands()) {
        if (cmd.indexCount == 0) continue;
        // Opaque draws (the table, plain panels) just write their colours: the same pixels, without
        // the read of every covered pixel that blending costs a software rasteriser.
        if (bool blend = batch.needsBlending(cmd); blend != blending) {
            if (blend)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            blending = blend;
        }
        const Program& p = programs_[cmd.effect.shader == ShaderKind::CircleHole ? 1 : 0];
        if (&p != current) {
            glUseProgram(p.id);
            glUniform1i(p.tex, 0);
            current = &p;
        }
        float w = cmd.view.width != 0 ? cmd.view.width : 1.f, h = cmd.view.height != 0 ? cmd.view.height : 1.f;
        glUniform4f(p.view, cmd.view.x, cmd.view.y, 2.f / w, 2.f / h);
        if (cmd.effect.shader == ShaderKind::CircleHole) {
            glUniform1f(p.radius, cmd.effect.radius);
            float bw = cmd.uvBounds.width > 1e-6f ? cmd.uvBounds.width : 1.f;
            float bh = cmd.uvBounds.height > 1e-6f ? cmd.uvBounds.height : 1.f;
            glUniform4f(p.bounds, cmd.uvBounds.x, cmd.uvBounds.y, 1.f / bw, 1.f / bh);
        }
        Texture& texture = *cmd.texture;
        bindTexture(texture, texture.usesMipmaps() && batch.magnifiedEverywhere(cmd, viewportW_, viewportH_));
        const char* base = reinterpret_cast<const char*>(static_cast<uintptr_t>(cmd.vertexBase) * sizeof(BatchVertex));
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), base + offsetof(BatchVertex, x));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), base + offsetof(BatchVertex, u));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), base + offsetof(BatchVertex, r));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint16_t)));
        ++calls;
    }
    return calls;
}

Image GlDevice::readPixels(int width, int height) const {
    Image img;
    if (width <= 0 || height <= 0) return img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL's first row is the bottom one: turned over in place, a row at a time, so the read-back
    // costs one frame of memory.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(img.rgba.begin() + static_cast<ptrdiff_t>(row * top),
                         img.rgba.begin() + static_cast<ptrdiff_t>(row * (top + 1)),
                         img.rgba.begin() + static_cast<ptrdiff_t>(row * bottom));
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace engine
