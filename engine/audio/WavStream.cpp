// Streaming WAV output: the header, the samples in little-endian order, and the size fix-ups.
#include "engine/audio/WavStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Writes 16-bit PCM to a WAV file as it arrives, keeping the header close to the data so that a
// run cut short still leaves a playable file. open() puts down a header counting zero bytes,
// write() appends samples and calls sync() about once per second of audio, and close() syncs a
// last time. A write, flush or seek error in write() or sync() goes to seal(), which cuts the file
// back to whole frames and closes it; from then on write() refuses until the next open().
constexpr uint32_t kHeaderBytes = 44;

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
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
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

// Subtracting 36 keeps the RIFF size, 36 + dataBytes, within 32 bits. For stereo that is
// 4294967259 / 4 = 1073741814 frames.
uint64_t WavStream::capacity(int channels) {
    if (channels <= 0) return 0;
    return (uint64_t{0xFFFFFFFFu} - 36) / (static_cast<uint64_t>(channels) * 2);
}

bool WavStream::open(const std::string& path, int channels, int rate, std::string& error) {
    // Must come before the counters are cleared: the closing sync writes frames_ into the previous
    // file's header.
    close();
    frames_ = framesAtSync_ = 0;
    full_ = failed_ = false;
    error_.clear();
    if (channels <= 0 || rate <= 0) {
        error = "no such sample format";
        return false;
    }
    channels_ = channels;
    rate_ = rate;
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
    uint64_t room = capacity(channels_) - frames_;
    size_t n = static_cast<size_t>(std::min<uint64_t>(frames, room));
    // What still fits is written and the call returns false. failed_ stays clear, so a full file
    // still closes as a success.
    if (n < frames) full_ = true;
    if (n > 0) {
        const size_t count = n * static_cast<size_t>(channels_);
        bytes_.resize(count * 2);
        // Negative samples go out as two's complement: -2 becomes 0xFFFE, stored as FE FF.
        for (size_t i = 0; i < count; ++i) putU16(&bytes_[i * 2], static_cast<uint16_t>(interleaved[i]));
        errno = 0;
        size_t done = std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
        // Counts whole frames only: 10 bytes taken in stereo make 2 frames.
        frames_ += done / (static_cast<size_t>(channels_) * 2);
        if (done != bytes_.size()) {
            seal(errno);
            return false;
        }
    }
    if (frames_ - framesAtSync_ >= static_cast<uint64_t>(rate_) && !sync()) return false;
    return n == frames;
}

bool WavStream::sync() {
    if (!file_) return false;
    // The samples go out before the header that counts them: a header is never ahead of its data.
    errno = 0;
    if (std::fflush(file_) != 0) {
        seal(errno);
        return false;
    }
    uint8_t h[kHeaderBytes];
    header(h, channels_, rate_, static_cast<uint32_t>(frames_ * static_cast<uint64_t>(channels_) * 2));
    long end = std::ftell(file_);
    bool ok = end >= 0 && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    // Back to the end, or the next samples would overwrite the start of the file.
    ok = ok && std::fseek(file_, end, SEEK_SET) == 0 && std::fflush(file_) == 0;
    if (!ok) {
        seal(errno);
        return false;
    }
    framesAtSync_ = frames_;
    return true;
}

void WavStream::seal(int err) {
    failed_ = true;
    error_ = std::strerror(err ? err : EIO);
    if (!file_) return;
    // What the system took is known only once the stream lets go of what it still buffers; the
    // descriptor outlives the stream for the repair.
    int fd = ::dup(::fileno(file_));
    std::fclose(file_);
    file_ = nullptr;
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(kHeaderBytes)) {
        const uint64_t frameBytes = static_cast<uint64_t>(channels_) * 2;
        // Rounds down to whole frames: a stereo file of 1050 bytes holds (1050 - 44) / 4 = 251,
        // and is cut to 1048 bytes. The size check above keeps the unsigned subtraction from
        // wrapping.
        const uint64_t held = std::min<uint64_t>((static_cast<uint64_t>(st.st_size) - kHeaderBytes) / frameBytes,
                                                 capacity(channels_));
        frames_ = std::min(frames_, held);
        const uint64_t dataBytes = frames_ * frameBytes;
        uint8_t h[kHeaderBytes];
        header(h, channels_, rate_, static_cast<uint32_t>(dataBytes));
        // Shrinking and rewriting bytes already there need no new room, so they work on a full disk.
        if (::ftruncate(fd, static_cast<off_t>(kHeaderBytes + dataBytes)) != 0 ||
            ::pwrite(fd, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
            frames_ = 0;
        framesAtSync_ = frames_;
    }
    ::close(fd);
}

bool WavStream::close() {
    // Closing again after a failure still reports it.
    if (!file_) return !failed_;
    bool ok = sync();
    // A failed sync() has already closed the stream through seal(), so it must not be closed
    // twice.
    if (file_) {
        if (std::fclose(file_) != 0) {
            ok = false;
            failed_ = true;
            if (error_.empty()) error_ = std::strerror(errno ? errno : EIO);
        }
        file_ = nullptr;
    }
    return ok && !failed_;
}

}  // namespace engine
