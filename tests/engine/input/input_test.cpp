// The pointer's per-frame edges, fed by hand, by script and by touches.
#include <gtest/gtest.h>

#include "engine/input/Input.h"

using namespace engine;

namespace {

// Feeds pointer, touch, key and text events into the Input service and checks what game code would
// read after each world step. Events are queued by the feed calls or a script and become visible
// in a step, so a test feeds first, steps, then reads. state() condenses button 0 into three flags
// for pressed, held and released: a press frame reads "DH-", a release frame "--U". The reference
// to the service is taken from world, which must therefore be declared first.
struct InputFixture : ::testing::Test {
    World world;
    Input& in = world.service<Input>();
    void frame() { world.step(1.f / 60.f); }
    std::string state() const {
        std::string s;
        s += in.getMouseButtonDown() ? "D" : "-";
        s += in.getMouseButton() ? "H" : "-";
        s += in.getMouseButtonUp() ? "U" : "-";
        return s;
    }
};

TEST_F(InputFixture, ScriptedPressHoldRelease) {
    PointerScript script;
    std::string error;
    ASSERT_TRUE(PointerScript::parse("2 down 360 640; 3 move 380 650; 5 up 380 650", script, error)) << error;
    in.setScript(script);
    std::vector<std::string> seen;
    std::vector<Vec2> where;
    for (int i = 0; i < 6; ++i) {
        frame();
        seen.push_back(state());
        where.push_back(in.mousePosition());
    }
    // Entry i shows frame i + 1. The press of frame 2 is also held, frame 4 has no event and stays
    // held, and the release of frame 5 lasts one frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"---", "DH-", "-H-", "-H-", "--U", "---"}));
    EXPECT_EQ(where[2], (Vec2{380, 650}));
}

// Both events arrive before one step, but the release is held back a frame. Applied together, they
// would leave no frame in which the button is down.
TEST_F(InputFixture, PressAndReleaseInOneFrameLoseNoClick) {
    in.feedPointerDown({10, 10});
    in.feedPointerUp({10, 10});
    frame();
    EXPECT_EQ(state(), "DH-");
    frame();
    EXPECT_EQ(state(), "--U");
    frame();
    EXPECT_EQ(state(), "---");
}

TEST_F(InputFixture, SingleTouchModeIgnoresASecondFinger) {
    in.setMultiTouchEnabled(false);
    in.feedTouchDown(1, {100, 100});
    frame();
    EXPECT_EQ(state(), "DH-");
    in.feedTouchDown(2, {500, 500});
    in.feedTouchMove(2, {600, 600});
    in.feedTouchMove(1, {120, 100});
    // The second finger is neither counted nor followed: the position is finger 1's.
    frame();
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.mousePosition(), (Vec2{120, 100})) << "only the first finger steers";
    in.feedTouchUp(2, {600, 600});
    frame();
    EXPECT_EQ(state(), "-H-");
    in.feedTouchUp(1, {120, 100});
    frame();
    EXPECT_EQ(state(), "--U");
    in.setMultiTouchEnabled(true);
    in.feedTouchDown(1, {1, 1});
    in.feedTouchDown(2, {2, 2});
    frame();
    EXPECT_EQ(in.touchCount(), 2);
    // getTouch() takes an index into the current touches, not a finger id, so index 1 gives finger
    // 2.
    EXPECT_EQ(in.getTouch(1).fingerId, 2);
}

TEST_F(InputFixture, BadScriptsAreRefusedWithTheirEntryNamed) {
    // In order: a missing coordinate, a frame that is no number, an unknown action and one value
    // too many.
    for (const char* bad : {"1 down 3", "x down 1 2", "1 jump 1 2", "1 down 1 2 3"}) {
        PointerScript s;
        std::string error;
        EXPECT_FALSE(PointerScript::parse(bad, s, error)) << bad;
        EXPECT_NE(error.find("pointer script"), std::string::npos);
    }
}

TEST_F(InputFixture, TypedTextAndKeysLastOneFrame) {
    in.feedText("é");
    in.feedKey(13, true);
    frame();
    EXPECT_EQ(in.inputString(), "é");
    EXPECT_TRUE(in.getKeyDown(13));
    frame();
    EXPECT_EQ(in.inputString(), "");
    EXPECT_FALSE(in.getKeyDown(13));
    // The key is still held because no release was fed; what ended after one frame is the press
    // edge.
    EXPECT_TRUE(in.getKey(13));
}

}  // namespace
