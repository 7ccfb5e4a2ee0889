// The PNG structure check that stands in for decoding at load: damaged files refused with their
// reason (and refused alike by the decoder), sound ones passed with their header's size, and the
// undecoded picture that carries the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Image.h"
#include "engine/io/PngCheck.h"
#include "engine/io/png_bytes.h"

using namespace engine;

namespace {

using namespace png_bytes;

// A real 5 x 3 picture: pixels of many values, some of them see-through.
Image Picture() {
    Image img;
    img.width = 5;
    img.height = 3;
    img.rgba.resize(5 * 3 * 4);
    // The cast wraps at 256, and as 37 is odd the 60 bytes all differ: 11, 48, 85, then 122 as the
    // first alpha. A swapped channel or row would therefore show.
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = static_cast<uint8_t>(i * 37 + 11);
    return img;
}

}  // namespace

TEST(PngCheck, DamagedFilesAreRefusedWithTheirReasonAsTheDecoderRefusesThem) {
    const std::vector<uint8_t> good = Picture().encodePng();
    // The edits below index as far as byte 43, so the file has to be long enough for them.
    ASSERT_GT(good.size(), 60u);
    std::vector<uint8_t> flipped = good;
    // The signature takes 8 bytes and the header chunk 12 + 13, then the next chunk's length and
    // type take 8. Byte 41 is thus its first data byte, and 43 the third.
    flipped[8 + 12 + 13 + 8 + 2] ^= 0x40;  // inside the first chunk after the header
    std::vector<uint8_t> badHeaderCrc = good;
    // After the signature (8) and the chunk's length and type (8) come the four width bytes,
    // highest first. Byte 19 is the lowest, so the width 5 becomes 4.
    badHeaderCrc[8 + 8 + 3] ^= 0x01;  // the header's width: the size read would be wrong
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});  // after the end chunk: ignored, as decoders do

    // An end chunk is 12 bytes: length, type and CRC, with no data. Cutting 12 bytes therefore
    // ends the file on a chunk boundary, while cutting 6 leaves a partial chunk, which gives a
    // different reason. Files made by Png() carry correct CRCs, so those cases fail on their
    // structure and not on a checksum.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // empty: passes
    } cases[] = {
        {"sound", good, ""},
        {"bytes after the end chunk", trailing, ""},
        {"nothing", {}, "no image data"},
        {"signature only, cut", {good.begin(), good.begin() + 5}, "not a PNG"},
        {"another format", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, "not a PNG"},
        {"cut inside a chunk", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}, "chunk runs past"},
        {"cut inside the end chunk's header", {good.begin(), good.end() - 6}, "chunk runs past"},
        {"cut before the end chunk", {good.begin(), good.end() - 12}, "ends before its end chunk"},
        {"a data byte changed", flipped, "does not match its CRC"},
        {"the header's width changed", badHeaderCrc, "chunk IHDR does not match its CRC"},
        {"data before the header", Png({{"IDAT", kSomeDeflate}, {"IHDR", Ihdr(2, 2)}, {"IEND", {}}}),
         "does not begin with its header"},
        {"a short header", Png({{"IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8}}, {"IDAT", kSomeDeflate}, {"IEND", {}}}),
         "does not begin with its header"},
        {"no width", Png({{"IHDR", Ihdr(0, 2)}, {"IDAT", kSomeDeflate}, {"IEND", {}}}), "without pixels"},
        {"too wide", Png({{"IHDR", Ihdr(8193, 2)}, {"IDAT", kSomeDeflate}, {"IEND", {}}}),
         "image of 8193 x 2 pixels is larger than 8192 on a side"},
        {"far too tall", Png({{"IHDR", Ihdr(2, 0xFFFFFFFFu)}, {"IDAT", kSomeDeflate}, {"IEND", {}}}), "larger than 8192"},
        {"RGBA at 4 bits", Png({{"IHDR", Ihdr(2, 2, 4, 6)}, {"IDAT", kSomeDeflate}, {"IEND", {}}}),
         "colour type 6 at 4 bits"},
        {"colour type 5", Png({{"IHDR", Ihdr(2, 2, 8, 5)}, {"IDAT", kSomeDeflate}, {"IEND", {}}}), "colour type 5"},
        {"interlace 2", Png({{"IHDR", Ihdr(2, 2, 8, 6, 2)}, {"IDAT", kSomeDeflate}, {"IEND", {}}}),
         "interlace method"},
        {"no image data", Png({{"IHDR", Ihdr(2, 2)}, {"IEND", {}}}), "no image data"},
        {"palette colours without a palette", Png({{"IHDR", Ihdr(2, 2, 8, 3)}, {"IDAT", kSomeDeflate}, {"IEND", {}}}),
         "without its palette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto header = checkPng(c.bytes, &why);
        std::string decodeWhy;
        Image decoded = Image::decode(c.bytes, &decodeWhy);
        // An empty reason marks a file that must pass. Both such files come from Picture(), hence
        // the fixed size of 5 x 3.
        if (*c.reason == '\0') {
            ASSERT_TRUE(header) << why;
            EXPECT_EQ(header->width, 5);
            EXPECT_EQ(header->height, 3);
            EXPECT_EQ(decoded.width, 5) << decodeWhy;
            continue;
        }
        EXPECT_FALSE(header);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(decoded.empty());
        // This compares the whole text, so the decoder may not reword or extend what the check
        // reports.
        EXPECT_EQ(decodeWhy, why) << "the decoder gives the check's reason";
    }
    // A null pointer must be refused even though the length given is not zero.
    EXPECT_FALSE(checkPng(nullptr, 10)) << "no error text wanted, none written";

    // What only inflating finds passes the check; the decoder still refuses it.
    const std::vector<uint8_t> uninflatable = Uninflatable(4, 2);
    auto header = checkPng(uninflatable);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 4);
    std::string why;
    EXPECT_TRUE(Image::decode(uninflatable, &why).empty());
    EXPECT_NE(why.find("cannot decode image"), std::string::npos) << why;
}

TEST(PngCheck, EveryShippedPictureHoldsTogetherAndItsHeaderGivesTheDecodedSize) {
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SUITSTORM_SOURCE_DATA_DIR)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        auto bytes = readFileBytes(entry.path().string());
        // Fatal, because the next steps dereference the result.
        ASSERT_TRUE(bytes);
        std::string why;
        auto header = checkPng(*bytes, &why);
        ASSERT_TRUE(header) << why;
        // The full decode serves as the reference for the size read from the header alone.
        Image decoded = Image::decode(*bytes, &why);
        EXPECT_EQ(header->width, decoded.width);
        EXPECT_EQ(header->height, decoded.height);
        ++seen;
    }
    // Without this, a folder holding no pictures would pass, as the loop body would never check
    // anything.
    EXPECT_GT(seen, 5);
}

TEST(PngCheck, AnUndecodedPictureHasTheHeadersSizeAndTheBytesButNoPixels) {
    const std::vector<uint8_t> bytes = Picture().encodePng();
    std::string why;
    Image shell = undecodedPng(bytes, &why);
    EXPECT_EQ(shell.width, 5);
    EXPECT_EQ(shell.height, 3);
    EXPECT_TRUE(shell.rgba.empty());
    ASSERT_TRUE(shell.png);
    EXPECT_EQ(*shell.png, bytes);

    // Dropping the last 12 bytes removes exactly the end chunk, so every remaining chunk is still
    // whole.
    Image refused = undecodedPng({bytes.begin(), bytes.end() - 12}, &why);
    EXPECT_TRUE(refused.empty());
    EXPECT_FALSE(refused.png) << "nothing kept of a refused file";
    EXPECT_NE(why.find("end chunk"), std::string::npos) << why;
}
