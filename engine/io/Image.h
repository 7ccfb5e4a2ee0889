// Decoded pictures in memory: 8-bit RGBA, rows from the top. Decoding and PNG writing go through
// stb; a picture that cannot be decoded comes back empty with the reason.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, first row at the top
    // The PNG a decoded picture came from (null for pixels made in memory). A fraction of the
    // pixels' size, so a holder that lets the pixels go (a texture once the GPU has them) can
    // decode them again when it needs them back.
    // (Initialised, so `Image{w, h, pixels}` may leave it out.)
    std::shared_ptr<const std::vector<uint8_t>> png = nullptr;

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }

    // PNG from bytes (other formats are refused); empty with `error` set on failure.
    static Image decode(const uint8_t* data, size_t size, std::string* error = nullptr);
    static Image decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
        return decode(bytes.data(), bytes.size(), error);
    }
    static Image load(const std::string& path, std::string* error = nullptr);
    // Writes a PNG; false on failure.
    bool savePng(const std::string& path) const;
    std::vector<uint8_t> encodePng() const;
};

}  // namespace engine
