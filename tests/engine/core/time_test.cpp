// The headless clock, fixed steps, routines, schedules.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Drives a headless World by hand in sixtieth-of-a-second steps and checks when fixed updates,
// routines and delayed calls take effect. The tests attach work to a component, advance the world
// with step() and compare counters or recorded events. Simulated time moves through step() alone,
// so results can be stated as exact frame counts without waiting on a real clock. Routines and
// schedules belong to the component that started them, so several tests switch off or destroy that
// owner and check that its work ends too.
constexpr float kFrame = 1.f / 60.f;

struct Host : Component {};

struct WorldWithHost : ::testing::Test {
    World world;
    // Must stay below world: members are initialised in declaration order, and this one creates
    // its object through world.
    Host* host = world.createObject("host")->addComponent<Host>();
    // Returns the 1-based number of the step after which done() first held, or -1 once limit steps
    // have passed. The condition is tested after stepping, so one that already holds still costs a
    // step.
    int frameOf(std::function<bool()> done, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            world.step(kFrame);
            if (done()) return i;
        }
        return -1;
    }
};

TEST_F(WorldWithHost, FixedStepsRunFiftyTimesPerSimulatedSecond) {
    struct Counter : Component {
        int n = 0;
        void fixedUpdate() override { ++n; }
    };
    auto* c = world.createObject("c")->addComponent<Counter>();
    for (int i = 0; i < 60; ++i) world.step(kFrame);
    // Sixty frames make one second, which is 50 steps of 0.02 s. The next 600 frames make ten
    // seconds and add 500, giving 550.
    EXPECT_EQ(c->n, 50);
    for (int i = 0; i < 600; ++i) world.step(kFrame);
    EXPECT_EQ(c->n, 550);
    // A long frame runs every step it owes, up to the 1/3 s cap.
    world.step(1.0f);
    // Capped at 1/3 s, the long frame owes 0.333 / 0.02 = 16 whole steps, so 550 + 16 = 566;
    // without the cap it would owe 50.
    EXPECT_EQ(c->n, 566);
}

TEST_F(WorldWithHost, WaitOfThreeQuartersOfASecondResumesAfter45Frames) {
    int resumedAt = -1;
    int frame = 0;
    // The closure is kept in a named variable because a coroutine lambda reaches its captures
    // through the closure object. A temporary closure would be gone by the time the routine
    // resumed.
    auto r = [&]() -> Routine {
        co_await WaitSeconds{0.75f};
        resumedAt = frame;
    };
    host->startRoutine(r());
    while (resumedAt < 0 && frame < 100) {
        // Counted before stepping, so a routine resumed inside step() reads the number of the
        // current frame: 0.75 s * 60 = 45.
        ++frame;
        world.step(kFrame);
    }
    EXPECT_EQ(resumedAt, 45);
}

TEST_F(WorldWithHost, StartingARoutineRunsItToItsFirstWait) {
    std::vector<std::string> steps;
    auto r = [&]() -> Routine {
        steps.push_back("begin");
        co_await NextFrame{};
        steps.push_back("frame");
        co_await NextFixedStep{};
        steps.push_back("fixed");
        co_await EndOfFrame{};
        steps.push_back("end");
    };
    auto h = host->startRoutine(r());
    // No step has been made yet: startRoutine() itself ran the body up to its first co_await.
    EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(h.running());
    world.step(kFrame);
    EXPECT_EQ(steps.back(), "frame");
    // A frame of 1/60 s is shorter than a fixed step of 0.02 s, so not every frame contains one
    // and the number of steps is left open. A timeout would show in the comparison below.
    frameOf([&] { return steps.back() == "end"; });
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "frame", "fixed", "end"}));
    EXPECT_FALSE(h.running());
}

TEST_F(WorldWithHost, RoutinesAwaitPredicatesAndOtherRoutines) {
    bool flag = false;
    std::vector<int> order;
    auto child = [&]() -> Routine {
        co_await WaitUntil{[&] { return flag; }};
        order.push_back(1);
    };
    auto parent = [&]() -> Routine {
        // The parent stays suspended until the child's body has ended, so 1 is recorded before 2.
        co_await child();
        order.push_back(2);
    };
    host->startRoutine(parent());
    for (int i = 0; i < 5; ++i) world.step(kFrame);
    EXPECT_TRUE(order.empty());
    flag = true;
    frameOf([&] { return order.size() == 2; }, 5);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(WorldWithHost, RoutineStoppedWithItsOwnerNeverResumes) {
    // Its destructor makes the release of the coroutine frame visible. The routine loops forever,
    // so the local can only die when the frame is destroyed.
    struct Local {
        int* counter;
        ~Local() { ++*counter; }
    };
    int resumed = 0, destroyedLocals = 0;
    auto r = [&]() -> Routine {
        Local l{&destroyedLocals};
        for (;;) {
            co_await NextFrame{};
            ++resumed;
        }
    };
    host->startRoutine(r());
    world.step(kFrame);
    EXPECT_EQ(resumed, 1);
    world.destroy(&host->object());
    EXPECT_EQ(destroyedLocals, 1) << "the routine's frame is freed with its owner";
    for (int i = 0; i < 5; ++i) world.step(kFrame);
    EXPECT_EQ(resumed, 1);
}

TEST_F(WorldWithHost, StopAllAndDeactivationEndRoutines) {
    int a = 0;
    auto r = [&]() -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++a;
        }
    };
    host->startRoutine(r());
    host->stopAllRoutines();
    world.step(kFrame);
    EXPECT_EQ(a, 0);
    auto h = host->startRoutine(r());
    host->object().setActive(false);
    EXPECT_FALSE(h.running());
    // Switching the owner on again does not revive the routine; it would have to be started anew.
    host->object().setActive(true);
    world.step(kFrame);
    EXPECT_EQ(a, 0);
    // An empty Routine is accepted and yields a handle that is not running.
    EXPECT_FALSE(host->startRoutine(Routine{}).running());
}

// Switching an owner off again and again (a pooled object) must stop what it started each time,
// child routines included, and never what another owner started.
TEST_F(WorldWithHost, EverySwitchingOffStopsWhatWasStartedSinceAndOnlyThat) {
    Host* other = world.createObject("other")->addComponent<Host>();
    int mine = 0, theirs = 0;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    };
    auto parent = [&]() -> Routine { co_await counter(mine); };
    other->startRoutine(counter(theirs));
    for (int round = 0; round < 3; ++round) {
        // Round 1 wraps the counter in a parent, so switching off has to reach a child that is
        // being awaited as well as the routine that was started directly.
        auto h = round == 1 ? host->startRoutine(parent()) : host->startRoutine(counter(mine));
        world.step(kFrame);
        world.step(kFrame);
        const int before = mine;
        EXPECT_GT(before, 0) << "round " << round;
        host->object().setActive(false);
        EXPECT_FALSE(h.running()) << "round " << round;
        world.step(kFrame);
        EXPECT_EQ(mine, before) << "round " << round;
        host->object().setActive(true);
        world.step(kFrame);
        EXPECT_EQ(mine, before) << "round " << round;
        mine = 0;
    }
    // Each round makes four steps and the other owner stays active throughout, so its routine
    // counts 3 * 4 = 12.
    EXPECT_EQ(theirs, 12);
    // An owner without routines being destroyed leaves the others running.
    world.destroy(world.createObject("idle")->addComponent<Host>());
    world.step(kFrame);
    EXPECT_EQ(theirs, 13);
}

TEST_F(WorldWithHost, RoutineMayStopItselfOrDestroyItsOwner) {
    int after = 0;
    auto r = [&]() -> Routine {
        co_await NextFrame{};
        world.destroy(&host->object());
        ++after;  // still runs to its next suspension; the frame is freed only afterwards
        co_await NextFrame{};
        ++after;
    };
    host->startRoutine(r());
    for (int i = 0; i < 3; ++i) world.step(kFrame);
    // The first step destroys the owner and still reaches the first increment. The second wait is
    // never resumed, so the remaining steps add nothing.
    EXPECT_EQ(after, 1);
}

TEST_F(WorldWithHost, RepeatingScheduleWithoutDelayFiresAtOnceThenEvery60Frames) {
    struct Starter : Component {
        std::vector<int>* firedAt = nullptr;
        int frame = 0;
        void update() override {
            ++frame;
            // The callback records the current frame: 3 for the zero delay, then 63 and 123 at 60
            // frames a second. The next call would come at 183, beyond the 130 steps made.
            if (frame == 3) invokeRepeating([this] { firedAt->push_back(frame); }, 0.f, 1.f);
        }
    };
    std::vector<int> firedAt;
    auto* s = world.createObject("s")->addComponent<Starter>();
    // Has to be set before frame 3, when the callback starts writing through this pointer.
    s->firedAt = &firedAt;
    for (int i = 0; i < 130; ++i) world.step(kFrame);
    EXPECT_EQ(firedAt, (std::vector<int>{3, 63, 123}));
}

TEST_F(WorldWithHost, ZeroDelayScheduleMadeDuringTheFrameRunsWithinIt) {
    struct Maker : Component {
        int fired = 0;
        bool made = false;
        void lateUpdate() override {
            // Limits the test to one schedule, so a count of 1 after a single step proves that the
            // call ran in the frame that made it.
            if (made) return;
            made = true;
            invoke([this] { ++fired; }, 0.f);
        }
    };
    auto* m = world.createObject("m")->addComponent<Maker>();
    world.step(kFrame);
    EXPECT_EQ(m->fired, 1);
}

TEST_F(WorldWithHost, SchedulesDieWithTheirOwnerAndCanBeCancelled) {
    int fired = 0;
    // Three schedules end in three ways: through the handle, through cancelInvokes() and with the
    // owner. The 30 frames last 0.5 s, well past the 0.1 s delay, so a survivor would have fired.
    auto h = host->invoke([&] { ++fired; }, 0.1f);
    EXPECT_TRUE(h.pending());
    h.cancel();
    host->invoke([&] { ++fired; }, 0.1f);
    host->cancelInvokes();
    host->invokeRepeating([&] { ++fired; }, 0.1f, 0.1f);
    world.destroy(&host->object());
    for (int i = 0; i < 30; ++i) world.step(kFrame);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(world.schedules().count(), 0u);
}

TEST_F(WorldWithHost, RepeatingScheduleRejectsAZeroPeriod) {
    LogCapture logs;
    int fired = 0;
    host->invokeRepeating([&] { ++fired; }, 0.f, 0.f);
    for (int i = 0; i < 10; ++i) world.step(kFrame);
    // The first call still happens; it is the repetition that a zero period rules out, and the log
    // names the period.
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(logs.contains("period"));
}

}  // namespace
