// Pictures the renderer draws from. A texture keeps its pixels in memory and is sent to the GPU the
// first time it is drawn, so textures can be made (and read) in headless runs that have no GL
// context at all, and on request worker threads. Once uploaded, a texture nobody reads lets its
// CPU copy go when it can decode it again from the PNG it came from (a new context, a change to
// readable): the GPU holds the pixels, and two copies of every sheet would double the memory.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/io/Image.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
// Repeat needs power-of-two sizes under GL ES 2.0 and WebGL 1; other sizes fall back to Clamp.
enum class WrapMode { Clamp, Repeat };

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

namespace detail {
// One live GL context, as textures see it. A texture remembers the context it was uploaded to; when
// that context is gone (or another one draws it) it uploads again. GL names of textures that die
// are handed back here and deleted by the device on the main thread, where the context is current.
struct GpuContextToken {
    std::mutex mutex;
    std::vector<unsigned> deadTextures;
};
}  // namespace detail

class Texture {
public:
    // `image` rows run from the top, as decoded. A texture that is not readable still draws; only
    // CPU reads through getPixel()/image() are refused. Its pixels are let go after the upload
    // only when `image` carries its PNG; without one they are kept so that a new GL context can
    // upload them again. An `image` with its PNG but no pixels yet (its size from the header) is
    // decoded when its pixels are first needed: at once if readable, else at the first upload.
    explicit Texture(Image image, bool readable = true);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static TexturePtr create(Image image, bool readable = true);
    // Raw 8-bit RGBA, width * height * 4 bytes, first row at the top. Too few bytes is logged and
    // gives a transparent texture of that size.
    static TexturePtr fromRgba(int width, int height, const uint8_t* rgba, bool readable = true);
    // A width x height texture of one colour (the renderer's white texture is one).
    static TexturePtr solid(int width, int height, Color color);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    Vec2 size() const { return {static_cast<float>(image_.width), static_cast<float>(image_.height)}; }
    bool empty() const { return image_.empty(); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool readable() const { return readable_; }
    // Making a texture readable brings back pixels that were let go (decoded again).
    void setReadable(bool readable);
    // Every pixel fully opaque (alpha 255), worked out whenever the pixels are set or decoded
    // (false until a picture decoded late has them): drawn with an opaque colour, such a texture
    // gives the same picture without blending, which costs a software rasteriser a read of every
    // covered pixel.
    bool opaque() const { return opaque_; }
    // Whether the CPU copy of the pixels is in memory (false once let go after an upload, and
    // before a picture decoded late is first uploaded).
    bool pixelsResident() const { return image_.empty() || !image_.rgba.empty(); }
    // The pixel at (x, y) with the origin at the BOTTOM-left, as sprite rectangles count. Refused
    // with an error line (and transparent black) when the texture is not readable or out of range.
    Color getPixel(int x, int y) const;
    // The pixels (rows from the top); nullptr with an error line when not readable.
    const Image* image() const;
    // Replaces the pixels (size may change); the GPU copy is refreshed at the next draw.
    void setPixels(Image image);
    // Writes a w x h block of RGBA pixels (rows from the top, `rgba` w * h * 4 bytes) at (x, y)
    // from the top-left, into the pixels in place: the GPU copy then takes only the rows that
    // changed since it was last sent, not the whole picture. A block that does not lie inside the
    // texture, or a texture whose pixels were let go, is refused with an error line.
    bool updateRegion(int x, int y, int w, int h, const uint8_t* rgba);
    // The rows [first, end) written by updateRegion since the GPU copy was last sent, and the
    // revision of the last whole change (setPixels, decoding again): a GPU copy at that revision
    // or later may take just those rows.
    struct RowSpan {
        int first = 0, end = 0;
        bool empty() const { return end <= first; }
    };
    RowSpan changedRows() const { return changed_; }
    uint64_t wholeRevision() const { return wholeRevision_; }
    // Called by the GL device once the GPU copy has every change.
    void markSent() const { changed_ = {}; }

    FilterMode filterMode() const { return filter_; }
    void setFilterMode(FilterMode f) { filter_ = f; }
    WrapMode wrapMode() const { return wrap_; }
    void setWrapMode(WrapMode w) { wrap_ = w; }
    // Bilinear textures drawn smaller than their pixels alias; with mipmaps on (the default) the GPU
    // copy gets them, where GL ES 2.0 allows: both sides powers of two. Other sizes draw plain
    // bilinear.
    bool mipmaps() const { return mipmaps_; }
    void setMipmaps(bool on) { mipmaps_ = on; }
    // Whether the GPU copy is mipmapped: on, bilinear, and both sides powers of two.
    bool usesMipmaps() const;

    // Rises with every setPixels(); the GPU copy is stale while it differs from the uploaded one.
    uint64_t revision() const { return revision_; }

    // GPU state, owned by the GL device. Mutable: drawing a const texture uploads it.
    struct GpuSlot {
        std::weak_ptr<detail::GpuContextToken> context;
        unsigned handle = 0;
        uint64_t revision = 0;
        FilterMode filter = FilterMode::Bilinear;
        WrapMode wrap = WrapMode::Clamp;
        bool mipmapped = false;
        int minFilter = 0;  // the GL minifying filter set last (mipmapped textures drawn enlarged skip the levels)
    };
    GpuSlot& gpuSlot() const { return gpu_; }
    // The pixels to upload: the texture's own, or (let go) decoded again into `scratch`.
    const Image& pixelsForUpload(Image& scratch) const;
    // Called by the GL device after a successful upload: a texture that is not readable and can
    // decode its pixels again lets its CPU copy go. Main thread only.
    void releasePixelsAfterUpload();

private:
    Image image_;
    std::string name_;
    bool readable_ = true;
    mutable bool opaque_ = false;  // mutable: set when an upload decodes the pixels
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Clamp;
    bool mipmaps_ = true;
    uint64_t revision_ = 1;
    uint64_t wholeRevision_ = 1;
    mutable RowSpan changed_;
    mutable GpuSlot gpu_;
};

}  // namespace engine
