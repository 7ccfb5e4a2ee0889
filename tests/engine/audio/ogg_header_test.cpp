// OGG streams whose comment header lies about its lengths are refused before the Vorbis decoder
// reads them (it trusted them and wrote out of bounds); the real stream beside them still decodes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A one-second mono stream made by the system's Vorbis encoder, kept as a fuzzing seed.
std::vector<uint8_t> realStream() { return readFile(SUITSTORM_SOURCE_DIR "/fuzz/corpus/ogg/mono"); }

// Offset of the comment header's vendor length (just after "\x03vorbis").
size_t vendorLengthAt(const std::vector<uint8_t>& s) {
    static const uint8_t tag[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    for (size_t i = 0; i + sizeof tag <= s.size(); ++i)
        if (std::memcmp(s.data() + i, tag, sizeof tag) == 0) return i + sizeof tag;
    return 0;
}

void putU32(std::vector<uint8_t>& s, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

uint32_t getU32(const std::vector<uint8_t>& s, size_t at) {
    return s[at] | (s[at + 1] << 8) | (s[at + 2] << 16) | (static_cast<uint32_t>(s[at + 3]) << 24);
}

}  // namespace

TEST(OggHeader, LyingCommentLengthsAreRefusedAndTheRealStreamDecodes) {
    std::vector<uint8_t> real = realStream();
    ASSERT_FALSE(real.empty());
    std::string error;
    auto clip = AudioClip::decode(real, "real", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GT(clip->samples(), 1000u);

    const size_t vendorAt = vendorLengthAt(real);
    ASSERT_GT(vendorAt, 0u);
    const size_t countAt = vendorAt + 4 + getU32(real, vendorAt);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"a vendor string longer than the packet", vendorAt, 0xFFFFFFFFu},
        {"a comment count whose list size wraps to a few bytes", countAt, 0x20000001u},
        {"a comment count near 2^31", countAt, 0x7FFFFFFFu},
        {"more comments than the packet has bytes", countAt, 4096u},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = real;
        putU32(bad, c.at, c.value);
        std::string why;
        EXPECT_EQ(AudioClip::decode(bad, "bad", &why), nullptr) << c.what;
        EXPECT_NE(why.find("comment header"), std::string::npos) << c.what << ": " << why;
    }
}
