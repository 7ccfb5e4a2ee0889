// OGG streams whose comment or setup header lies about its lengths or counts are refused before the
// Vorbis decoder reads them (it trusted them: it wrote out of bounds, or read a codebook far past the
// end of its packet); the real stream beside them still decodes.
#include <gtest/gtest.h>

#include <algorithm>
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

// Offset just after a header's tag ("\x03vorbis" for the comments, "\x05vorbis" for the set-up).
size_t headerBodyAt(const std::vector<uint8_t>& s, uint8_t type) {
    const uint8_t tag[] = {type, 'v', 'o', 'r', 'b', 'i', 's'};
    for (size_t i = 0; i + sizeof tag <= s.size(); ++i)
        if (std::memcmp(s.data() + i, tag, sizeof tag) == 0) return i + sizeof tag;
    return 0;
}
size_t vendorLengthAt(const std::vector<uint8_t>& s) { return headerBodyAt(s, 3); }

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

TEST(OggHeader, CodebooksClaimingMoreThanTheSetupHeaderHoldsAreRefused) {
    const std::vector<uint8_t> real = realStream();
    // The set-up header starts with its codebook count, then the first book: its sync pattern,
    // dimensions (2 bytes) and entry count (3 bytes), all on whole bytes.
    const size_t setupAt = headerBodyAt(real, 5);
    ASSERT_GT(setupAt, 0u);
    const size_t syncAt = setupAt + 1, entriesAt = syncAt + 3 + 2;
    ASSERT_EQ(std::memcmp(real.data() + syncAt, "BCV", 3), 0);
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a book of 2^24 - 1 entries", entriesAt, {0xFF, 0xFF, 0xFF}},
        {"a book of 200000 entries (its lengths fit the decoder's memory, not the packet)", entriesAt, {0x40, 0x0D, 0x03}},
        {"a broken sync pattern", syncAt, {'B', 'C', 'X'}},
        {"the most codebooks, where the stream has a few", setupAt, {0xFF}},
    };
    // A mapping of 16 submaps (the decoder keeps 15): found by fuzzing, it wrote past its arrays.
    std::string submapsWhy;
    EXPECT_EQ(AudioClip::decode(readFile(SUITSTORM_SOURCE_DIR "/fuzz/corpus/ogg/regression-sixteen-submaps"), "sub", &submapsWhy),
              nullptr);
    EXPECT_NE(submapsWhy.find("more submaps than a decoder holds"), std::string::npos) << submapsWhy;
    // Packed by hand: a one-dimensional book of 2^24 - 1 entries in a single run, with a value for each.
    const std::vector<uint8_t> huge = readFile(SUITSTORM_SOURCE_DIR "/fuzz/corpus/ogg/regression-lookup-book-of-millions");
    ASSERT_FALSE(huge.empty());
    std::string hugeWhy;
    EXPECT_EQ(AudioClip::decode(huge, "huge", &hugeWhy), nullptr);
    EXPECT_NE(hugeWhy.find("setup header"), std::string::npos) << hugeWhy;
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = real;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<ptrdiff_t>(c.at));
        std::string why;
        EXPECT_EQ(AudioClip::decode(bad, "bad", &why), nullptr) << c.what;
        EXPECT_NE(why.find("setup header"), std::string::npos) << c.what << ": " << why;
    }
}

// Streams of nine channels whose residue of type 2 covers more lines than the decoder counted when
// it sized its scratch memory (twice as many, or lines it counted as none because they begin past
// half a long block): the first block's tables were written through a null pointer. The first two
// are whole streams and decode; the third is refused for its header.
TEST(OggHeader, TypeTwoResiduesGetTheScratchMemoryTheyUse) {
    for (const char* seed : {"regression-type2-residue-scratch", "regression-type2-residue-scratch-2"}) {
        const std::vector<uint8_t> stream = readFile(std::string(SUITSTORM_SOURCE_DIR "/fuzz/corpus/ogg/") + seed);
        ASSERT_FALSE(stream.empty()) << seed;
        std::string why;
        AudioClipPtr clip = AudioClip::decode(stream, seed, &why);
        ASSERT_TRUE(clip) << seed << ": " << why;
        EXPECT_EQ(clip->channels(), 2) << seed;  // folded down from nine
        EXPECT_GT(clip->samples(), 0u) << seed;
    }
    std::string why;
    EXPECT_EQ(AudioClip::decode(readFile(SUITSTORM_SOURCE_DIR "/fuzz/corpus/ogg/regression-residue-past-half-block"), "past", &why),
              nullptr);
    EXPECT_NE(why.find("bad stream header"), std::string::npos) << why;
}
