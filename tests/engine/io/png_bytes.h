// PNG files built chunk by chunk for tests: damaged ones, and sound ones whose pixel data will
// not inflate.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace png_bytes {

inline uint32_t Crc(const std::vector<uint8_t>& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline void PutBE(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// The data of a header chunk.
inline std::vector<uint8_t> Ihdr(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colour = 6,
                                 uint8_t interlace = 0) {
    std::vector<uint8_t> d;
    PutBE(d, w);
    PutBE(d, h);
    d.insert(d.end(), {depth, colour, 0, 0, interlace});
    return d;
}

// The signature and the given chunks in order, every CRC right.
inline std::vector<uint8_t> Png(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const auto& [type, data] : chunks) {
        PutBE(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        PutBE(out, Crc(body));
    }
    return out;
}

// A zlib stream that inflates to nothing: too little for any picture.
inline const std::vector<uint8_t> kSomeDeflate = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};

// A w x h RGBA file that passes every structural check but whose pixel data does not inflate.
inline std::vector<uint8_t> Uninflatable(uint32_t w, uint32_t h) {
    return Png({{"IHDR", Ihdr(w, h)}, {"IDAT", {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff}}, {"IEND", {}}});
}

}  // namespace png_bytes
