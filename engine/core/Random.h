// Seeded random numbers. Every purpose (holes, cards, AI, soldiers...) draws from its own stream,
// all derived from one seed, so adding draws in one room never shifts another room's sequence.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

    // The generator's whole state, to carry a sequence on from where it stood (a recorded run).
    std::array<uint64_t, 2> state() const { return {s_[0], s_[1]}; }
    // An all-zero state would draw zeros for ever; it is refused (the state is left as it was).
    bool setState(std::array<uint64_t, 2> state);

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

    // Every stream drawn from so far, by purpose in name order, with its state: with the seed,
    // what it takes to continue every sequence exactly where it stands.
    struct StreamState {
        std::string purpose;
        std::array<uint64_t, 2> state{};
    };
    std::vector<StreamState> snapshot() const;
    // Drops every stream and takes `seed` and the streams of a snapshot; a stream not listed starts
    // afresh from the seed when first asked for. False (nothing changed) when a state is all zero.
    bool restore(uint64_t seed, const std::vector<StreamState>& streams);

private:
    uint64_t seed_;
    std::map<std::string, Random, std::less<>> streams_;
};

}  // namespace engine
