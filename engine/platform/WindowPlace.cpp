#include "engine/platform/WindowPlace.h"

#include <algorithm>

namespace engine {

namespace {

void FitInto(const WindowRect& display, int& w, int& h) {
    if (!display.valid() || (w <= display.w && h <= display.h)) return;
    const double s = std::min(static_cast<double>(display.w) / w, static_cast<double>(display.h) / h);
    w = std::max(1, static_cast<int>(w * s));
    h = std::max(1, static_cast<int>(h * s));
}

WindowRect Centred(const WindowRect& display, int w, int h) {
    FitInto(display, w, h);
    return {display.x + (display.w - w) / 2, display.y + (display.h - h) / 2, w, h};
}

}  // namespace

WindowRect PlaceWindow(const std::vector<WindowRect>& displays, WindowRect remembered, int width, int height) {
    const WindowRect primary = displays.empty() ? WindowRect{} : displays.front();
    if (!remembered.valid()) return Centred(primary, width, height);
    // The display that holds the window's centre is the one it was on.
    const int cx = remembered.x + remembered.w / 2, cy = remembered.y + remembered.h / 2;
    for (const WindowRect& d : displays) {
        if (!d.valid() || !d.contains(cx, cy)) continue;
        int w = remembered.w, h = remembered.h;
        FitInto(d, w, h);
        // Kept wholly on that display (a display that shrank since may have cut it off).
        const int x = std::clamp(remembered.x, d.x, d.x + d.w - w);
        const int y = std::clamp(remembered.y, d.y, d.y + d.h - h);
        return {x, y, w, h};
    }
    return Centred(primary, remembered.w, remembered.h);
}

}  // namespace engine
