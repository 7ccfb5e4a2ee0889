// Screen size bookkeeping.
#include "engine/platform/Screen.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

void Screen::set(int width, int height, float dpi) {
    // A refused size drops the whole call, dpi included, so the last good size stays and the
    // renderer isn't told.
    if (width <= 0 || height <= 0) {
        logWarning("Screen: size " + std::to_string(width) + "x" + std::to_string(height) + " ignored");
        return;
    }
    width_ = width;
    height_ = height;
    // Leaving dpi out passes 0, which keeps the density already held.
    if (dpi > 0) dpi_ = dpi;
    world_.service<Renderer>().setScreenSize(width, height);
}

void Screen::setSafeArea(Insets insets) {
    // NaN already fails v > 0; isfinite is what stops +infinity.
    auto clean = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.f; };
    safe_ = {clean(insets.left), clean(insets.top), clean(insets.right), clean(insets.bottom)};
}

}  // namespace engine
