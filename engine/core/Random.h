// Seeded random numbers. Every purpose (holes, cards, AI, soldiers...) draws from its own stream,
// all derived from one seed, so adding draws in one room never shifts another room's sequence.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0) { reseed(seed); }
    void reseed(uint64_t seed);

    uint32_t nextU32();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform integer in [minInclusive, maxExclusive); answers minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max].
    float range(float min, float max);
    // Uniform point inside the unit sphere (rejection sampling).
    Vec3 insideUnitSphere();
    // Uniform point on the unit sphere's surface (length 1): a point drawn inside it, pushed out.
    Vec3 onUnitSphere();

private:
    uint64_t s_[2]{};
};

class RandomStreams {
public:
    explicit RandomStreams(uint64_t seed = 0) : seed_(seed) {}
    // Drops every stream; the next request for a purpose starts its sequence afresh from `seed`.
    void reseed(uint64_t seed);
    uint64_t seed() const { return seed_; }
    Random& get(std::string_view purpose);

private:
    uint64_t seed_;
    std::map<std::string, Random, std::less<>> streams_;
};

}  // namespace engine
