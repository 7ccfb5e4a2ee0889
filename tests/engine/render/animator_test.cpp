// Frame animator: default state, switching, timing, looping and one-shot states, bad names.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace engine;

// Members are built in the order written, so the world comes before the hero and the renderer is
// in place before the animator. The four frames are 16-pixel cells of one texture, and the tests
// refer to them by index. "stand" is added first and so becomes the default state.
struct Fixture {
    World world;
    TexturePtr tex = Texture::solid(64, 16, Color::white());
    std::vector<SpritePtr> frames;
    Object* hero = world.createObject("hero");
    SpriteRenderer* renderer = hero->addComponent<SpriteRenderer>();
    Animator* animator = hero->addComponent<Animator>();

    Fixture() {
        for (int i = 0; i < 4; ++i)
            frames.push_back(Sprite::create(tex, {16.f * i, 0, 16, 16}, {0.5f, 0.5f}, 16, "f" + std::to_string(i)));
        animator->addState("stand", {frames[0]}, 1, true);
        animator->addState("run", {frames[1], frames[2], frames[3]}, 15, true);
        animator->addState("dead", {frames[2], frames[3]}, 15, false);
        animator->addState("fail", {frames[3]}, 1, false);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(1.f / 60.f);
    }
    // Compares sprite pointers, not pixels, which is why every frame must be a separate sprite. -1
    // means that none of the four is showing.
    int shown() const {
        for (int i = 0; i < 4; ++i)
            if (renderer->sprite() == frames[i]) return i;
        return -1;
    }
};

TEST(Animator, FirstStateIsTheDefaultAndPlayIsByName) {
    Fixture f;
    EXPECT_EQ(f.animator->currentStateName(), "stand");
    EXPECT_TRUE(f.animator->isPlaying());
    EXPECT_EQ(f.shown(), 0);
    for (const char* state : {"run", "dead", "fail", "stand"}) {
        f.animator->play(state);
        EXPECT_EQ(f.animator->currentStateName(), state);
        EXPECT_TRUE(f.animator->isPlaying());
    }
}

TEST(Animator, LoopingStateAdvancesWithTheFrameClock) {
    Fixture f;
    f.animator->play("run");  // 15 fps at 60 frames per second: 4 frames per picture
    struct Step {
        int steps;
        int picture;
    };
    // After 2 frames (t = 1/30), 6 (t = 0.1), 10, 14 (wrapped to the first again), 18.
    const Step table[] = {{2, 1}, {4, 2}, {4, 3}, {4, 1}, {4, 2}};
    // The step counts add up from row to row. Each check falls midway between two picture changes
    // (frames 4, 8, 12, 16), so float rounding cannot tip the result: 10 frames at 15 fps is 2.5
    // pictures, which is index 2 of "run", or frames[3].
    for (const Step& s : table) {
        f.steps(s.steps);
        EXPECT_EQ(f.shown(), s.picture) << "at t = " << f.animator->stateTime();
    }
}

TEST(Animator, PlayingTheCurrentStateAgainDoesNotRestartIt) {
    Fixture f;
    f.animator->play("run");
    for (int i = 0; i < 6; ++i) {
        f.animator->play("run");  // as a hero does every frame
        f.steps(1);
    }
    // Six frames are 0.1 s, or 1.5 pictures, so the second picture of "run" is due. A restart on
    // each call would keep showing picture 1.
    EXPECT_EQ(f.shown(), 2) << "calling play each frame must not freeze the first picture";
    // The second argument forces a restart, and the first picture is back at once, without a step.
    f.animator->play("run", true);
    EXPECT_EQ(f.shown(), 1);
    EXPECT_FLOAT_EQ(f.animator->stateTime(), 0);
}

TEST(Animator, OneShotStateStopsOnItsLastFrame) {
    Fixture f;
    f.animator->play("dead");
    // Half a second is well past the two pictures. A looping state would show picture 3 here as
    // well (7 mod 2 = 1), so isPlaying is what tells the two apart.
    f.steps(30);
    EXPECT_EQ(f.shown(), 3);
    EXPECT_FALSE(f.animator->isPlaying());
    EXPECT_EQ(f.animator->currentStateName(), "dead");
    f.animator->play("dead");
    EXPECT_EQ(f.shown(), 3) << "a finished one-shot stays finished when played again";
    f.animator->play("run");
    EXPECT_TRUE(f.animator->isPlaying());
    EXPECT_EQ(f.shown(), 1);
}

TEST(Animator, UnknownStateIsLoggedAndChangesNothing) {
    Fixture f;
    f.animator->play("run");
    LogCapture log;
    f.animator->play("jump");
    EXPECT_EQ(f.animator->currentStateName(), "run");
    EXPECT_TRUE(log.contains("no state \"jump\""));
}

TEST(Animator, DrivesASpriteRendererOnAChild) {
    World world;
    Object* root = world.createObject("hero");
    Object* skin = world.createObject("skin", &root->transform());
    auto* r = skin->addComponent<SpriteRenderer>();
    auto tex = Texture::solid(2, 1, Color::white());
    auto a = Sprite::create(tex, {0, 0, 1, 1}), b = Sprite::create(tex, {1, 0, 1, 1});
    auto* anim = root->addComponent<Animator>();
    anim->addState("run", {a, b}, 30, true);
    // The sprite reaches the child's renderer from addState alone, before any play or step.
    EXPECT_EQ(r->sprite(), a);
    // Two steps make 1/30 s, exactly the length of one picture at 30 fps.
    world.step(1.f / 60.f);
    world.step(1.f / 60.f);
    EXPECT_EQ(r->sprite(), b);
}

}  // namespace
