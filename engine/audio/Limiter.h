// The peak limiter of a rendered mix: keeps every sample of interleaved float frames under a
// ceiling below full scale, so stacked sounds never clip and the file keeps some headroom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A look-ahead limiter: the gain needed by a loud frame is reached, in a straight ramp, by the time
// that frame comes out, so a peak is turned down before it instead of being cut off; afterwards
// the gain recovers exponentially. Frames come out `delay()` frames after they go in. Everything
// is plain float arithmetic in a fixed order, so the same input gives the same bytes on every build
// and a mix under the ceiling passes through untouched (gain exactly 1).
//
// The gain to reach is the least needed over the look-ahead window (a running minimum), held
// through the release and then averaged over the same window: every value averaged into a frame's
// gain is at most what that frame needs, so the average is too. A final clamp covers the last bit
// of float rounding.
class Limiter {
public:
    // `ceiling` in full-scale units (0.891 is -1 dBFS); `lookahead` in frames (at least 1);
    // `releaseSeconds` the time the gain takes to recover about two thirds of the way to 1.
    Limiter(int channels, int rate, float ceiling, int lookahead, float releaseSeconds);

    // Limits `frames` interleaved frames in place (the output lags the input by delay()).
    void process(float* interleaved, size_t frames);

    int delay() const { return lookahead_ - 1; }
    float ceiling() const { return ceiling_; }
    // The gain applied to the last frame that came out; 1 while nothing was loud.
    float gain() const { return lastGain_; }

private:
    float processFrame(float* frame);

    int channels_;
    float ceiling_;
    int lookahead_;
    float release_;  // the share of the way to 1 the held gain recovers per frame

    // The frames waiting to come out, `lookahead_ - 1` of them, as a ring.
    std::vector<float> delayed_;
    size_t delayPos_ = 0;
    // The running minimum of the needed gains over the last `lookahead_` frames: a queue of
    // (frame number, gain) with gains increasing from front to back.
    struct Need {
        uint64_t frame;
        float gain;
    };
    std::vector<Need> minQueue_;
    size_t minHead_ = 0, minCount_ = 0;
    float shortfall_ = 0;  // 1 less the minimum held through the release
    // The running average of the held gains over the last `lookahead_` frames.
    std::vector<float> window_;
    size_t windowPos_ = 0;
    double windowSum_;
    uint64_t frame_ = 0;
    float lastGain_ = 1;
};

}  // namespace engine
