// Pointer coordinate and finger id mapping.
#include "engine/platform/PointerMap.h"

#include <algorithm>

namespace engine {

// Sizes below 1 are raised to 1, so the divisions in fromWindow stay finite even when a window
// reports zero.
void PointerMap::setSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    windowW_ = std::max(1, windowWidth);
    windowH_ = std::max(1, windowHeight);
    pixelW_ = std::max(1, pixelWidth);
    pixelH_ = std::max(1, pixelHeight);
}

Vec2 PointerMap::fromWindow(float x, float y) const {
    float sx = static_cast<float>(pixelW_) / static_cast<float>(windowW_);
    float sy = static_cast<float>(pixelH_) / static_cast<float>(windowH_);
    // The last pixel row is pixelH_ - 1, hence the extra 1 in the flip. With a 400x800 window on
    // 800x1600 pixels, (10, 10) becomes (20, 1600 - 1 - 20) = (20, 1579).
    return {x * sx, static_cast<float>(pixelH_) - 1.f - y * sy};
}

Vec2 PointerMap::fromNormalised(float x, float y) const {
    return {x * static_cast<float>(pixelW_), static_cast<float>(pixelH_) - 1.f - y * static_cast<float>(pixelH_)};
}

int PointerMap::fingerDown(int64_t sdlId) {
    // A second press of an id already held gets its existing number, so fingers_ never holds an id
    // twice.
    if (int known = finger(sdlId); known >= 0) return known;
    // With 0 and 2 in use the search stops at 1.
    int small = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == small; })) ++small;
    fingers_.emplace_back(sdlId, small);
    return small;
}

int PointerMap::finger(int64_t sdlId) const {
    for (const auto& f : fingers_)
        if (f.first == sdlId) return f.second;
    return -1;
}

// Frees the small id for the next fingerDown, so look it up with finger() first. An unknown id
// changes nothing.
void PointerMap::fingerUp(int64_t sdlId) {
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.first == sdlId; }),
                   fingers_.end());
}

}  // namespace engine
