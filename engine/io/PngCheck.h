// What can be known of a PNG without inflating its pixels: whether its structure holds together,
// and the size its header gives. Pictures nothing reads are checked at load and decoded only when
// their pixels are first wanted (uploaded, usually), so a run that never draws never inflates them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/Image.h"

namespace engine {

// No picture of the game comes near this; a file of a few bytes can claim far more.
constexpr int kMaxPngSide = 8192;

struct PngHeader {
    int width = 0;
    int height = 0;
};

// The size from the header of a PNG whose structure holds: the signature; the header chunk first,
// well formed, with no side 0 or above kMaxPngSide; every chunk inside the file and matching its
// CRC; a palette where the colour type needs one; image data; the end chunk. Otherwise nothing,
// with the reason in `error`. A pure function of the bytes: it reads nothing else and allocates
// nothing but the error text.
std::optional<PngHeader> checkPng(const uint8_t* data, size_t size, std::string* error = nullptr);
inline std::optional<PngHeader> checkPng(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    return checkPng(bytes.data(), bytes.size(), error);
}

// A picture not decoded yet: the header's size and the PNG (the bytes themselves, moved in), with
// no pixels; a texture decodes it when its pixels are needed. Empty, with the reason in `error`,
// for bytes that fail checkPng.
Image undecodedPng(std::vector<uint8_t> bytes, std::string* error = nullptr);

}  // namespace engine
