// Replay files: any bytes as a replay, read as the program reads one. Whatever the reader accepts
// holds no more frames or digests than a match can have, and written again reads back the same;
// the bytes are also read sealed with a right checksum, and as an input stream alone, so the
// fuzzer reaches past the file's checksum.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto r = replay::Decode(bytes, error);
    fuzz::Check(r.has_value() || !error.empty(), "a refusal says why");
    if (r) {
        fuzz::Check(r->frames.size() <= replay::kMaxFrames, "no more frames than a match can last");
        fuzz::Check(r->digests.size() <= r->frames.size() / replay::kDigestFrames + 1, "no more digests than seconds");
        std::string again;
        auto back = replay::Decode(replay::Encode(*r), again);
        fuzz::Check(back && *back == *r, "what is read, written again, reads back the same");
    }

    // The same bytes, sealed, as a whole file: the reader's own checks, not the checksum, refuse.
    if (size >= 13) {
        std::string sealed(bytes);
        sealed.replace(0, 4, "SRPL");
        sealed[4] = 1;
        uint64_t h = replay::Fnv1a(std::string_view(sealed).substr(0, sealed.size() - 8));
        for (int i = 0; i < 8; ++i) sealed[sealed.size() - 8 + i] = static_cast<char>(h >> (8 * i));
        error.clear();
        if (auto s = replay::Decode(sealed, error)) {
            std::string again;
            auto back = replay::Decode(replay::Encode(*s), again);
            fuzz::Check(back && *back == *s, "a sealed file, written again, reads back the same");
            fuzz::Check(s->frames.size() <= replay::kMaxFrames, "no more frames than a match can last");
        } else {
            fuzz::Check(!error.empty(), "a refusal says why");
        }
    }

    // The input stream alone, with a frame count from its first two bytes.
    if (size >= 2) {
        uint32_t frames = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8;
        std::vector<replay::Frame> out;
        error.clear();
        if (replay::DecodeFrames(bytes.substr(2), frames, out, error)) {
            fuzz::Check(out.size() == frames, "exactly the frames claimed");
            std::vector<replay::Frame> again;
            fuzz::Check(replay::DecodeFrames(replay::EncodeFrames(out), frames, again, error) && again == out,
                        "frames written again read back the same");
        }
    }
    return 0;
}
