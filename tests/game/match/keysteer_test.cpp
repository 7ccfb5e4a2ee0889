// Steering by keys: the keys move the hero exactly as the same drag by a finger does, point the
// way they say, stop the hero when let go, and leave the pointer to a real finger or mouse.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "game/match/KeySteer.h"
#include "game/match/MatchFixture.h"

namespace {

struct KeySteerMatch : MatchFixture {
    engine::Input& input() { return world->service<engine::Input>(); }
    void begin(uint64_t seed = 4) {
        GameSceneOptions o;
        o.aiCount = 1;
        o.showHoleCount = 0;
        start(o, seed);
        untilPlay();
        freezeComputers();
    }
    engine::Vec3 heroAt() const { return me()->trans->position(); }
    void hold(std::vector<int> keys, int n) {
        for (int key : keys) input().feedKey(key, true);
        frames(n);
        for (int key : keys) input().feedKey(key, false);
    }
};

TEST_F(KeySteerMatch, KeysMoveTheHeroExactlyAsTheSameDragDoes) {
    begin();
    hold({engine::keys::Right}, 50);
    frames(10);
    const engine::Vec3 byKeys = heroAt();
    TearDown();
    SetUp();

    // The same finger by hand, on the frames the keys' finger has: down on the frame after the key
    // went down, sliding 6 px a frame for 30 frames, held, lifted the frame after the key came up.
    begin();
    engine::Vec2 at = input().screenSize() * 0.5f;
    frames(1);
    input().feedTouchDown(KeySteer::kFinger, at);
    frames(1);
    for (int i = 0; i < KeySteer::kSlideFrames; ++i) {
        at.x += KeySteer::kStepPixels;
        input().feedTouchMove(KeySteer::kFinger, at);
        frames(1);
    }
    frames(51 - 2 - KeySteer::kSlideFrames);
    input().feedTouchUp(KeySteer::kFinger, at);
    frames(9);
    EXPECT_EQ(heroAt(), byKeys);
}

TEST_F(KeySteerMatch, TheKeysPointTheWayAndLettingGoStops) {
    namespace k = engine::keys;
    struct Case {
        std::vector<int> keys;
        float dx, dy;  // the sign each axis must move by; 0: (nearly) not at all
    };
    const std::vector<Case> cases = {
        {{k::Right}, 1, 0}, {{'a'}, -1, 0}, {{k::Up}, 0, 1}, {{'s'}, 0, -1},
        {{'w', 'd'}, 1, 1}, {{k::Left, k::Down}, -1, -1}, {{k::Left, k::Right}, 0, 0},
    };
    for (const Case& c : cases) {
        begin();
        const engine::Vec3 from = heroAt();
        hold(c.keys, 40);
        frames(1);
        const engine::Vec3 moved = heroAt() - from;
        auto sign = [](float v) { return v > 0.2f ? 1.f : (v < -0.2f ? -1.f : 0.f); };
        EXPECT_EQ(sign(moved.x), c.dx) << "keys " << c.keys.size() << " first " << c.keys[0] << " moved " << moved.x;
        EXPECT_EQ(sign(moved.y), c.dy) << "keys " << c.keys.size() << " first " << c.keys[0] << " moved " << moved.y;
        const engine::Vec3 stopped = heroAt();
        frames(30);
        EXPECT_LT(engine::Vec3::distance(heroAt(), stopped), 0.05f) << "the hero stops when the keys are let go";
        TearDown();
        SetUp();
    }
}

TEST_F(KeySteerMatch, KeysWaitWhileTheMouseHoldsThePointer) {
    begin();
    engine::Vec2 mid = input().screenSize() * 0.5f;
    input().feedPointerDown(mid);
    frames(2);
    hold({engine::keys::Right}, 20);
    auto* keys = world->findObjectOfType<KeySteer>();
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE(keys->steering());
    EXPECT_EQ(input().touchCount(), 0);
    input().feedPointerUp(mid);
    frames(2);
}

}  // namespace
