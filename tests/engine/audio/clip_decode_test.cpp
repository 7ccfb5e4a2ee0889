// Clip decoding: WAV files written here byte by byte in every accepted layout, and damaged or
// foreign files that must give an error, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipRequest.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"

using namespace engine;

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Byte by byte: gcc 12 misreads a four-byte range insert here as an overflow when optimised.
void putTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// A sample of the test tone, -1..1: distinct per channel so a swapped or dropped channel shows.
double tone(size_t frame, int channel) { return 0.8 * std::sin(0.05 * static_cast<double>(frame) * (channel + 1)); }

struct Layout {
    const char* label;
    int channels;
    int bits;
    bool isFloat;
    bool extensible;
};

// Writes `frames` frames of the test tone in the given layout, with an unrelated chunk before the
// format to show that unknown chunks are skipped.
std::vector<uint8_t> makeWav(const Layout& l, int rate, size_t frames) {
    std::vector<uint8_t> pcm;
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < l.channels; ++c) {
            double v = tone(f, c);
            if (l.isFloat) {
                float x = static_cast<float>(v);
                uint32_t u;
                std::memcpy(&u, &x, 4);
                put32(pcm, u);
            } else if (l.bits == 8) {
                pcm.push_back(static_cast<uint8_t>(std::lround(v * 127) + 128));
            } else {
                int64_t s = std::llround(v * ((1ll << (l.bits - 1)) - 1));
                for (int i = 0; i < l.bits / 8; ++i) pcm.push_back(static_cast<uint8_t>((s >> (8 * i)) & 0xff));
            }
        }
    std::vector<uint8_t> fmt;
    uint16_t tag = l.extensible ? 0xFFFE : (l.isFloat ? 3 : 1);
    put16(fmt, tag);
    put16(fmt, l.channels);
    put32(fmt, rate);
    put32(fmt, rate * l.channels * l.bits / 8);
    put16(fmt, l.channels * l.bits / 8);
    put16(fmt, l.bits);
    if (l.extensible) {
        put16(fmt, 22);
        put16(fmt, l.bits);
        put32(fmt, l.channels == 2 ? 3 : 4);
        put16(fmt, l.isFloat ? 3 : 1);  // first bytes of the sub-format GUID
        const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    std::vector<uint8_t> b;
    putTag(b, "RIFF");
    put32(b, 0);  // left wrong on purpose: the reader must not rely on it
    putTag(b, "WAVE");
    putTag(b, "LIST");
    put32(b, 3);  // odd size: a pad byte follows
    b.insert(b.end(), {'a', 'b', 'c', 0});
    putTag(b, "fmt ");
    put32(b, static_cast<uint32_t>(fmt.size()));
    b.insert(b.end(), fmt.begin(), fmt.end());
    putTag(b, "data");
    put32(b, static_cast<uint32_t>(pcm.size()));
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

}  // namespace

TEST(ClipDecode, WavLayoutsDecodeToTheSameTone) {
    const Layout layouts[] = {
        {"mono 8-bit", 1, 8, false, false},        {"mono 16-bit", 1, 16, false, false},
        {"stereo 16-bit", 2, 16, false, false},    {"stereo 24-bit", 2, 24, false, false},
        {"mono 32-bit", 1, 32, false, false},      {"stereo float", 2, 32, true, false},
        {"extensible float", 2, 32, true, true},   {"extensible 16-bit", 1, 16, false, true},
    };
    const int rate = 22050;
    const size_t frames = 11025;  // half a second
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.label);
        std::string error;
        AudioClipPtr clip = AudioClip::decode(makeWav(l, rate, frames), "Audio/tone", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name(), "Audio/tone");
        EXPECT_EQ(clip->channels(), l.channels);
        EXPECT_EQ(clip->frequency(), rate);
        EXPECT_EQ(clip->samples(), frames);
        EXPECT_FLOAT_EQ(clip->length(), 0.5f);
        // 8-bit keeps 1/128 of full scale; the rest are exact to a step of 16-bit.
        double tolerance = l.bits == 8 ? 1.0 / 90 : 1.0 / 16000;
        double worst = 0;
        for (size_t f = 0; f < frames; ++f)
            for (int c = 0; c < l.channels; ++c)
                worst = std::max(worst, std::abs(clip->data()[f * l.channels + c] / 32768.0 - tone(f, c)));
        EXPECT_LT(worst, tolerance);
    }
}

TEST(ClipDecode, EncodedWavReadsBackExactly) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 2000; ++i) samples.push_back(static_cast<int16_t>((i * 7919) % 65536 - 32768));
    AudioClip clip("beep", 2, 48000, samples);
    AudioClipPtr back = AudioClip::decode(clip.encodeWav(), "beep");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->frequency(), 48000);
    EXPECT_EQ(back->data(), samples);
}

TEST(ClipDecode, DamagedOrForeignFilesGiveAnErrorNotAClip) {
    std::vector<uint8_t> good = makeWav({"", 1, 16, false, false}, 8000, 800);
    auto truncated = good;
    truncated.resize(good.size() - 100);  // the data chunk now runs past the end
    auto threeChannels = good;
    threeChannels[12 + 12 + 8 + 2] = 3;  // fmt chunk channel count (after RIFF header and LIST chunk)
    auto zeroRate = good;
    std::memset(&zeroRate[12 + 12 + 8 + 4], 0, 4);
    auto noData = std::vector<uint8_t>(good.begin(), good.begin() + 12 + 12 + 8 + 16);
    auto hugeChunk = good;
    std::memset(&hugeChunk[16], 0xff, 4);  // the LIST chunk claims 4 GiB
    std::vector<uint8_t> oggHeaderOnly = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
    std::vector<uint8_t> oggGarbage = {'O', 'g', 'g', 'S'};
    for (int i = 0; i < 4000; ++i) oggGarbage.push_back(static_cast<uint8_t>((i * 131 + 7) & 0xff));
    // A plausible first page with a vorbis identification packet that stops short.
    std::vector<uint8_t> oggCut = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 1, 30, 1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0};
    std::vector<uint8_t> text(std::begin("<xml>not sound</xml>"), std::end("<xml>not sound</xml>"));

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"RIFF only", {'R', 'I', 'F', 'F'}},
        {"truncated data", truncated},
        {"three channels", threeChannels},
        {"zero sample rate", zeroRate},
        {"no data chunk", noData},
        {"chunk larger than file", hugeChunk},
        {"ogg page header only", oggHeaderOnly},
        {"ogg garbage", oggGarbage},
        {"ogg cut in the header", oggCut},
        {"text", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_FALSE(AudioClip::decode(c.bytes, "Audio/bad", &error));
        EXPECT_NE(error.find("Audio/bad"), std::string::npos) << error;
    }
    // Without an error text to fill, the reason is logged.
    LogCapture log;
    EXPECT_FALSE(AudioClip::decode(truncated, "Audio/cut"));
    EXPECT_TRUE(log.contains("Audio/cut"));
}

TEST(ClipRequest, ClipsAreDecodedOnTheRequestWorker) {
    std::string dir = ::testing::TempDir();
    std::string good = dir + "/clip-request-good.wav", bad = dir + "/clip-request-bad.wav";
    {
        auto wav = makeWav({"", 2, 16, false, false}, 11025, 1102);
        std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        std::ofstream(bad, std::ios::binary) << "RIFF....WAVEjunk";
    }
    World world;
    auto& requests = world.service<Requests>();
    RequestPtr ok = requestAudioClip(requests, fileUrl(good));
    RequestPtr broken = requestAudioClip(requests, fileUrl(bad));
    RequestPtr plain = requests.get(fileUrl(good));
    world.step(1.f / 60);
    ASSERT_TRUE(ok->succeeded()) << ok->error();
    AudioClipPtr clip = clipOf(*ok);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_NEAR(clip->length(), 0.1f, 1e-3);
    EXPECT_EQ(clip->name(), fileUrl(good));
    EXPECT_TRUE(broken->done());
    EXPECT_NE(broken->error().find("cannot decode"), std::string::npos) << broken->error();
    EXPECT_FALSE(clipOf(*broken));
    EXPECT_FALSE(clipOf(*plain));  // a request without the clip decoder has no clip
    std::remove(good.c_str());
    std::remove(bad.c_str());
}
