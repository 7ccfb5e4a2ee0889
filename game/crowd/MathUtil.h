// Small numeric helpers shared by the match: random permutations, and the geometry tests of the
// crowd rooms.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

struct MathUtil {
    // A shuffled copy: indices are drawn uniformly from [0, n) and a drawn index that was already
    // used is drawn again, so every order is equally likely. The input is left as it is. The
    // match passes its own seeded stream so that a seed replays the same shuffle.
    template <class T>
    static std::vector<T> RandomSort(const std::vector<T>& array, engine::Random& random) {
        const int n = static_cast<int>(array.size());
        std::vector<T> out;
        out.reserve(array.size());
        std::vector<bool> used(array.size(), false);
        while (static_cast<int>(out.size()) < n) {
            int i = random.range(0, n);
            if (used[static_cast<size_t>(i)]) continue;
            used[static_cast<size_t>(i)] = true;
            out.push_back(array[static_cast<size_t>(i)]);
        }
        return out;
    }

    // --- geometry (rectangles and segments) ---
    // Normalises a rectangle in place: a negative width (height) moves x (y) by it and turns positive.
    static void FlipNegative(engine::Rect& r);
    // Whether two rectangles overlap, normalising both in place first; touching edges do not
    // overlap.
    static bool Intersect(engine::Rect& a, engine::Rect& b);
};
