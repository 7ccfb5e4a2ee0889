// The rendered mix of a headless world: OpenAL Soft's loopback device, mixed on demand for exactly
// the simulated time of each frame and written to a 16-bit stereo WAV file at 48 kHz.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Limiter.h"
#include "engine/audio/SampleClock.h"
#include "engine/audio/WavStream.h"

namespace engine {

// The device mixes in float and the samples are made 16-bit here: OpenAL Soft's own 16-bit output
// dithers, which puts noise into silence (a muted world would not write zeros). Mixing runs only
// inside render(), on the caller's thread, so the file depends on the calls made and nothing else.
// Every sample passes the limiter first, so no sample of the file reaches full scale: the loudest
// is kCeiling (-1 dBFS), and the file lags the mix by the limiter's look-ahead of 1 ms.
class LoopbackOutput {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr float kCeiling = 0.891f;  // -1 dBFS
    static constexpr int kLookahead = 48;      // 1 ms
    static constexpr float kRelease = 0.15f;   // seconds

    // Creates `file` and opens a loopback device; null on failure, with `error` set to the reason.
    // The device is the caller's to close (after its contexts), before this object goes.
    static std::unique_ptr<LoopbackOutput> open(const std::string& file, std::string& error);
    ~LoopbackOutput();
    LoopbackOutput(const LoopbackOutput&) = delete;
    LoopbackOutput& operator=(const LoopbackOutput&) = delete;

    ALCdevice* device() const { return device_; }
    // The attribute list a context on this device must be created with (0-terminated).
    const ALCint* contextAttributes() const { return attributes_; }
    // Checks the context's format took; false with `error` set otherwise.
    bool checkFormat(std::string& error) const;

    // Mixes the next `dt` seconds and appends them to the file.
    void render(float dt);
    // Sample frames mixed so far (those written, unless writing failed).
    uint64_t samples() const { return clock_.total(); }
    const std::string& file() const { return path_; }
    // Completes the file's header; later renders still mix but write nothing. Done by the
    // destructor too.
    void finish();
    // Why the mix stopped reaching the file (a write failed, or the file reached the largest size a
    // WAV can have); empty while every sample rendered is in it. Logged once as an error line.
    const std::string& error() const { return error_; }

private:
    LoopbackOutput() = default;

    using RenderFn = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
    ALCdevice* device_ = nullptr;
    RenderFn render_ = nullptr;
    ALCint attributes_[11] = {};
    std::string path_;
    WavStream wav_;
    SampleClock clock_{kRate};
    Limiter limiter_{kChannels, kRate, kCeiling, kLookahead, kRelease};
    std::vector<float> mix_;
    std::vector<int16_t> pcm_;
    std::string error_;

    void failed(const std::string& why);
};

}  // namespace engine
