// A 16-bit PCM WAV file written as its samples arrive, readable whenever its header was last synced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

// The header is written first with sizes for no samples; sync() (done by itself once per second of
// sound, and at close) brings the sizes up to date, so a run that stops abruptly still leaves a
// file that reads as everything up to its last sync. A WAV's sizes are 32-bit: samples past
// 4 GiB of data are dropped (write() then answers false) rather than wrapping the header.
//
// A write that fails (a full disk, a file size limit) ends the file there: it is cut to the whole
// frames that reached it and its header made to say exactly that, so what is left is a shorter
// but true WAV, never one whose header claims samples it does not hold.
class WavStream {
public:
    WavStream() = default;
    ~WavStream() { close(); }
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    // Creates (or empties) the file and writes its header. On failure sets `error` to the reason
    // (the system's words, "No such file or directory").
    bool open(const std::string& path, int channels, int rate, std::string& error);
    bool isOpen() const { return file_ != nullptr; }

    // Appends `frames` frames of interleaved samples. false when they could not all be written
    // (write error or full file); the file keeps what came before.
    bool write(const int16_t* interleaved, size_t frames);
    // Rewrites the header's sizes and flushes; false on a write error.
    bool sync();
    // Syncs and closes; false when anything since open failed to reach the file. Safe to repeat.
    bool close();

    // Frames written (after a failure: those the file kept).
    uint64_t frames() const { return frames_; }
    bool full() const { return full_; }
    bool failed() const { return failed_; }
    // Why writing failed, in the system's words ("No space left on device"); empty otherwise.
    const std::string& error() const { return error_; }
    // Frames a WAV can hold at this channel count, the 32-bit sizes allowing.
    static uint64_t capacity(int channels);

private:
    // Closes the file after a failed write and makes its header match what it holds.
    void seal(int err);

    std::FILE* file_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
    uint64_t frames_ = 0;
    uint64_t framesAtSync_ = 0;
    bool full_ = false;
    bool failed_ = false;
    std::string error_;
    std::vector<uint8_t> bytes_;  // the little-endian form of one write, kept between writes
};

}  // namespace engine
