// Where the desktop window opens: the place it had last time (kept by the program in its settings),
// on the display it was on, or centred on the primary display when that one is gone; never larger
// than the display it opens on. Pure arithmetic over display rectangles, so it is tested without
// any window.
#pragma once

#include <vector>

namespace engine {

struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool valid() const { return w > 0 && h > 0; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool operator==(const WindowRect&) const = default;
};

// `displays`: the usable area of each display, the primary first. `remembered`: the last place,
// or an invalid rect for none. `size`: the window asked for when nothing is remembered. A size that
// does not fit keeps its shape and shrinks to the display.
WindowRect PlaceWindow(const std::vector<WindowRect>& displays, WindowRect remembered, int width, int height);

}  // namespace engine
