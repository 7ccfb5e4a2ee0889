// The camera follower's damped chase, clamping and glide to the centre, and the smoke puff's
// return to the pool.
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/foundation/PoolManager.h"
#include "game/match/BattleSmoke.h"
#include "game/match/Camera2DFollow.h"

namespace {

// A camera whose view is 10 units half-wide (half-height 5, aspect 2) following a bare target.
struct Follow : ::testing::Test {
    engine::World world{engine::World::Options{1, true}};
    Camera2DFollow* follow = nullptr;
    engine::Transform* target = nullptr;
    engine::Transform* cam = nullptr;

    void SetUp() override {
        // The radius is static and outlives a test, so a value left by another one could switch
        // the camera from following to gliding.
        GameSceneMgr::Circle = -1;
        engine::Object* c = world.createObject("Main Camera");
        auto* camera = c->addComponent<engine::Camera>();
        camera->setOrthographicSize(5);
        camera->setAspect(2);
        c->transform().setPosition({0, 0, -10});
        follow = c->addComponent<Camera2DFollow>();
        cam = &c->transform();
        target = &world.createObject("target")->transform();
        // Set before the first step, because the follower does its set-up during that step.
        follow->target = target;
        world.step(1.f / 60.f);  // set-up, before the first frame; the target stands at the origin
    }
    engine::Vec3 at() const { return cam->position(); }
};

TEST_F(Follow, SetUpFitsTheViewInsideTheMapAndInstantFollowClamps) {
    // Half the view, 10 units, comes off the map's 18.3, so the view's edge stops at the map's
    // edge when the camera is at 8.3.
    EXPECT_NEAR(follow->maxWidth, 8.3f, 1e-5);
    EXPECT_FLOAT_EQ(follow->maxHeight, 5.2f);
    struct Case {
        engine::Vec2 hero, want;
    };
    // Each axis is clamped by itself: (-18, 3) is held to -8.3 in x while y stays 3.
    const Case cases[] = {
        {{18, 0}, {8.3f, 0}}, {{-18, 3}, {-8.3f, 3}}, {{2, 17}, {2, 5.2f}}, {{1, -2}, {1, -2}}};
    for (const Case& c : cases) {
        // The target's own depth of 0.7 would show up in the camera's z if the whole position were
        // copied.
        target->setPosition({c.hero.x, c.hero.y, 0.7f});
        follow->InstantFollow();
        EXPECT_NEAR(at().x, c.want.x, 1e-5) << c.hero.x;
        EXPECT_NEAR(at().y, c.want.y, 1e-5) << c.hero.y;
        EXPECT_EQ(at().z, -10.f) << "the camera keeps its own depth";
    }
}

// The share covered is six times the frame time, 0.1 at 60 frames a second, and applies to what is
// left: 0.5 of the 5 units, then a tenth of the remaining 4.5, which makes 0.95.
TEST_F(Follow, EachFrameAtSixtyCoversATenthOfTheWay) {
    target->setPosition({5, 2, 0});
    world.step(1.f / 60.f);
    EXPECT_NEAR(at().x, 0.5f, 1e-5);
    EXPECT_NEAR(at().y, 0.2f, 1e-5);
    world.step(1.f / 60.f);
    EXPECT_NEAR(at().x, 0.95f, 1e-5);
    EXPECT_EQ(at().z, -10.f);
}

TEST_F(Follow, ALongFrameJumpsOntoTheTargetThenClamps) {
    struct Case {
        float dt;
        engine::Vec2 hero, want;
    };
    // At 0.25 s the share would be 1.5, and without the limit a target at (3, -4) would send the
    // camera past it to (4.5, -6). The first case also shows the order: onto the target first,
    // then back inside the map.
    const Case cases[] = {
        {0.25f, {18, 20}, {8.3f, 5.2f}},  // t = 1.5, limited to 1
        {0.25f, {3, -4}, {3, -4}},
        {1.f / 6.f, {3, -4}, {3, -4}},    // t = 1 exactly
    };
    for (const Case& c : cases) {
        // Every case starts from the centre, so the distance covered does not depend on the case
        // before.
        cam->setPosition({0, 0, -10});
        target->setPosition({c.hero.x, c.hero.y, 0});
        world.step(c.dt);
        EXPECT_NEAR(at().x, c.want.x, 1e-4) << c.dt;
        EXPECT_NEAR(at().y, c.want.y, 1e-4) << c.dt;
    }
}

TEST_F(Follow, WithoutATargetTheCameraStays) {
    follow->target = nullptr;
    cam->setPosition({1, 2, -10});
    world.step(1.f / 60.f);
    EXPECT_EQ(at(), (engine::Vec3{1, 2, -10}));
    // The immediate path needs its own check for a missing target, as it does not go through the
    // frame step.
    follow->InstantFollow();
    EXPECT_EQ(at(), (engine::Vec3{1, 2, -10}));
}

TEST(Interpolate, TIsLimitedToZeroThroughOne) {
    struct Case {
        float t;
        engine::Vec2 want;
    };
    // Outside the range the ends hold: -1 gives the start (2, 4) and not (0, 8), and 3 gives the
    // end (4, 0) and not (8, -8).
    const Case cases[] = {{-1, {2, 4}}, {0, {2, 4}}, {0.5f, {3, 2}}, {1, {4, 0}}, {3, {4, 0}}};
    for (const Case& c : cases) {
        engine::Vec2 p = Camera2DFollow::Interpolate({2, 4}, {4, 0}, c.t);
        EXPECT_FLOAT_EQ(p.x, c.want.x) << c.t;
        EXPECT_FLOAT_EQ(p.y, c.want.y) << c.t;
    }
}

// On the real scene: the player's hero is the target, and the zone decides between follow and glide.
using MatchCamera = MatchFixture;

TEST_F(MatchCamera, FollowsThePlayerUntilTheZoneIsNearlyClosedThenGlidesToTheCentre) {
    struct Case {
        // Zero and below count as no zone, so a small radius starts the glide only when it is
        // positive.
        float circle;
        bool glide;
    };
    // The default minZoneRadius is 5: the glide starts once the radius is 6 or less.
    const Case cases[] = {{-1, false}, {0, false}, {6.01f, false}, {6, true}, {5.2f, true}, {0.5f, true}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        start({.aiCount = 1, .showHoleCount = 0});
        freezeComputers();
        // The follower gets its target during this frame, so positions set any earlier could be
        // overwritten by set-up.
        frames(1);
        Camera2DFollow* follow = mgr()->camerFollow;
        ASSERT_EQ(follow->target, me()->trans);
        engine::Transform* cam = follow->trans;
        // The hero stands across the centre from the camera, so the two movements end in clearly
        // different places.
        me()->trans->setPosition({-3, 1, 0});
        cam->setPosition({4, 3, -10});
        GameSceneMgr::Circle = c.circle;
        frames(1);
        // From (4, 3) a glide gives (3.96, 2.97) and following gives (3.3, 2.8), far enough apart
        // for the tolerance to tell them from each other.
        engine::Vec3 want = c.glide ? engine::Vec3{4 * 0.99f, 3 * 0.99f, -10}  // a hundredth of the way home
                                    : engine::Vec3{4 - 0.7f, 3 - 0.2f, -10};    // a tenth of the way to the hero
        EXPECT_NEAR(cam->position().x, want.x, 1e-4) << c.circle;
        EXPECT_NEAR(cam->position().y, want.y, 1e-4) << c.circle;
        EXPECT_EQ(cam->position().z, -10.f) << c.circle;
    }
}

TEST_F(MatchCamera, SetUpPutsTheCameraOnThePlayerAtOnceWithinTheMap) {
    start({.aiCount = 1, .showHoleCount = 0});
    frames(1);
    Camera2DFollow* follow = mgr()->camerFollow;
    engine::Vec3 hero = me()->trans->position();
    // The expected place is worked out from wherever the hero starts, so the test holds for a
    // start near the map's edge as well as in the middle.
    EXPECT_NEAR(follow->trans->position().x, engine::clampf(hero.x, -follow->maxWidth, follow->maxWidth), 1e-4);
    EXPECT_NEAR(follow->trans->position().y, engine::clampf(hero.y, -follow->maxHeight, follow->maxHeight), 1e-4);
    // A limit of zero or less would mean the view is at least as wide as the map, leaving the
    // clamp no range to work in.
    EXPECT_GT(follow->maxWidth, 0.f);
    EXPECT_LT(follow->maxWidth, 18.3f);
}

// Smoke puffs from a pool of two.
struct Smoke : ::testing::Test {
    engine::World world{engine::World::Options{1, true}};
    engine::Template smoke;
    PoolManager* pool = nullptr;

    void SetUp() override {
        world.registerTemplate("Game/Smoke", [](engine::World& w) {
            engine::Object* o = w.createObject("Smoke");
            o->addComponent<BattleSmoke>();
            return o;
        });
        smoke = world.loadTemplate("Game/Smoke");
        pool = world.createObject("PoolManager")->addComponent<PoolManager>();
        // Just two copies, so a test can empty the pool and can tell which copy the next Get
        // returns.
        pool->Init(smoke, 2);
        world.step(1.f / 60.f);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1.f / 60.f);
    }
};

TEST_F(Smoke, EveryPuffIsBackInThePoolHalfASecondAfterItAppeared) {
    engine::Transform* a = pool->Get(smoke);
    frames(10);
    engine::Transform* b = pool->Get(smoke);
    EXPECT_EQ(pool->WaitingCount("Smoke"), 0u);
    // Half a second is 30 frames: the first puff has now been out for 38 and is back, the second
    // for 28 and still shows. Three more frames take the second to 31.
    frames(28);
    EXPECT_FALSE(a->object().activeSelf()) << "a has been out for 38/60 s";
    EXPECT_TRUE(b->object().activeSelf()) << "b has been out for 28/60 s";
    frames(3);
    EXPECT_FALSE(b->object().activeSelf());
    EXPECT_EQ(pool->WaitingCount("Smoke"), 2u);
}

TEST_F(Smoke, APuffTakenBackEarlyAndShownAgainGetsAFreshHalfSecond) {
    engine::Transform* a = pool->Get(smoke);
    frames(12);  // 0.2 s
    pool->BackToPool(a);
    // Copies come out in the order they went in, so the one that never left is ahead of the
    // returned one and has to be taken first.
    pool->Get(smoke);  // the other copy
    engine::Transform* again = pool->Get(smoke);
    ASSERT_EQ(again, a);
    // The first showing's wait would have run out at frame 30 of these 36, so a puff that is still
    // visible proves the old wait no longer counts.
    frames(24);  // 0.6 s after a first appeared, 0.4 s after it appeared again
    EXPECT_TRUE(a->object().activeSelf()) << "the first showing's wait was dropped with it";
    // Now 32 frames since it was shown again, just past its own half second.
    frames(8);
    EXPECT_FALSE(a->object().activeSelf());
}

}  // namespace
