// Opening the loopback device, and mixing each frame's samples into the WAV file.
#include "engine/audio/LoopbackOutput.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Long frames (a stall, a capped dt) mix in pieces so the buffers stay small.
constexpr uint64_t kChunk = 4096;

// Scales by 32767 on both sides, so -1 gives -32767 and -32768 never occurs; 0.5 gives 16383.5,
// which rounds away from zero to 16384. The range tests come first because lround's result for a
// value outside int16_t would not survive the cast.
int16_t toPcm(float v) {
    if (!(v > -1.f)) return v < 0 ? -32767 : 0;  // NaN reads as silence
    if (v >= 1.f) return 32767;
    return static_cast<int16_t>(std::lround(v * 32767.f));
}

}  // namespace

std::unique_ptr<LoopbackOutput> LoopbackOutput::open(const std::string& file, std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "the sound library has no loopback device";
        return nullptr;
    }
    auto openDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openDevice || !supported || !render) {
        error = "the sound library's loopback device is incomplete";
        return nullptr;
    }
    std::unique_ptr<LoopbackOutput> out(new LoopbackOutput());
    out->path_ = file;
    std::string reason;
    if (!out->wav_.open(file, kChannels, kRate, reason)) {
        error = "cannot write the mix to \"" + file + "\": " + reason;
        return nullptr;
    }
    out->device_ = openDevice(nullptr);
    if (!out->device_) {
        error = "the loopback device did not open";
    } else if (!supported(out->device_, kRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        error = "the loopback device cannot mix 48 kHz stereo";
        alcCloseDevice(out->device_);
        out->device_ = nullptr;
    }
    if (!out->device_) {
        out->wav_.close();
        std::remove(file.c_str());
        return nullptr;
    }
    out->render_ = render;
    // Plain stereo panning, never head-related filters. The library's own limiter stays off: it
    // holds the mix at full scale, which the 16-bit file would clip; ours below keeps it a decibel
    // under, and sees the true peaks because the float mix is not clamped before it.
    const ALCint attrs[] = {ALC_FREQUENCY, kRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_HRTF_SOFT, ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    static_assert(sizeof attrs == sizeof out->attributes_);
    std::copy(std::begin(attrs), std::end(attrs), out->attributes_);
    out->mix_.resize(kChunk * kChannels);
    out->pcm_.resize(kChunk * kChannels);
    return out;
}

LoopbackOutput::~LoopbackOutput() { finish(); }

bool LoopbackOutput::checkFormat(std::string& error) const {
    ALCint rate = 0;
    // Asks the device for its actual rate, which tells something only after a context was created
    // with contextAttributes().
    alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
    if (rate != kRate) {
        error = "the loopback device mixes at " + std::to_string(rate) + " Hz instead of 48 kHz";
        return false;
    }
    return true;
}

void LoopbackOutput::render(float dt) {
    uint64_t left = clock_.advance(dt);
    while (left > 0) {
        const uint64_t n = std::min(left, kChunk);
        render_(device_, mix_.data(), static_cast<ALCsizei>(n));
        limiter_.process(mix_.data(), static_cast<size_t>(n));
        const size_t count = static_cast<size_t>(n) * kChannels;
        for (size_t i = 0; i < count; ++i) pcm_[i] = toPcm(mix_[i]);
        if (wav_.isOpen() && !wav_.write(pcm_.data(), static_cast<size_t>(n)))
            failed(wav_.full() ? "the mix in \"" + path_ + "\" reached the largest size a WAV file can have"
                               : "writing the mix to \"" + path_ + "\" failed (" + wav_.error() + ")");
        left -= n;
    }
}

void LoopbackOutput::failed(const std::string& why) {
    if (!error_.empty()) return;
    char held[32];
    std::snprintf(held, sizeof held, "%.2f", static_cast<double>(wav_.frames()) / kRate);
    error_ = why + "; the file holds its first " + held + " s";
    logError("audio: " + error_);
}

void LoopbackOutput::finish() {
    if (!wav_.isOpen()) return;
    if (!wav_.close()) failed("writing the mix to \"" + path_ + "\" failed (" + wav_.error() + ")");
}

}  // namespace engine
