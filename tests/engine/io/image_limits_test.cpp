// Pictures whose header claims more than the file can hold are refused before stb reserves memory
// for them: a side above 8192 pixels, a chunk running past the end of the file, and bytes of no
// picture format the game uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/Image.h"

using namespace engine;

namespace {

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void putBE(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A chunk as stored: length, type, data, CRC; `claimed` overrides the stored length.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data, int64_t claimed = -1) {
    putBE(out, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBE(out, crc32(body.data(), body.size()));
}

std::vector<uint8_t> header(uint32_t w, uint32_t h, uint8_t depth) {
    std::vector<uint8_t> ihdr;
    putBE(ihdr, w);
    putBE(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, 6, 0, 0, 0});
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    chunk(out, "IHDR", ihdr);
    return out;
}

}  // namespace

TEST(ImageLimits, OversizedHeadersAndOverlongChunksAreRefusedBeforeDecoding) {
    // 16000 x 16000 at 16 bits: stb asked for 2 GB for this file of a few dozen bytes.
    std::vector<uint8_t> huge = header(16000, 16000, 16);
    chunk(huge, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk(huge, "IEND", {});
    std::string why;
    EXPECT_TRUE(Image::decode(huge, &why).empty());
    EXPECT_NE(why.find("larger than 8192"), std::string::npos) << why;

    // A chunk claiming a gigabyte that the file does not hold.
    std::vector<uint8_t> overlong = header(4, 4, 8);
    chunk(overlong, "IDAT", {1, 2, 3, 4}, 1 << 30);
    why.clear();
    EXPECT_TRUE(Image::decode(overlong, &why).empty());
    EXPECT_NE(why.find("chunk runs past"), std::string::npos) << why;

    // Bytes without the PNG signature: stb took them for a TGA (which has none) of millions of
    // pixels and spent seconds filling it.
    std::vector<uint8_t> junk = {0x89, 0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x3b, 0x0c,
                                 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a};
    why.clear();
    EXPECT_TRUE(Image::decode(junk, &why).empty());
    EXPECT_NE(why.find("not a PNG"), std::string::npos) << why;

    // A JPEG whose Huffman table holds more than 256 codes: stb wrote past the table.
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00};
    jpeg.insert(jpeg.end(), 16, 0xFF);
    why.clear();
    EXPECT_TRUE(Image::decode(jpeg, &why).empty());
    EXPECT_NE(why.find("not a PNG"), std::string::npos) << why;

    // Pictures within the bounds still decode, the largest side allowed included.
    Image small;
    small.width = 3;
    small.height = 2;
    small.rgba.assign(3 * 2 * 4, 77);
    Image back = Image::decode(small.encodePng(), &why);
    ASSERT_EQ(back.width, 3);
    EXPECT_EQ(back.rgba, small.rgba);
    Image wide;
    wide.width = 8192;
    wide.height = 1;
    wide.rgba.assign(8192 * 4, 5);
    EXPECT_EQ(Image::decode(wide.encodePng(), &why).width, 8192) << why;
}
