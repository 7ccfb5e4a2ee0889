// The PNG structure check (chunks, header, CRCs) and the undecoded picture built on it.
#include "engine/io/PngCheck.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>

namespace engine {

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Each entry is the outcome of eight shift-and-xor steps on one byte value, worked out at compile
// time, so crc32 needs a single look-up per byte.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

// Marked as possibly unused because the fuzzing build leaves out its only call. The register
// starts with all bits set and is inverted at the end, as PNG's CRC requires; no bytes at all give
// 0.
[[maybe_unused]] uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG numbers have their high byte first: 00 00 01 00 is 256. Each byte is widened before the
// shift, so a top byte of 0x80 or more never lands in the sign bit of an int.
uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// `chunk` points at the length field, with the type 4 bytes on, so 8 readable bytes are needed.
bool isType(const uint8_t* chunk, const char* type) { return std::memcmp(chunk + 4, type, 4) == 0; }

// A chunk's type for a message: its four letters, or '?' for bytes that are none.
[[maybe_unused]] std::string typeName(const uint8_t* chunk) {
    std::string name(reinterpret_cast<const char*>(chunk + 4), 4);
    for (char& ch : name)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) ch = '?';
    return name;
}

// Bit depths each colour type allows (grey, -, RGB, palette, grey+alpha, -, RGBA).
bool depthFits(uint8_t colourType, uint8_t depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

std::nullopt_t fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

// Every chunk up to the end chunk lies inside the data (a decoder trusts a stated length and may
// reserve memory for it before reading it).
bool chunksFit(const uint8_t* data, size_t size) {
    for (size_t pos = 8; pos < size;) {
        if (size - pos < 12) return false;  // no room for its length, type and CRC
        const size_t length = be32(data + pos);
        // Compared by subtraction because pos + 12 + length could wrap where size_t has 32 bits.
        // With 50 bytes and pos 8, up to 30 bytes of content fit.
        if (length > size - pos - 12) return false;
        // The walk ends here, so bytes after the end chunk are not looked at.
        if (isType(data + pos, "IEND")) return true;
        pos += 12 + length;
    }
    return true;  // whether the end chunk came is the second walk's question
}

}  // namespace

std::optional<PngHeader> checkPng(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return fail(error, "no image data");
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return fail(error, "not a PNG picture");
    // Has to come before the header reads and the second walk: that walk follows the stated
    // lengths without bounds checks of its own.
    if (!chunksFit(data, size))
        return fail(error, "damaged PNG: a chunk runs past the end of the file");

    const uint8_t* ihdr = data + 8;
    // The smallest size is 33: the signature's 8, the 12 of length, type and CRC, and 13 of
    // content. It is tested first because a bare signature passes chunksFit, and reading a header
    // there would run off the data.
    if (size < 8 + 12 + 13 || !isType(ihdr, "IHDR") || be32(ihdr) != 13)
        return fail(error, "damaged PNG: it does not begin with its header chunk");
    const uint32_t w = be32(ihdr + 8), h = be32(ihdr + 12);
    const uint8_t depth = ihdr[16], colourType = ihdr[17];
    if (w == 0 || h == 0) return fail(error, "damaged PNG: a picture without pixels");
    // Compared while still unsigned; a side of 0xFFFFFFFF cast to int first would turn negative
    // and slip under the limit. At the limit, 8192 x 8192 pixels of 4 bytes take 256 MiB.
    if (w > static_cast<uint32_t>(kMaxPngSide) || h > static_cast<uint32_t>(kMaxPngSide))
        return fail(error, "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
                               std::to_string(kMaxPngSide) + " on a side");
    if (!depthFits(colourType, depth))
        return fail(error, "damaged PNG: colour type " + std::to_string(colourType) + " at " + std::to_string(depth) +
                               " bits");
    if (ihdr[18] != 0 || ihdr[19] != 0 || ihdr[20] > 1)
        return fail(error, "damaged PNG: unknown compression, filter or interlace method");

    bool palette = false, pixels = false;
    for (size_t pos = 8; pos < size;) {
        const uint8_t* chunk = data + pos;
        const size_t length = be32(chunk);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        // The CRC covers type and content but not the length. For the 13-byte header chunk, 17
        // bytes from offset 4 are summed and compared with the value at offset 21.
        if (be32(chunk + 8 + length) != crc32(chunk + 4, 4 + length))
            return fail(error, "damaged PNG: chunk " + typeName(chunk) + " does not match its CRC");
#endif
        if (isType(chunk, "IEND")) {
            if (!pixels) return fail(error, "damaged PNG: no image data");
            return PngHeader{static_cast<int>(w), static_cast<int>(h)};
        }
        if (isType(chunk, "PLTE")) palette = true;
        if (isType(chunk, "IDAT")) {
            // The flag is set only by chunks already passed, so a palette that follows the image
            // data is refused as well.
            if (colourType == 3 && !palette)
                return fail(error, "damaged PNG: a paletted picture without its palette");
            pixels = true;
        }
        pos += 12 + length;
    }
    return fail(error, "damaged PNG: the file ends before its end chunk");
}

Image undecodedPng(std::vector<uint8_t> bytes, std::string* error) {
    Image image;
    std::optional<PngHeader> header = checkPng(bytes, error);
    if (!header) return image;
    image.width = header->width;
    image.height = header->height;
    // The bytes are moved only after the check has read them. The picture then counts as not
    // empty, since empty() looks at the sides alone, yet `rgba` holds nothing and pixel() must not
    // be called.
    image.png = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return image;
}

}  // namespace engine
