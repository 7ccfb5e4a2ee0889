// Textures: CPU pixels, guarded reads, and handing GL names back to their context on destruction.
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
bool allOpaque(const Image& image) {
    if (image.empty() || image.rgba.empty()) return false;  // no pixels yet: worked out when decoded
    const size_t bytes = static_cast<size_t>(image.width) * image.height * 4;
    for (size_t i = 3; i < bytes; i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}
}  // namespace

// A size with PNG bytes but no pixels is kept as it is, to be decoded later. Other images with too
// few bytes are replaced by an empty one, so whenever a sized texture has pixels, there are at
// least width * height * 4 bytes to index.
Texture::Texture(Image image, bool readable) : image_(std::move(image)), readable_(readable) {
    const bool undecoded = !image_.empty() && image_.rgba.empty() && image_.png;
    if (!undecoded &&
        (image_.empty() || image_.rgba.size() < static_cast<size_t>(image_.width) * image_.height * 4)) {
        if (!image_.empty()) logError("Texture: pixel data shorter than its size; using an empty texture");
        image_ = Image{};
    }
    opaque_ = allOpaque(image_);
    if (undecoded && readable_) setReadable(true);  // whatever may read it has its pixels at hand
}

Texture::~Texture() {
    if (gpu_.handle == 0) return;
    // When the context is gone, its GL names went with it and there is nothing to hand back.
    // Otherwise the name is only queued, under the lock, because the last owner may let go on a
    // thread where the context is not current.
    if (auto ctx = gpu_.context.lock()) {
        std::lock_guard<std::mutex> lock(ctx->mutex);
        ctx->deadTextures.push_back(gpu_.handle);
    }
}

TexturePtr Texture::create(Image image, bool readable) {
    return std::make_shared<Texture>(std::move(image), readable);
}

TexturePtr Texture::fromRgba(int width, int height, const uint8_t* rgba, bool readable) {
    Image img;
    if (width <= 0 || height <= 0) {
        logError("Texture: size " + std::to_string(width) + "x" + std::to_string(height) + " is not valid");
        return create(std::move(img), readable);
    }
    img.width = width;
    img.height = height;
    size_t bytes = static_cast<size_t>(width) * height * 4;
    if (rgba) {
        img.rgba.assign(rgba, rgba + bytes);
    } else {
        logError("Texture: no pixel data; using a transparent texture");
        img.rgba.assign(bytes, 0);
    }
    return create(std::move(img), readable);
}

TexturePtr Texture::solid(int width, int height, Color color) {
    Image img;
    img.width = width > 0 ? width : 1;
    img.height = height > 0 ? height : 1;
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); };
    uint8_t px[4] = {to8(color.r), to8(color.g), to8(color.b), to8(color.a)};
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        for (int k = 0; k < 4; ++k) img.rgba[i + k] = px[k];
    return create(std::move(img), true);
}

bool Texture::usesMipmaps() const {
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64, so a side of 96
    // rules mipmaps out.
    auto pot = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    return mipmaps_ && filter_ == FilterMode::Bilinear && pot(image_.width) && pot(image_.height);
}

Color Texture::getPixel(int x, int y) const {
    if (!readable_) {
        logError("Texture: \"" + name_ + "\" is not readable");
        return Color::clear();
    }
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) {
        logError("Texture: pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside \"" + name_ +
                 "\"");
        return Color::clear();
    }
    // Rows are stored from the top while y counts from the bottom: in a texture 4 pixels high, y =
    // 0 reads row 3.
    const uint8_t* p = image_.pixel(x, image_.height - 1 - y);
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

const Image* Texture::image() const {
    if (!readable_) {
        logError("Texture: \"" + name_ + "\" is not readable");
        return nullptr;
    }
    return &image_;
}

void Texture::setPixels(Image image) {
    // Unlike in the constructor, an image with its PNG but no pixels counts as too short here and
    // is refused.
    if (!image.empty() && image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        logError("Texture: new pixel data shorter than its size; keeping the old pixels");
        return;
    }
    image_ = std::move(image);
    opaque_ = allOpaque(image_);
    // Raising both revisions together marks older GPU copies as needing the whole picture, which
    // makes the recorded row span obsolete.
    wholeRevision_ = ++revision_;
    changed_ = {};
}

bool Texture::updateRegion(int x, int y, int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0) return true;
    // Comparing with width - w instead of adding x + w avoids integer overflow. A block wider than
    // the texture makes the right side negative, so it is refused at any x.
    if (!rgba || x < 0 || y < 0 || x > image_.width - w || y > image_.height - h) {
        logError("Texture: a " + std::to_string(w) + "x" + std::to_string(h) + " block at (" + std::to_string(x) + ", " +
                 std::to_string(y) + ") does not fit \"" + name_ + "\"");
        return false;
    }
    if (!pixelsResident()) {
        logError("Texture: \"" + name_ + "\" has let its pixels go; it cannot be written in place");
        return false;
    }
    const size_t row = static_cast<size_t>(w) * 4;
    bool opaque = opaque_;
    for (int r = 0; r < h; ++r) {
        const uint8_t* from = rgba + row * static_cast<size_t>(r);
        std::copy(from, from + row, image_.pixel(x, y + r));
        // This can only turn the flag off. Overwriting the last translucent pixel does not turn it
        // back on, and the texture merely goes on being blended.
        for (size_t i = 3; opaque && i < row; i += 4) opaque = from[i] == 255;
    }
    opaque_ = opaque;
    // One span covers all the writes: rows [2, 4) followed by [10, 12) give [2, 12), untouched
    // rows included. wholeRevision_ stays put, which is what lets a recent GPU copy take just
    // these rows.
    changed_ = changed_.empty() ? RowSpan{y, y + h} : RowSpan{std::min(changed_.first, y), std::max(changed_.end, y + h)};
    ++revision_;
    return true;
}

namespace {
// The pixels again from the PNG they were decoded from, at the size the texture has; a PNG that
// no longer decodes to that size (it cannot: the bytes are the texture's own) gives transparent
// pixels rather than a texture whose size and pixels disagree.
Image decodeAgain(const Image& shell, const std::string& name) {
    std::string error;
    Image img = shell.png ? Image::decode(*shell.png, &error) : Image{};
    // Without PNG bytes img is empty, so its size differs from a sized texture's and this branch
    // handles that case too.
    if (img.width != shell.width || img.height != shell.height) {
        logError("Texture: \"" + name + "\" cannot decode its pixels again" + (error.empty() ? "" : ": " + error));
        img = Image{};
        img.width = shell.width;
        img.height = shell.height;
        img.rgba.assign(static_cast<size_t>(shell.width) * shell.height * 4, 0);
    }
    // The PNG travels with the new pixels, so they can be let go and decoded again later.
    img.png = shell.png;
    return img;
}
}  // namespace

void Texture::setReadable(bool readable) {
    // A readable texture must have its pixels resident, since getPixel() and image() check only
    // the flag. Turning reading off frees nothing by itself; releasePixelsAfterUpload() does that.
    if (readable && !pixelsResident()) {
        image_ = decodeAgain(image_, name_);
        opaque_ = allOpaque(image_);
    }
    readable_ = readable;
}

// The result refers to either image_ or scratch, so scratch must outlive its use. Decoded pixels
// are not stored in the texture, so each call made while they are absent decodes again.
const Image& Texture::pixelsForUpload(Image& scratch) const {
    if (pixelsResident()) return image_;
    scratch = decodeAgain(image_, name_);
    opaque_ = allOpaque(scratch);  // a picture decoded only now learns it here
    return scratch;
}

void Texture::releasePixelsAfterUpload() {
    // Only the pixel buffer goes; image_ keeps the size and the PNG that decodeAgain() works from.
    if (readable_ || !image_.png || image_.rgba.empty()) return;
    std::vector<uint8_t>().swap(image_.rgba);  // clear() would keep the memory
}

}  // namespace engine
