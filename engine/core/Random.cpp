/*
 * Produces repeatable random numbers from two 64-bit state words and keeps one such generator per
 * purpose string. The float, integer and sphere helpers draw through nextU32, which advances the
 * state, so the order and kind of calls decide what later calls return. Streams are seeded from
 * one stored seed mixed with a hash of the purpose, and their states can be saved and put back.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// FNV-1a: stable across runs and platforms, unlike std::hash.
uint64_t hashText(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

void Random::reseed(uint64_t seed) {
    uint64_t x = seed;
    s_[0] = splitmix64(x);
    s_[1] = splitmix64(x);
    if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
}

bool Random::setState(std::array<uint64_t, 2> state) {
    if (state[0] == 0 && state[1] == 0) return false;
    s_[0] = state[0];
    s_[1] = state[1];
    return true;
}

// xoroshiro128+: small, fast, and plenty for gameplay draws.
uint32_t Random::nextU32() {
    uint64_t s0 = s_[0], s1 = s_[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    s_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
    s_[1] = rotl(s1, 37);
    // The low bits of this generator's sum are its weakest, so the upper half is returned.
    return static_cast<uint32_t>(result >> 32);
}

float Random::value() {
    // 24 bits fit a float exactly, so both 0 and 1 are reachable and every step is equal.
    return static_cast<float>(nextU32() >> 8) / 16777215.0f;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting: the full int range spans 4294967295, which an int cannot hold.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw unbiased for spans that do not divide 2^32.
    uint64_t limit = (0x100000000ull / span) * span;
    uint64_t r;
    // For a span of 6 the limit is 4294967292, so only the top 4 of the 2^32 values are drawn
    // again.
    do {
        r = nextU32();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

Vec3 Random::insideUnitSphere() {
    for (;;) {
        // Braces fix the order of the draws as x, y, z. About 52% of the cube lies inside the
        // sphere, so the number of draws varies from call to call.
        Vec3 p{value() * 2.f - 1.f, value() * 2.f - 1.f, value() * 2.f - 1.f};
        if (p.sqrMagnitude() <= 1.f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 p = insideUnitSphere();
        // Too near the centre, the direction would be lost to rounding.
        float m2 = p.sqrMagnitude();
        if (m2 > 1e-8f) return p * (1.f / std::sqrt(m2));
    }
}

void RandomStreams::reseed(uint64_t seed) {
    seed_ = seed;
    streams_.clear();
}

Random& RandomStreams::get(std::string_view purpose) {
    auto it = streams_.find(purpose);
    // The seed depends on the name, not on which purpose was asked for first. The reference stays
    // valid as other streams are added, but reseed and restore end it.
    if (it == streams_.end())
        it = streams_.emplace(std::string(purpose), Random(seed_ ^ hashText(purpose))).first;
    return it->second;
}

std::vector<RandomStreams::StreamState> RandomStreams::snapshot() const {
    std::vector<StreamState> out;
    out.reserve(streams_.size());
    for (const auto& [purpose, random] : streams_) out.push_back({purpose, random.state()});
    return out;
}

bool RandomStreams::restore(uint64_t seed, const std::vector<StreamState>& streams) {
    std::map<std::string, Random, std::less<>> taken;
    for (const StreamState& s : streams) {
        Random r;
        if (!r.setState(s.state)) return false;
        // When a purpose is listed twice, the later state wins.
        taken.insert_or_assign(s.purpose, r);
    }
    seed_ = seed;
    streams_ = std::move(taken);
    return true;
}

}  // namespace engine
