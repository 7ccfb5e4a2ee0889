// Pointer positions into bottom-left pixels (plain and high-DPI windows), and small finger ids.
#include <gtest/gtest.h>

#include "engine/platform/PointerMap.h"

namespace {

using engine::PointerMap;
using engine::Vec2;

TEST(PointerMap, WindowPointsBecomeBottomLeftPixels) {
    struct Case {
        const char* what;
        int windowW, windowH, pixelW, pixelH;
        Vec2 in, out;
    };
    // Expected y is the pixel height minus 1 minus the scaled y. For the middle that is 1279 - 640
    // = 639; in the last row 639.5 points become 1279 pixels, which gives 0.
    const Case cases[] = {
        {"top-left corner", 720, 1280, 720, 1280, {0, 0}, {0, 1279}},
        {"bottom-left corner", 720, 1280, 720, 1280, {0, 1279}, {0, 0}},
        {"middle", 720, 1280, 720, 1280, {360, 640}, {360, 639}},
        {"high-DPI: points are half the pixels", 360, 640, 720, 1280, {180, 0}, {360, 1279}},
        {"high-DPI bottom row", 360, 640, 720, 1280, {10, 639.5f}, {20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointerMap m;
        m.setSizes(c.windowW, c.windowH, c.pixelW, c.pixelH);
        Vec2 got = m.fromWindow(c.in.x, c.in.y);
        EXPECT_FLOAT_EQ(got.x, c.out.x);
        EXPECT_FLOAT_EQ(got.y, c.out.y);
    }
}

TEST(PointerMap, TouchesAreNormalisedOverTheDrawable) {
    PointerMap m;
    m.setSizes(360, 640, 720, 1280);
    // The fractions scale by the pixel size, not the window size: 0.5 * 720 = 360, and 1279 - 0.25
    // * 1280 = 959.
    EXPECT_EQ(m.fromNormalised(0.5f, 0.25f), (Vec2{360, 959}));
    EXPECT_EQ(m.fromNormalised(0, 0), (Vec2{0, 1279}));
}

TEST(PointerMap, FingersGetTheLowestFreeId) {
    PointerMap m;
    // Raw finger ids can be any number, even negative; the map hands out small ones from 0 up.
    EXPECT_EQ(m.fingerDown(900001), 0);
    EXPECT_EQ(m.fingerDown(-77), 1);
    EXPECT_EQ(m.fingerDown(900001), 0) << "a repeated press keeps its id";
    m.fingerUp(900001);
    // A finger that is not down answers -1.
    EXPECT_EQ(m.finger(900001), -1);
    EXPECT_EQ(m.finger(-77), 1) << "others keep theirs";
    EXPECT_EQ(m.fingerDown(5), 0) << "the freed id is reused first";
    // Ids 0 and 1 are held by fingers 5 and -77, so the next is 2.
    EXPECT_EQ(m.fingerDown(6), 2);
}

}  // namespace
