// PNG decoding (with the checks stb leaves out) and PNG writing.
#include "engine/io/Image.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/io/PngCheck.h"

namespace engine {

Image Image::decode(const uint8_t* data, size_t size, std::string* error) {
    Image img;
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        if (error) *error = "no image data";
        return img;
    }
    // Only PNG, the format of every picture the game has (whatever its file is named). stb reads
    // more, and its other readers trust their files: TGA has no signature, so any bytes passed for
    // one, a few dozen of them for millions of pixels that took seconds to fill; a JPEG's Huffman
    // table of more than 256 codes is written past its array. The PNG's structure and header
    // size are checked before anything is decoded: stb reserves memory for a chunk's stated length
    // before reading it, and a file of a few bytes can claim a picture of gigabytes.
    if (!checkPng(data, size, error)) return img;
    int w = 0, h = 0, n = 0;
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
