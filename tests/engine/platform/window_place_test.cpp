// Where the window opens: its remembered place on the display it was on, or centred on the primary
// display when that one is gone, and never larger than its display.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/WindowPlace.h"

using engine::PlaceWindow;
using engine::WindowRect;

TEST(WindowPlaceTest, RememberedPlacesAreKeptOnTheirDisplayOrMovedToThePrimary) {
    const WindowRect primary{0, 0, 1920, 1040}, second{1920, 0, 1280, 984};
    struct Case {
        const char* what;
        std::vector<WindowRect> displays;
        WindowRect remembered;
        WindowRect expected;
    };
    const std::vector<Case> cases = {
        {"nothing remembered: the asked size, centred", {primary}, {}, {667, 0, 585, 1040}},
        {"on the primary: kept", {primary, second}, {100, 50, 540, 960}, {100, 50, 540, 960}},
        {"on the second display: kept there", {primary, second}, {2100, 10, 500, 900}, {2100, 10, 500, 900}},
        {"the second display is gone: centred on the primary", {primary}, {2100, 10, 500, 900}, {710, 70, 500, 900}},
        {"half off its display: pulled back on", {primary}, {1500, 500, 540, 960}, {1380, 80, 540, 960}},
        {"larger than its display now: shrunk, shape kept", {second}, {1920, 0, 720, 1280}, {1920, 0, 553, 984}},
    };
    for (const Case& c : cases) {
        WindowRect got = PlaceWindow(c.displays, c.remembered, 720, 1280);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}
