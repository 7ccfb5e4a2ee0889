// The peak limiter on its own: a quiet mix passes bit for bit, a loud one never passes the ceiling
// and is turned down smoothly rather than cut off, and the gain comes back to exactly 1.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Limiter.h"

using engine::Limiter;

namespace {

constexpr int kRate = 48000;

// Stereo frames of a sine at `amplitude` on the left and 0.7 of it on the right.
std::vector<float> sine(size_t frames, double hz, float amplitude) {
    std::vector<float> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        float v = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
        s[2 * i] = v;
        s[2 * i + 1] = 0.7f * v;
    }
    return s;
}

}  // namespace

TEST(Limiter, QuietPassesUntouchedLoudStaysUnderTheCeilingAndRecovers) {
    struct Case {
        const char* what;
        float amplitude;  // of the loud middle part
    };
    const Case cases[] = {{"just under the ceiling", 0.89f}, {"just over", 0.95f}, {"twice full scale", 2.f},
                          {"eight stacked sounds", 8.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Limiter limiter(2, kRate, 0.891f, 48, 0.15f);
        const size_t d = static_cast<size_t>(limiter.delay());
        // Quiet, then loud for half a second, then quiet for three seconds.
        std::vector<float> in = sine(kRate / 2, 440, 0.3f);
        std::vector<float> loud = sine(kRate / 2, 440, c.amplitude);
        std::vector<float> tail = sine(3 * kRate, 440, 0.3f);
        in.insert(in.end(), loud.begin(), loud.end());
        in.insert(in.end(), tail.begin(), tail.end());
        std::vector<float> out = in;
        // In uneven pieces, as frames of different lengths would hand them over.
        for (size_t at = 0, piece = 1; at < out.size() / 2; at += piece, piece = piece * 3 % 997 + 1)
            limiter.process(out.data() + 2 * at, std::min(piece, out.size() / 2 - at));

        const size_t frames = in.size() / 2;
        float most = 0, least = 1e9f;
        for (size_t i = d; i < frames; ++i) {
            const float* x = &in[2 * (i - d)];
            const float* y = &out[2 * i];
            most = std::max({most, std::fabs(y[0]), std::fabs(y[1])});
            // Turned down, never bent: both channels keep their ratio, so the wave keeps its shape.
            if (std::fabs(x[0]) > 0.05f) {
                least = std::min(least, y[0] / x[0]);
                EXPECT_NEAR(y[1] / x[1], y[0] / x[0], 1e-4) << i;
            }
        }
        EXPECT_LE(most, 0.891f);
        for (size_t i = 0; i < d; ++i) ASSERT_EQ(out[2 * i], 0.f) << "the look-ahead starts out silent";
        if (c.amplitude <= 0.891f) {
            for (size_t i = d; i < frames; ++i) ASSERT_EQ(out[2 * i], in[2 * (i - d)]) << i;
        } else {
            EXPECT_NEAR(least, 0.891f / c.amplitude, 0.02f) << "no more than the peak asks for";
            EXPECT_GT(most, 0.85f) << "the loud part is kept loud";
        }
        // The last second is the quiet tail again, bit for bit: the gain came all the way back.
        EXPECT_EQ(limiter.gain(), 1.f);
        for (size_t i = frames - kRate; i < frames; ++i) ASSERT_EQ(out[2 * i], in[2 * (i - d)]) << i;
    }
}

TEST(Limiter, SameInputSameBytes) {
    std::vector<float> a = sine(kRate, 97, 3.f), b = a;
    Limiter one(2, kRate, 0.891f, 48, 0.15f), two(2, kRate, 0.891f, 48, 0.15f);
    one.process(a.data(), a.size() / 2);
    for (size_t at = 0; at < b.size() / 2; at += 800) two.process(b.data() + 2 * at, std::min<size_t>(800, b.size() / 2 - at));
    EXPECT_TRUE(a == b);
}
