// Turning frame times into whole sample counts without drift.
#include "engine/audio/SampleClock.h"

#include <cmath>

namespace engine {

bool SampleClock::fraction(float dt, uint64_t& p, uint64_t& q) {
    if (!(dt > 0)) return false;
    const double x = dt;
    if (std::isinf(x)) return false;
    // Convergents of the continued fraction are the best approximations for their denominator;
    // the first one that rounds back to dt is the fraction the caller most plausibly meant.
    constexpr uint64_t kMaxDenominator = uint64_t{1} << 20;
    double rest = x;
    uint64_t h1 = 1, h2 = 0, k1 = 0, k2 = 1;
    for (int i = 0; i < 64 && x < 1e6; ++i) {
        double a = std::floor(rest);
        if (k1 > 0 && a > static_cast<double>(kMaxDenominator)) break;
        uint64_t ai = static_cast<uint64_t>(a);
        uint64_t h = ai * h1 + h2, k = ai * k1 + k2;
        if (k > kMaxDenominator) break;
        if (k > 0 && static_cast<float>(static_cast<double>(h) / static_cast<double>(k)) == dt) {
            p = h;
            q = k;
            return true;
        }
        h2 = h1;
        h1 = h;
        k2 = k1;
        k1 = k;
        double f = rest - a;
        if (f <= 0) break;
        rest = 1 / f;
    }
    // Binary steps, as fine as keeps p * rate well inside 64 bits for any rate up to 2^20.
    int shift = 31;
    while (shift > 0 && std::ldexp(x, shift) >= 0x1p42) --shift;
    q = uint64_t{1} << shift;
    double scaled = std::round(std::ldexp(x, shift));
    p = scaled >= 0x1p42 ? (uint64_t{1} << 42) : static_cast<uint64_t>(scaled);
    if (p == 0) p = 1;
    return true;
}

uint64_t SampleClock::advance(float dt) {
    if (!(dt > 0)) return 0;
    if (dt != lastDt_) {
        uint64_t p = 0, q = 1;
        if (!fraction(dt, p, q)) return 0;
        // The owed fraction moves to the new unit; rounding it down loses less than 1/q sample.
        if (q != q_) {
            unsigned __int128 c = static_cast<unsigned __int128>(carry_) * q / q_;
            carry_ = static_cast<uint64_t>(c);
        }
        p_ = p;
        q_ = q;
        lastDt_ = dt;
    }
    uint64_t owed = carry_ + p_ * rate_;
    uint64_t whole = owed / q_;
    carry_ = owed % q_;
    total_ += whole;
    return whole;
}

}  // namespace engine
