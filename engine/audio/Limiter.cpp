// The look-ahead peak limiter (see Limiter.h for why its gain never lets a frame past the ceiling).
#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int channels, int rate, float ceiling, int lookahead, float releaseSeconds)
    : channels_(std::max(channels, 1)),
      ceiling_(ceiling > 0 ? ceiling : 1.f),
      lookahead_(std::max(lookahead, 1)),
      // A plain ratio rather than 1 - exp(-1 / (t * rate)): the same bits on every C library.
      release_(releaseSeconds > 0 && rate > 0 ? std::min(1.f, 1.f / (releaseSeconds * static_cast<float>(rate))) : 1.f),
      delayed_(static_cast<size_t>(lookahead_ - 1) * static_cast<size_t>(channels_), 0.f),
      minQueue_(static_cast<size_t>(lookahead_)),
      window_(static_cast<size_t>(lookahead_), 1.f),
      // Sums of at most a few thousand floats between 0 and 1 are exact in a double, so the running
      // sum never drifts: a window of ones averages to exactly 1.
      windowSum_(static_cast<double>(lookahead_)) {}

void Limiter::process(float* interleaved, size_t frames) {
    for (size_t i = 0; i < frames; ++i) lastGain_ = processFrame(interleaved + i * static_cast<size_t>(channels_));
}

float Limiter::processFrame(float* frame) {
    const size_t ch = static_cast<size_t>(channels_);
    float peak = 0;
    for (size_t c = 0; c < ch; ++c) peak = std::max(peak, std::fabs(frame[c]));
    // NaN compares false: such a frame asks for nothing and is silenced further down the line.
    const float need = peak > ceiling_ ? ceiling_ / peak : 1.f;

    // The least gain needed over the window that ends with this frame.
    const size_t cap = minQueue_.size();
    while (minCount_ > 0 && minQueue_[(minHead_ + minCount_ - 1) % cap].gain >= need) --minCount_;
    minQueue_[(minHead_ + minCount_) % cap] = Need{frame_, need};
    ++minCount_;
    while (minQueue_[minHead_].frame + static_cast<uint64_t>(lookahead_) <= frame_) {
        minHead_ = (minHead_ + 1) % cap;
        --minCount_;
    }
    const float least = minQueue_[minHead_].gain;

    // The recovery shrinks what is missing to 1 rather than adding to the gain: near 1 a float
    // cannot take the tiny steps, and the gain would stall just short of it. The last
    // ten-thousandth (under a thousandth of a decibel) goes in one step, so the gain does come back
    // to exactly 1 and a quiet mix passes untouched again.
    shortfall_ *= 1.f - release_;
    if (shortfall_ < 1e-4f) shortfall_ = 0;
    shortfall_ = std::max(shortfall_, 1.f - least);
    const float held = 1.f - shortfall_;

    const size_t slot = windowPos_;
    windowSum_ += static_cast<double>(held) - static_cast<double>(window_[slot]);
    window_[slot] = held;
    windowPos_ = (windowPos_ + 1) % window_.size();
    const float gain = static_cast<float>(windowSum_ / static_cast<double>(lookahead_));
    ++frame_;

    // Out goes the frame that came in delay() frames ago, and this one waits in its place.
    if (!delayed_.empty()) {
        float* old = delayed_.data() + delayPos_ * ch;
        for (size_t c = 0; c < ch; ++c) std::swap(frame[c], old[c]);
        delayPos_ = (delayPos_ + 1) % (delayed_.size() / ch);
    }
    // A gain of exactly 1 means the frame going out needed nothing: it passes bit for bit.
    if (gain != 1.f)
        for (size_t c = 0; c < ch; ++c) frame[c] = std::clamp(frame[c] * gain, -ceiling_, ceiling_);
    return gain;
}

}  // namespace engine
