// Easing curves, tween timing, loops, sequences, callbacks and targets that go away.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Checks easing curves as plain functions, then runs tweens in a World stepped by hand at 60
// frames a second. A tween reads and writes a component's value through a getter and a setter, and
// the tests compare that value and the callback counts after a known number of frames. Durations
// are chosen to fall on whole frames, so 0.5 s is 30 steps. Tweens are tied to a target, which
// lets them be killed through it and makes them end when it is destroyed.
constexpr float kFrame = 1.f / 60.f;

TEST(Easing, EveryCurveMapsZeroToZeroAndOneToOneExactly) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                   Ease::InOutCubic, Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, Ease::InBack, Ease::OutBack,
                   Ease::InOutBack}) {
        // Exact equality is intended: a curve that ended a rounding error away from 1 would leave
        // a tweened value beside its end value. The back curves are at risk, since their ends rest
        // on 2.70158 - 1.70158.
        EXPECT_EQ(evaluateEase(e, 0.f), 0.f) << static_cast<int>(e);
        EXPECT_EQ(evaluateEase(e, 1.f), 1.f) << static_cast<int>(e);
    }
}

// Compares each listed curve with a formula in double precision at steps of 0.05 inside the open
// range; the ends have their own test. The tolerance of 1e-5 allows for the float result.
TEST(Easing, CurvesMatchTheirClosedForms) {
    struct Case {
        Ease ease;
        double (*f)(double);
    };
    const Case cases[] = {
        {Ease::Linear, [](double t) { return t; }},
        {Ease::InQuad, [](double t) { return t * t; }},
        {Ease::OutQuad, [](double t) { return 1 - (1 - t) * (1 - t); }},
        {Ease::InCubic, [](double t) { return t * t * t; }},
        {Ease::OutCubic, [](double t) { return 1 - std::pow(1 - t, 3); }},
        {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
        {Ease::OutQuart, [](double t) { return 1 - std::pow(1 - t, 4); }},
        {Ease::InBack, [](double t) { return 2.70158 * t * t * t - 1.70158 * t * t; }},
        {Ease::OutBack, [](double t) { return 1 + 2.70158 * std::pow(t - 1, 3) + 1.70158 * std::pow(t - 1, 2); }},
    };
    for (const Case& c : cases)
        for (double t = 0.05; t < 1; t += 0.05)
            EXPECT_NEAR(evaluateEase(c.ease, static_cast<float>(t)), c.f(t), 1e-5) << static_cast<int>(c.ease) << " at " << t;
    // At 0.7 the formula gives 1 - 2.70158 * 0.027 + 1.70158 * 0.09, about 1.08, so eased values
    // may leave the range 0 to 1.
    EXPECT_GT(evaluateEase(Ease::OutBack, 0.7f), 1.f) << "back overshoots";
}

struct Target : Component {
    float value = 0;
};

struct TweenFixture : ::testing::Test {
    World world;
    Target* target = world.createObject("t")->addComponent<Target>();
    // Builds a tween of the target's value towards end. The target goes in as first argument,
    // which is how killTarget() finds the tween, and the lambdas hold a plain pointer to it, so
    // they must not run once it is destroyed.
    TweenHandle tweenTo(float end, float duration) {
        Target* t = target;
        return world.tweens().to<float>(t, [t] { return t->value; }, [t](float v) { t->value = v; }, end, duration);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
};

TEST_F(TweenFixture, ReachesTheEndValueExactlyAndCallsBack) {
    int starts = 0, updates = 0, completes = 0;
    tweenTo(10.f, 0.5f).ease(Ease::InOutQuad).onStart([&] { ++starts; }).onUpdate([&] { ++updates; }).onComplete([&] {
        ++completes;
    });
    // Creating the tween writes nothing; the value first changes in a step.
    EXPECT_EQ(target->value, 0.f);
    frames(29);
    EXPECT_LT(target->value, 10.f);
    frames(1);
    EXPECT_EQ(target->value, 10.f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 1);
    // One update per frame, the finishing frame included: 0.5 s * 60 = 30.
    EXPECT_EQ(updates, 30);
    frames(5);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenFixture, DelayAndSpeedBasedDuration) {
    target->value = 2.f;
    // With speedBased() the second argument of tweenTo() is units per second instead of seconds.
    tweenTo(6.f, 2.f).speedBased().delay(0.5f).ease(Ease::Linear);  // 4 units at 2 per second: 2 s
    frames(30);
    EXPECT_EQ(target->value, 2.f);
    frames(60);
    // After the 30 frames of delay, 60 frames at 2 units a second lead from 2 to 4. The tolerance
    // of 0.05 is wider than one frame's travel, 2 / 60 = 0.033.
    EXPECT_NEAR(target->value, 4.f, 0.05f);
    frames(60);
    EXPECT_EQ(target->value, 6.f);
}

TEST_F(TweenFixture, EndlessYoyoGoesBackAndForth) {
    // A loop count of -1 never completes. One leg takes 30 frames, so frame 15 is halfway up,
    // frame 45 halfway down and frame 60 back at the start, with the tween still counted as live.
    tweenTo(1.f, 0.5f).ease(Ease::Linear).loops(-1, LoopType::Yoyo);
    frames(15);
    EXPECT_NEAR(target->value, 0.5f, 1e-4);
    frames(15 + 15);
    EXPECT_NEAR(target->value, 0.5f, 1e-4);  // on the way back
    frames(15);
    EXPECT_NEAR(target->value, 0.f, 1e-4);
    EXPECT_EQ(world.tweens().count(), 1u);
}

TEST_F(TweenFixture, KillingByTargetStopsWithoutCompleting) {
    int completes = 0;
    tweenTo(1.f, 1.f).onComplete([&] { ++completes; });
    tweenTo(1.f, 1.f).onComplete([&] { ++completes; });
    frames(10);
    float mid = target->value;
    // The return value is the number of tweens killed. A kill through the target leaves the value
    // where it was and skips onComplete.
    EXPECT_EQ(world.tweens().killTarget(target), 2);
    frames(100);
    EXPECT_EQ(target->value, mid);
    EXPECT_EQ(completes, 0);
    auto h = tweenTo(5.f, 1.f).onComplete([&] { ++completes; });
    // Passing true finishes the tween first: the value jumps to the end and onComplete runs,
    // without a step.
    h.kill(true);
    EXPECT_EQ(target->value, 5.f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenFixture, DestroyedTargetStopsTheTweenSilently) {
    int calls = 0;
    tweenTo(1.f, 1.f).onUpdate([&] { ++calls; }).onComplete([&] { ++calls; });
    frames(2);
    int before = calls;
    world.destroy(&target->object());
    frames(100);
    EXPECT_EQ(calls, before);
    // The tween is also removed from the manager, not merely left idle.
    EXPECT_EQ(world.tweens().count(), 0u);
}

TEST_F(TweenFixture, SequencePlaysPartsInOrderWithCallbacks) {
    std::vector<std::string> events;
    auto& tw = world.tweens();
    auto seq = tw.sequence(target);
    // Each part takes 15 frames, so the tween ends at frame 15, the interval at 30 and the second
    // tween at 45. The callback between them takes no time.
    tw.append(seq, tweenTo(1.f, 0.25f).ease(Ease::Linear));
    tw.appendCallback(seq, [&] { events.push_back("middle at " + std::to_string(target->value)); });
    tw.appendInterval(seq, 0.25f);
    tw.append(seq, tweenTo(3.f, 0.25f).ease(Ease::Linear));
    seq.onComplete([&] { events.push_back("done"); });
    frames(15);
    EXPECT_EQ(target->value, 1.f);
    frames(15);
    EXPECT_NEAR(target->value, 1.f, 1e-4) << "the interval holds";
    frames(15);
    EXPECT_EQ(target->value, 3.f);
    // Stops the test here on a wrong count, since the next lines index both entries.
    ASSERT_EQ(events.size(), 2u);
    // rfind() with position 0 works as a starts-with test; to_string() prints six decimals, so
    // just the beginning is compared.
    EXPECT_EQ(events[0].rfind("middle at 1.0", 0), 0u);
    EXPECT_EQ(events[1], "done");
}

TEST_F(TweenFixture, RoutineCanAwaitATween) {
    int frameDone = -1, frame = 0;
    auto r = [&]() -> Routine {
        co_await tweenTo(1.f, 0.25f);
        frameDone = frame;
    };
    target->startRoutine(r());
    while (frameDone < 0 && frame < 100) {
        ++frame;
        world.step(kFrame);
    }
    // 0.25 s * 60 = 15: the routine resumes in the very frame in which the tween finishes, not one
    // later.
    EXPECT_EQ(frameDone, 15);
    EXPECT_EQ(target->value, 1.f);
}

TEST_F(TweenFixture, TweenMadeDuringAFrameStartsCountingOnTheNext) {
    struct Maker : engine::Component {
        TweenFixture* fx;
        bool made = false;
        void update() override {
            if (made) return;
            made = true;
            // Made inside step 1, the two-frame tween does not count that step: the value is 0
            // after step 1, 0.5 after step 2 and 1 after step 3.
            fx->tweenTo(1.f, 2.f / 60.f).ease(Ease::Linear);
        }
    };
    world.createObject("m")->addComponent<Maker>()->fx = this;
    frames(1);
    EXPECT_EQ(target->value, 0.f);
    frames(1);
    EXPECT_NEAR(target->value, 0.5f, 1e-5);
    frames(1);
    EXPECT_EQ(target->value, 1.f);
}

TEST_F(TweenFixture, TransformHelpersMoveAndScale) {
    auto& tr = target->transform();
    world.tweens().localMove(tr, {3, 4, 0}, 0.1f);
    world.tweens().scale(tr, {2, 2, 2}, 0.1f);
    // 0.1 s is 6 frames, so ten leave room to finish. Both tweens run on one transform at the same
    // time without disturbing each other.
    frames(10);
    EXPECT_EQ(tr.localPosition(), (Vec3{3, 4, 0}));
    EXPECT_EQ(tr.localScale(), (Vec3{2, 2, 2}));
}

}  // namespace
