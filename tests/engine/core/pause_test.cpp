// A paused world: its clock, fixed steps, routines, schedules and tweens stand still, while the
// components that run while paused still update, on the unscaled time.
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Counter : Component {
    int updates = 0, lates = 0, fixed = 0;
    float lastDt = -1, lastUnscaled = -1;
    void update() override {
        ++updates;
        lastDt = world().deltaTime();
        lastUnscaled = world().unscaledDeltaTime();
    }
    void lateUpdate() override { ++lates; }
    void fixedUpdate() override { ++fixed; }
};

struct Host : Component {};

TEST(PauseTest, EverythingTimedStandsStillAndGoesOnFromWhereItWas) {
    World world;
    auto* game = world.createObject("game")->addComponent<Counter>();
    auto* menu = world.createObject("menu")->addComponent<Counter>();
    menu->setRunsWhilePaused(true);
    Host* host = world.createObject("host")->addComponent<Host>();

    int waited = 0, frameWaits = 0, scheduled = 0;
    float tweened = 0;
    auto seconds = [&]() -> Routine {
        co_await WaitSeconds{0.75f};
        ++waited;
    };
    auto everyFrame = [&]() -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++frameWaits;
        }
    };
    host->startRoutine(seconds());
    host->startRoutine(everyFrame());
    host->invokeRepeating([&] { ++scheduled; }, 0.5f, 0.5f);
    world.tweens().to<float>(host, [&] { return tweened; }, [&](float v) { tweened = v; }, 1.f, 1.f);

    for (int i = 0; i < 30; ++i) world.step(kFrame);  // half a second
    const double time = world.time();
    const uint64_t fixedSteps = world.fixedStepCount(), frame = world.frameCount();
    const int gameUpdates = game->updates, gameFixed = game->fixed, frames = frameWaits, sched = scheduled;
    const float tween = tweened;

    std::vector<bool> heard;
    world.pausedChanged().subscribe([&](bool p) { heard.push_back(p); });
    world.setPaused(true);
    world.setPaused(true);  // a second ask changes nothing and says nothing
    for (int i = 0; i < 300; ++i) world.step(kFrame);

    EXPECT_EQ(world.time(), time);
    EXPECT_EQ(world.fixedStepCount(), fixedSteps);
    EXPECT_EQ(world.frameCount(), frame + 300);  // paused frames still count
    EXPECT_EQ(game->updates, gameUpdates);
    EXPECT_EQ(game->fixed, gameFixed);
    EXPECT_EQ(frameWaits, frames);
    EXPECT_EQ(scheduled, sched);
    EXPECT_EQ(tweened, tween);
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(menu->updates, 330);
    EXPECT_EQ(menu->lates, 330);
    EXPECT_EQ(menu->lastDt, 0.f);
    EXPECT_FLOAT_EQ(menu->lastUnscaled, kFrame);

    world.setPaused(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    // The 0.75 s wait had 0.5 s behind it: 15 more frames of play, not one fewer.
    for (int i = 0; i < 14; ++i) world.step(kFrame);
    EXPECT_EQ(waited, 0);
    world.step(kFrame);
    EXPECT_EQ(waited, 1);
    EXPECT_EQ(game->updates, gameUpdates + 15);
    EXPECT_GT(tweened, tween);
    EXPECT_EQ(scheduled, 1);
}

}  // namespace
