// The replay file: what is written reads back the same, a minute of dragging stays small, and a
// file that is cut, changed, oversized, foreign or lying about its lengths is refused with a line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/replay/ReplayFile.h"

using namespace replay;

namespace {

// A person's minute: presses, a long drag that turns and speeds up and slows down, a pause with
// the finger held still, a press on a button, a lift, a window's uneven frame lengths, then a
// pause with the finger held.
std::vector<Frame> AMinuteOfPlay() {
    std::vector<Frame> frames;
    auto add = [&](Finger f, uint32_t ticks = kSimulatedTicks) { frames.push_back({ticks, f}); };
    add({});
    add({true, false, true, false, 0, 0});
    for (int i = 0; i < 3400; ++i) {
        double a = i * 0.013, speed = 6 + 3 * std::sin(i * 0.01);
        int dx = static_cast<int>(std::lround(4 * speed * std::cos(a)));
        int dy = static_cast<int>(std::lround(4 * speed * std::sin(a)));
        if (i % 700 > 650) dx = dy = 0;  // held still a while
        add({false, false, true, false, dx, dy});
    }
    add({false, false, false, true, 0, 0});
    for (int i = 0; i < 30; ++i) add({});
    add({true, true, true, false, 0, 0});
    add({false, false, true, false, 0, 0});
    add({false, false, false, true, 0, 0});
    add({false, false, true, false, 0, 0});  // held from before the match asked
    add({false, false, true, false, 3, -2});
    add({});                                  // gone without a release
    for (int i = 0; i < 160; ++i) add({}, 160 + (i % 7));
    // Paused with the finger held, then played on.
    add({true, false, true, false, 0, 0});
    for (int i = 0; i < 90; ++i) frames.push_back({170, {false, false, true, false, 0, 0}, true});
    add({false, false, true, false, 2, 2});
    return frames;
}

Replay ASmallReplay() {
    Replay r;
    r.header.programVersion = "0.1";
    r.header.filesChecksum = 0x1234567890abcdefull;
    r.header.seed = 77;
    r.header.clockTime = 12.345678901;
    r.header.clockFrame = 741;
    r.header.clockFixedSteps = 617;
    r.header.streams = {{"ai", {1, 2}}, {"cards", {0xffffffffffffffffull, 3}}};
    r.header.difficulty = 2;
    r.header.aiCount = 2;
    r.header.zone = false;
    r.header.heroSkin = "3";
    r.header.playerName = "Zoë \"the\" quick";
    r.header.player = 1;
    r.header.screenWidth = 1080;
    r.header.screenHeight = 2340;
    r.header.recordedAt = 1767139200;
    r.frames = AMinuteOfPlay();
    r.digests.assign(r.frames.size() / kDigestFrames, 0);
    for (size_t i = 0; i < r.digests.size(); ++i) r.digests[i] = i * 0x9e3779b97f4a7c15ull;
    r.report = R"({"seed":77,"ending":"None","frames":4000})";
    return r;
}

// Seals changed bytes again, as a careless or hostile writer would, so the reader's own checks
// are what is tested, not the checksum.
std::string Reseal(std::string bytes) {
    uint64_t h = Fnv1a(std::string_view(bytes).substr(0, bytes.size() - 8));
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>(h >> (8 * i));
    return bytes;
}

TEST(ReplayFileTest, WhatIsWrittenReadsBackTheSame) {
    Replay r = ASmallReplay();
    std::string bytes = Encode(r);
    std::string error;
    auto back = Decode(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->header, r.header);
    EXPECT_EQ(back->frames, r.frames);
    EXPECT_EQ(back->digests, r.digests);
    EXPECT_EQ(back->report, r.report);
}

TEST(ReplayFileTest, AMinuteOfDraggingIsWellUnder16KB) {
    std::vector<Frame> frames = AMinuteOfPlay();
    std::string input = EncodeFrames(frames);
    EXPECT_LT(input.size(), 8u * 1024) << input.size() << " bytes for " << frames.size() << " frames";
    std::vector<Frame> back;
    std::string error;
    ASSERT_TRUE(DecodeFrames(input, static_cast<uint32_t>(frames.size()), back, error)) << error;
    EXPECT_EQ(back, frames);
}

TEST(ReplayFileTest, ACutOrChangedFileIsRefused) {
    std::string bytes = Encode(ASmallReplay());
    std::string error;
    for (size_t n = 0; n < bytes.size(); n += 1 + n / 16) {
        EXPECT_FALSE(Decode(bytes.substr(0, n), error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
    for (size_t at : {size_t{5}, size_t{40}, bytes.size() / 2, bytes.size() - 9}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        EXPECT_FALSE(Decode(changed, error)) << "byte " << at;
        EXPECT_NE(error.find("checksum"), std::string::npos) << error;
    }
}

TEST(ReplayFileTest, ForeignAndOversizedFilesAreRefusedSayingWhich) {
    std::string error;
    std::string bytes = Encode(ASmallReplay());
    std::string foreign = bytes;
    foreign[4] = 9;  // format version 9
    EXPECT_FALSE(Decode(Reseal(foreign), error));
    EXPECT_EQ(error, "replay format version 9; this program reads version 1");
    EXPECT_FALSE(Decode("PNG\x89 and more", error));
    EXPECT_EQ(error, "not a replay file");
    EXPECT_FALSE(Decode(std::string(kMaxFileBytes + 1, 'S'), error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST(ReplayFileTest, TheInputReaderTrustsNoCountOrFrame) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t frames;
        const char* says;
    };
    const std::vector<Case> cases{
        {"a drag before any press", std::string("\x24", 1), 1, "without a finger down"},
        {"a run past the frame count", std::string("\x7f", 1), 10, "runs past"},
        {"a long run of 2^63 frames", std::string("\x87\xff\xff\xff\xff\xff\xff\xff\xff\x7f", 10), 10, "bad run"},
        {"a frame count beyond any match", "", kMaxFrames + 1, "more than a match"},
        {"fewer frames than claimed", std::string("\x81\x40", 2), 5, "ends at frame 2"},
        {"a drag beyond any screen", std::string("\x81\x80\xfe\xff\xff\x0f\x00", 7), 3, "damaged drag"},
        {"a drag that adds up beyond any screen", std::string("\x81\x80\x80\x80\x50\x00\x80\x80\x80\x50\x00", 11), 5, "beyond any screen"},
        {"a frame length of ten seconds", std::string("\x85\xa0\x8d\x06\x40", 5), 1, "bad frame length"},
        {"an unknown code", std::string("\xf0", 1), 1, "unknown input code"},
    };
    for (const Case& c : cases) {
        std::vector<Frame> out;
        std::string error;
        EXPECT_FALSE(DecodeFrames(c.bytes, c.frames, out, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ReplayFileTest, AHeaderCountLargerThanTheFileIsRefused) {
    // 200 random streams claimed in a file that holds two: refused, nothing of that size is made.
    Replay r = ASmallReplay();
    std::string bytes = Encode(r);
    std::string count("\x02\x02", 2);  // stream count 2, then the first purpose's length 2 ("ai")
    size_t at = bytes.find(count);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = static_cast<char>(200);
    bytes.insert(at + 1, 1, '\x01');  // 200 as a varint is two bytes: c8 01
    bytes[at] = static_cast<char>(0xc8);
    std::string error;
    EXPECT_FALSE(Decode(Reseal(bytes), error));
    EXPECT_NE(error.find("random streams"), std::string::npos) << error;
}

}  // namespace
