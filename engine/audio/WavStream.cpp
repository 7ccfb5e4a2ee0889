// Streaming WAV output: the header, the samples in little-endian order, and the size fix-ups.
#include "engine/audio/WavStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Writes a WAV file whose length is not known in advance: open() puts down a header for zero
// samples, write() appends after it, and sync() goes back to fill in the sizes before returning to
// the end. The sizes come from frames_, which counts only whole frames that the stream accepted. A
// failed write or sync sets failed_, which turns away later writes and makes close() answer false
// until open() clears it.
constexpr uint32_t kHeaderBytes = 44;

// Stores the low 16 bits byte by byte, so the file is little-endian on any host; putU32 relies on
// the upper half being dropped.
void putU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* p, uint32_t v) {
    putU16(p, v);
    putU16(p + 2, v >> 16);
}

void header(uint8_t (&h)[kHeaderBytes], int channels, int rate, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    putU32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putU32(h + 16, 16);
    putU16(h + 20, 1);  // PCM
    putU16(h + 22, static_cast<uint32_t>(channels));
    putU32(h + 24, static_cast<uint32_t>(rate));
    putU32(h + 28, static_cast<uint32_t>(rate * channels * 2));
    putU16(h + 32, static_cast<uint32_t>(channels * 2));
    putU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, dataBytes);
}

}  // namespace

uint64_t WavStream::capacity(int channels) {
    if (channels <= 0) return 0;
    // The 36 header bytes count towards the 32-bit RIFF size too. Stereo takes 4 bytes a frame, so
    // 4294967259 / 4 gives 1073741814 frames.
    return (uint64_t{0xFFFFFFFFu} - 36) / (static_cast<uint64_t>(channels) * 2);
}

bool WavStream::open(const std::string& path, int channels, int rate, std::string& error) {
    // Finishes any earlier file first; the counters and flags are reset afterwards because this
    // close may still change them.
    close();
    frames_ = framesAtSync_ = 0;
    full_ = failed_ = false;
    if (channels <= 0 || rate <= 0) {
        error = "no such sample format";
        return false;
    }
    channels_ = channels;
    rate_ = rate;
    // fopen need not set errno, so a stale value is cleared and EIO stands in when none is given.
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = std::strerror(errno ? errno : EIO);
        return false;
    }
    uint8_t h[kHeaderBytes];
    header(h, channels_, rate_, 0);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h || std::fflush(file_) != 0) {
        error = std::strerror(errno ? errno : EIO);
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

bool WavStream::write(const int16_t* interleaved, size_t frames) {
    if (!file_ || failed_) return false;
    // Cannot wrap below zero, because frames_ never grows past the capacity.
    uint64_t room = capacity(channels_) - frames_;
    size_t n = static_cast<size_t>(std::min<uint64_t>(frames, room));
    if (n < frames) full_ = true;
    if (n > 0) {
        const size_t count = n * static_cast<size_t>(channels_);
        bytes_.resize(count * 2);
        for (size_t i = 0; i < count; ++i) putU16(&bytes_[i * 2], static_cast<uint16_t>(interleaved[i]));
        size_t done = std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
        // A partial frame at the end would misalign everything after it; count whole frames only.
        frames_ += done / (static_cast<size_t>(channels_) * 2);
        if (done != bytes_.size()) {
            failed_ = true;
            return false;
        }
    }
    // Counted in frames, not calls: at 48 kHz with 800 frames a write, every 60th write syncs.
    if (frames_ - framesAtSync_ >= static_cast<uint64_t>(rate_) && !sync()) return false;
    return n == frames;
}

bool WavStream::sync() {
    if (!file_) return false;
    uint8_t h[kHeaderBytes];
    header(h, channels_, rate_, static_cast<uint32_t>(frames_ * static_cast<uint64_t>(channels_) * 2));
    long end = std::ftell(file_);
    bool ok = end >= 0 && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    // Without the seek back to the end, the next write would overwrite the first samples.
    ok = ok && std::fseek(file_, end, SEEK_SET) == 0 && std::fflush(file_) == 0;
    if (!ok) failed_ = true;
    framesAtSync_ = frames_;
    return ok;
}

bool WavStream::close() {
    if (!file_) return !failed_;
    bool ok = sync();
    // The file is closed even when the sync failed, so the handle is not leaked.
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    return ok && !failed_;
}

}  // namespace engine
