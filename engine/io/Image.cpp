// PNG decoding (with the checks stb leaves out) and PNG writing.
#include "engine/io/Image.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace engine {

namespace {
constexpr int kMaxImageSide = 8192;
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Whether every chunk of a PNG lies inside the data. stb trusts a chunk's stated length and
// reserves memory for it before reading it, so a file of a few dozen bytes could make it ask for
// gigabytes.
bool pngChunksFit(const uint8_t* data, size_t size) {
    for (size_t pos = 8; pos < size;) {
        if (size - pos < 12) return false;  // a chunk without room for its length, type and check
        const size_t length = (size_t{data[pos]} << 24) | (size_t{data[pos + 1]} << 16) | (size_t{data[pos + 2]} << 8) |
                              size_t{data[pos + 3]};
        if (length > size - pos - 12) return false;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
        pos += 12 + length;
    }
    return true;  // no end chunk: stb says what is missing
}
}  // namespace

Image Image::decode(const uint8_t* data, size_t size, std::string* error) {
    Image img;
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        if (error) *error = "no image data";
        return img;
    }
    // Only PNG, the format of every picture the game has (whatever its file is named). stb reads
    // more, and its other readers trust their files: TGA has no signature, so any bytes passed for
    // one, a few dozen of them for millions of pixels that took seconds to fill; a JPEG's Huffman
    // table of more than 256 codes is written past its array.
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0) {
        if (error) *error = "not a PNG picture";
        return img;
    }
    if (!pngChunksFit(data, size)) {
        if (error) *error = "damaged PNG: a chunk runs past the end of the file";
        return img;
    }
    int w = 0, h = 0, n = 0;
    // The header's size is checked before anything is decoded: a file of a few bytes can claim a
    // picture of gigabytes, and no texture of the game comes near this bound.
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n) &&
        (w > kMaxImageSide || h > kMaxImageSide)) {
        if (error)
            *error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
                     std::to_string(kMaxImageSide) + " on a side";
        return img;
    }
    unsigned char* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) {
        if (error) *error = std::string("cannot decode image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return img;
    }
    img.width = w;
    img.height = h;
    img.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    img.png = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    return img;
}

Image Image::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return {};
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes, error);
}

namespace {
void appendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    auto* p = static_cast<uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
}  // namespace

std::vector<uint8_t> Image::encodePng() const {
    std::vector<uint8_t> out;
    if (empty()) return out;
    stbi_write_png_to_func(appendBytes, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

bool Image::savePng(const std::string& path) const {
    std::vector<uint8_t> png = encodePng();
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace engine
