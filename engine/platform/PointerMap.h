// How pointer positions reach the game: window coordinates (points, origin top-left) and
// normalised touch coordinates become drawable pixels with the origin at the BOTTOM-left, and
// SDL's arbitrary finger ids become small ones (lowest free first), as game code expects.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class PointerMap {
public:
    // Window size in points and drawable size in pixels; they differ on high-DPI displays.
    void setSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    Vec2 fromWindow(float x, float y) const;
    // Touch positions arrive as 0..1 over the window.
    Vec2 fromNormalised(float x, float y) const;

    // A new touch gets the lowest id not in use.
    int fingerDown(int64_t sdlId);
    // The id of a touch in progress; -1 when unknown (its press was never seen).
    int finger(int64_t sdlId) const;
    void fingerUp(int64_t sdlId);

private:
    int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
    std::vector<std::pair<int64_t, int>> fingers_;
};

}  // namespace engine
