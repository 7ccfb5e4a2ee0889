// The sample clock of a rendered mix: how many sample frames each frame of simulated time owes,
// kept exact over any number of frames.
#pragma once

#include <cstdint>

namespace engine {

// A frame time comes as a float, and 1/60 s as a float is a hair longer than 1/60 s: counting its
// exact value would add a sample every few minutes of mix. The clock instead reads a frame time as
// the simplest fraction of a second that rounds to the same float (1/60, 1/144, 1/50...), so 60
// frames of 1/60 s are exactly 48,000 samples at 48 kHz, and carries the leftover fraction of a
// sample from frame to frame in integers. A time that is no simple fraction (a measured, varying
// frame time) is counted in 2^-31 s steps.
class SampleClock {
public:
    explicit SampleClock(int rate) : rate_(rate > 0 ? static_cast<uint64_t>(rate) : 1) {}

    // The whole sample frames that fall within the next `dt` seconds (none for zero, negative or
    // NaN times).
    uint64_t advance(float dt);
    // Every sample frame handed out so far.
    uint64_t total() const { return total_; }
    int rate() const { return static_cast<int>(rate_); }

    // `dt` as p / q seconds: the simplest such fraction with q at most 2^20 whose value rounds to
    // `dt`, else the nearest multiple of 2^-31 s (coarser steps for times past half an hour). false
    // for times that are not positive or not finite.
    static bool fraction(float dt, uint64_t& p, uint64_t& q);

private:
    uint64_t rate_;
    float lastDt_ = 0;
    uint64_t p_ = 0;
    uint64_t q_ = 1;
    uint64_t carry_ = 0;  // the owed part of a sample, in 1/q_ samples; below q_
    uint64_t total_ = 0;
};

}  // namespace engine
