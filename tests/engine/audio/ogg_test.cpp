// OGG Vorbis decoding against real streams, encoded here with the system's Vorbis encoder when
// its run-time libraries are installed (they are not a dependency of the game).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {

// The two public record layouts of the Ogg library, unchanged since its first release; every other
// encoder state is handed over as an opaque block of memory.
struct OggPage {
    unsigned char* header;
    long headerLen;
    unsigned char* body;
    long bodyLen;
};
// encode() passes both records to the library by address and the library fills them in, so field
// order and widths must match its own; nothing checks this at build time.
struct OggPacket {
    unsigned char* packet;
    long bytes;
    long bos;
    long eos;
    int64_t granulepos;
    int64_t packetno;
};
// The library's init functions write whole structures into such a block, so it must be at least as
// large and as strictly aligned as the largest of them. Only its address is ever used here.
struct alignas(16) Opaque {
    unsigned char bytes[64 * 1024];
};

// Loads the encoder at run time, so the test program builds without its headers and can skip the
// test where the libraries are absent.
class VorbisEncoder {
public:
    VorbisEncoder() {
        ogg_ = dlopen("libogg.so.0", RTLD_NOW);
        vorbis_ = dlopen("libvorbis.so.0", RTLD_NOW);
        enc_ = dlopen("libvorbisenc.so.2", RTLD_NOW);
        ok_ = ogg_ && vorbis_ && enc_;
    }
    ~VorbisEncoder() {
        // Closed in the reverse of the loading order; a handle that failed to load is null and is
        // skipped.
        for (void* h : {enc_, vorbis_, ogg_})
            if (h) dlclose(h);
    }
    bool available() const { return ok_; }

    // `frames` frames of a tone per channel, at `rate`.
    std::vector<uint8_t> encode(int channels, int rate, size_t frames) {
        // These pointer types are written out by hand and must match the C signatures, since the
        // cast in fn() accepts any type.
        auto infoInit = fn<void (*)(void*)>(vorbis_, "vorbis_info_init");
        auto initVbr = fn<int (*)(void*, long, long, float)>(enc_, "vorbis_encode_init_vbr");
        auto commentInit = fn<void (*)(void*)>(vorbis_, "vorbis_comment_init");
        auto analysisInit = fn<int (*)(void*, void*)>(vorbis_, "vorbis_analysis_init");
        auto blockInit = fn<int (*)(void*, void*)>(vorbis_, "vorbis_block_init");
        auto headerOut = fn<int (*)(void*, void*, OggPacket*, OggPacket*, OggPacket*)>(vorbis_, "vorbis_analysis_headerout");
        auto streamInit = fn<int (*)(void*, int)>(ogg_, "ogg_stream_init");
        auto packetIn = fn<int (*)(void*, OggPacket*)>(ogg_, "ogg_stream_packetin");
        auto flush = fn<int (*)(void*, OggPage*)>(ogg_, "ogg_stream_flush");
        auto pageOut = fn<int (*)(void*, OggPage*)>(ogg_, "ogg_stream_pageout");
        auto buffer = fn<float** (*)(void*, int)>(vorbis_, "vorbis_analysis_buffer");
        auto wrote = fn<int (*)(void*, int)>(vorbis_, "vorbis_analysis_wrote");
        auto blockOut = fn<int (*)(void*, void*)>(vorbis_, "vorbis_analysis_blockout");
        auto analysis = fn<int (*)(void*, OggPacket*)>(vorbis_, "vorbis_analysis");
        auto addBlock = fn<int (*)(void*)>(vorbis_, "vorbis_bitrate_addblock");
        auto flushPacket = fn<int (*)(void*, OggPacket*)>(vorbis_, "vorbis_bitrate_flushpacket");
        auto streamClear = fn<int (*)(void*)>(ogg_, "ogg_stream_clear");
        auto blockClear = fn<int (*)(void*)>(vorbis_, "vorbis_block_clear");
        auto dspClear = fn<void (*)(void*)>(vorbis_, "vorbis_dsp_clear");
        auto commentClear = fn<void (*)(void*)>(vorbis_, "vorbis_comment_clear");
        auto infoClear = fn<void (*)(void*)>(vorbis_, "vorbis_info_clear");
        // A single missing symbol yields an empty stream, which the test reports through its size
        // check.
        if (!infoInit || !initVbr || !commentInit || !analysisInit || !blockInit || !headerOut || !streamInit ||
            !packetIn || !flush || !pageOut || !buffer || !wrote || !blockOut || !analysis || !addBlock ||
            !flushPacket || !streamClear || !blockClear || !dspClear || !commentClear || !infoClear)
            return {};

        // Five blocks of 64 KiB are 320 KiB, kept on the heap rather than the stack; make_unique
        // also zeroes them.
        auto vi = std::make_unique<Opaque>(), vc = std::make_unique<Opaque>(), vd = std::make_unique<Opaque>(),
             vb = std::make_unique<Opaque>(), os = std::make_unique<Opaque>();
        std::vector<uint8_t> out;
        OggPage page;
        // A page only points into the stream's own buffers, so its bytes are copied out before the
        // next library call can reuse them.
        auto append = [&](const OggPage& p) {
            out.insert(out.end(), p.header, p.header + p.headerLen);
            out.insert(out.end(), p.body, p.body + p.bodyLen);
        };
        infoInit(vi.get());
        // 0.5 is the variable bit rate quality; a non-zero result means the encoder has no mode
        // for this channel count and rate.
        if (initVbr(vi.get(), channels, rate, 0.5f) != 0) return {};
        commentInit(vc.get());
        analysisInit(vd.get(), vi.get());
        blockInit(vd.get(), vb.get());
        streamInit(os.get(), 7);
        OggPacket h1, h2, h3;
        headerOut(vd.get(), vc.get(), &h1, &h2, &h3);
        // A decoder needs the three headers first and in this order. The flush after them ends
        // their page early, so that audio starts on a fresh one, as Vorbis in Ogg requires.
        packetIn(os.get(), &h1);
        packetIn(os.get(), &h2);
        packetIn(os.get(), &h3);
        while (flush(os.get(), &page)) append(page);
        // Moves whatever is ready from samples to blocks, packets and then pages. The null packet
        // in analysis() leaves packet output to the bitrate calls after it. pageOut gives up only
        // full pages, so a partly filled one waits for a later round or the final flush.
        auto drain = [&] {
            OggPacket op;
            while (blockOut(vd.get(), vb.get()) == 1) {
                analysis(vb.get(), nullptr);
                addBlock(vb.get());
                while (flushPacket(vd.get(), &op)) {
                    packetIn(os.get(), &op);
                    while (pageOut(os.get(), &page)) append(page);
                }
            }
        };
        // Feeds at most 1024 frames a round: 11025 frames make ten full rounds and a last one of
        // 785.
        for (size_t done = 0; done < frames;) {
            int n = static_cast<int>(std::min<size_t>(1024, frames - done));
            // Asked for again each round because the library may move its buffers; there is one
            // array per channel, not interleaved.
            float** b = buffer(vd.get(), n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i) b[c][i] = static_cast<float>(tone(done + i, c, rate));
            wrote(vd.get(), n);
            drain();
            done += n;
        }
        // Writing zero frames marks the end of the stream. The encoder then releases its last
        // blocks, and the end position lets a decoder trim the padding, which the exact length
        // check in the test relies on.
        wrote(vd.get(), 0);
        drain();
        while (flush(os.get(), &page)) append(page);
        streamClear(os.get());
        // The block and the analysis state are cleared before the info they were set up from.
        blockClear(vb.get());
        dspClear(vd.get());
        commentClear(vc.get());
        infoClear(vi.get());
        return out;
    }

    // Channel 0 gets 440 Hz and channel 1 gets 880 Hz, so swapped channels would fail the
    // comparison. Public because the test computes its reference from it.
    static double tone(size_t frame, int channel, int rate) {
        return 0.5 * std::sin(2 * M_PI * (440.0 * (channel + 1)) * static_cast<double>(frame) / rate);
    }

private:
    template <class F>
    static F fn(void* lib, const char* name) {
        return reinterpret_cast<F>(dlsym(lib, name));
    }
    void* ogg_ = nullptr;
    void* vorbis_ = nullptr;
    void* enc_ = nullptr;
    bool ok_ = false;
};

}  // namespace

TEST(OggDecode, RealStreamsDecodeToTheirLengthAndSound) {
    VorbisEncoder encoder;
    if (!encoder.available()) GTEST_SKIP() << "no Vorbis encoder libraries on this machine";
    struct Case {
        int channels;
        int rate;
        size_t frames;
    } cases[] = {{1, 22050, 11025}, {2, 44100, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels");
        std::vector<uint8_t> ogg = encoder.encode(c.channels, c.rate, c.frames);
        ASSERT_GT(ogg.size(), 100u);
        std::string error;
        AudioClipPtr clip = AudioClip::decode(ogg, "Audio/tone", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->samples(), c.frames);
        // Lossy, but the tone must come through: compare the middle of the clip.
        double err = 0, energy = 0;
        // For 11025 frames this covers 2756 to 8267, leaving out the ends, where the tone starts
        // and stops abruptly.
        for (size_t f = c.frames / 4; f < 3 * c.frames / 4; ++f)
            for (int ch = 0; ch < c.channels; ++ch) {
                double want = VorbisEncoder::tone(f, ch, c.rate);
                double got = clip->data()[f * c.channels + ch] / 32768.0;
                err += (got - want) * (got - want);
                energy += want * want;
            }
        // Error energy relative to the tone's own, so the limit of one percent does not depend on
        // clip length or channel count.
        EXPECT_LT(err / energy, 0.01);

        // The same stream cut short is damaged, not a shorter clip.
        std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + static_cast<ptrdiff_t>(ogg.size() * 2 / 3));
        EXPECT_FALSE(AudioClip::decode(cut, "Audio/cut", &error));
        // Flipped bytes inside the audio pages must not crash the decoder.
        std::vector<uint8_t> flipped = ogg;
        // Starting halfway leaves the headers at the front intact, so the damage falls on audio
        // data.
        for (size_t i = ogg.size() / 2; i < ogg.size(); i += 97) flipped[i] ^= 0x5a;
        // The result is ignored: either a clip or a refusal is acceptable, as long as the call
        // returns.
        AudioClip::decode(flipped, "Audio/flipped", &error);
    }
}
