// The object pool, the singleton base, and the shared helpers of the foundation and crowd rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/crowd/MathUtil.h"
#include "game/crowd/TransformExtension.h"
#include "engine/core/World.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/GameWorld.h"
#include "game/foundation/MonoSingleton.h"
#include "game/foundation/PoolManager.h"

namespace {

// Checks that pooled objects are filed by name and handed out in order, that a singleton is looked
// for before it is made, and that the small shuffle, transform and type helpers give exact
// results. The pool tests share this fixture, built anew for each test, whose world holds the pool
// as a component. The singleton tests build a world of their own and hand it to GameWorld,
// clearing that pointer again before the world goes out of scope.
struct PoolFixture : ::testing::Test {
    engine::World world;
    // Members are built in the order written, so world must stay above this line, which already
    // creates an object in it.
    PoolManager* pool = world.createObject("PoolManager")->addComponent<PoolManager>();
    engine::Template card{"Pai", [](engine::World& w) { return w.createObject("Pai"); }};
};

TEST_F(PoolFixture, InitGrowsBySizeUnlessAlreadyThatFull) {
    EXPECT_EQ(PoolManager::Instance, pool);
    pool->Init(card, 3);
    EXPECT_EQ(pool->WaitingCount("Pai"), 3u);
    pool->Init(card, 10);
    // The list holds 3, fewer than 10, so 10 are added for 13. The same call again finds 13, which
    // is enough, and adds none.
    EXPECT_EQ(pool->WaitingCount("Pai"), 13u) << "a list holding fewer grows by size, not up to it";
    pool->Init(card, 10);
    EXPECT_EQ(pool->WaitingCount("Pai"), 13u);
    for (auto* c : pool->transform().children()) {
        EXPECT_EQ(c->object().name(), "Pai") << "copies carry exactly the template's name";
        EXPECT_FALSE(c->object().activeSelf());
    }
}

TEST_F(PoolFixture, ObjectsComeBackOutInTheOrderTheyWentIn) {
    pool->Init(card, 2);
    auto* a = pool->Get(card);
    auto* b = pool->Get(card);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->object().activeSelf());
    EXPECT_EQ(a->parent(), &pool->transform()) << "still a child of the pool until placed";
    auto* c = pool->Get(card);  // the list ran dry: five more are made
    ASSERT_TRUE(c);
    // Five were made and one of them was handed out, which leaves four waiting.
    EXPECT_EQ(pool->WaitingCount("Pai"), 4u);
    pool->BackToPool(b);
    pool->BackToPool(a);
    pool->BackToPool(a);  // twice files it once
    EXPECT_EQ(pool->WaitingCount("Pai"), 6u);
    // The four left from the batch of five were waiting before b and a came back, so they have to
    // be drained first. Then b precedes a, in the order of their return.
    for (int i = 0; i < 4; ++i) pool->Get(card);
    EXPECT_EQ(pool->Get(card), b);
    EXPECT_EQ(pool->Get(card), a);
}

TEST_F(PoolFixture, RenamedObjectIsFiledUnderItsNewName) {
    auto* a = pool->Get(card);
    a->object().setName("Smoke");
    auto* elsewhere = world.createObject("elsewhere");
    a->setParent(&elsewhere->transform());
    // Filing goes by the name the object has when it is returned, not by the template it came
    // from. The return also takes it back from its other parent and switches it off.
    pool->BackToPool(a);
    EXPECT_EQ(pool->WaitingCount("Smoke"), 1u);
    EXPECT_EQ(a->parent(), &pool->transform());
    EXPECT_FALSE(a->object().activeSelf());
}

TEST_F(PoolFixture, EmptyTemplateAndDestroyedWaitingObjectsAreSafe) {
    engine::LogCapture logs;
    EXPECT_EQ(pool->Get(engine::Template{}), nullptr);
    EXPECT_TRUE(logs.contains("empty template"));
    pool->Init(card, 2);
    // One of the two waiting copies is destroyed without the pool being told. Get has to pass over
    // it and still hand out an object.
    world.destroy(&pool->transform().child(0)->object());
    EXPECT_NE(pool->Get(card), nullptr);
    // Destroying the pool's object has to clear Instance too, or later callers would follow a
    // dangling pointer.
    world.destroy(&pool->object());
    EXPECT_EQ(PoolManager::Instance, nullptr);
}

struct Service : MonoSingleton<Service> {
    int awakes = 0;
    void OnAwake() override { ++awakes; }
};

}  // namespace

namespace Supports {
// Declared in a named namespace because the test below expects that namespace, joined with a dot,
// in the name of the created object.
struct PlatformProbe : MonoSingleton<PlatformProbe> {};
}  // namespace Supports

namespace {

TEST(MonoSingletonTest, FindsAnExistingComponentBeforeCreatingOne) {
    engine::World world;
    GameWorld::set(&world);
    auto* existing = world.createObject("holder")->addComponent<Service>();
    EXPECT_EQ(Service::Instance(), existing);
    // Still one object: the lookup made no holder of its own.
    EXPECT_EQ(world.objectCount(), 1u);
    GameWorld::set(nullptr);
}

TEST(MonoSingletonTest, CreatesAnObjectNamedAfterTheTypeAndForgetsItAtQuit) {
    engine::World world;
    GameWorld::set(&world);
    auto* p = Supports::PlatformProbe::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->object().name(), "Supports.PlatformProbe");
    EXPECT_EQ(Supports::PlatformProbe::Instance(), p);
    // Once quitting has begun, Instance must neither return the old object nor make a new one.
    world.quit();
    EXPECT_EQ(Supports::PlatformProbe::Existing(), nullptr);
    EXPECT_EQ(Supports::PlatformProbe::Instance(), nullptr) << "after quitting begins the old instance is not returned";
    GameWorld::set(nullptr);
}

TEST(MathUtilTest, RandomSortIsAPermutationWithEveryOrderReachable) {
    // The fixed seed keeps the draws repeatable, so the counts below do not vary from run to run.
    engine::Random rng(3);
    EXPECT_TRUE(MathUtil::RandomSort(std::vector<int>{}, rng).empty());
    EXPECT_EQ(MathUtil::RandomSort(std::vector<int>{9}, rng), std::vector<int>{9});
    const std::vector<int> in{1, 2, 3};
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        auto out = MathUtil::RandomSort(in, rng);
        ASSERT_TRUE(std::is_permutation(out.begin(), out.end(), in.begin()));
        ++seen[out];
    }
    EXPECT_EQ(in, (std::vector<int>{1, 2, 3})) << "the input is left as it is";
    ASSERT_EQ(seen.size(), 6u);
    // Three values have 6 orders, so 6000 draws give about 1000 each. The standard deviation is
    // near 29, which puts the limit of 150 at about five of them.
    for (auto& [order, n] : seen) EXPECT_NEAR(n, 1000, 150);
}

TEST(TransformExtensionTest, EachSetterChangesOneComponent) {
    engine::World world;
    auto* parent = world.createObject("p");
    parent->transform().setLocalPosition({10, 0, 0});
    auto& t = world.createObject("c", &parent->transform())->transform();
    t.setLocalPosition({1, 2, 3});
    // SetPosX works in world space: under a parent at x = 10, world x 0 is local x -10.
    TransformExtension::SetPosX(t, 0);
    EXPECT_EQ(t.localPosition(), (engine::Vec3{-10, 2, 3}));
    TransformExtension::SetLocalPosY(t, 7);
    TransformExtension::SetLocalPosZ(t, 0.5f);
    EXPECT_EQ(t.localPosition(), (engine::Vec3{-10, 7, 0.5f}));
    TransformExtension::SetLocalScaleX(t, -1);
    EXPECT_EQ(t.localScale(), (engine::Vec3{-1, 1, 1}));

    // The setters can take a type local to this function only because they are templates. They
    // need no more of it than these get and set pairs.
    struct Rect {
        engine::Vec2 pos{3, 4}, size{5, 6};
        engine::Vec2 anchoredPosition() const { return pos; }
        void setAnchoredPosition(engine::Vec2 v) { pos = v; }
        engine::Vec2 sizeDelta() const { return size; }
        void setSizeDelta(engine::Vec2 v) { size = v; }
    } r;
    TransformExtension::SetAnchoredPosX(r, -10);
    EXPECT_EQ(r.pos, (engine::Vec2{-10, 4}));
    TransformExtension::SetHeight(r, 1);
    EXPECT_EQ(r.size, (engine::Vec2{5, 1}));
}

// Pins numbers and spellings, so inserting or reordering enumerators ahead of these values fails
// here.
TEST(GameTypesTest, ValuesAreFixedIntegers) {
    EXPECT_EQ(static_cast<int>(DIR::RightDown), 6);
    EXPECT_EQ(static_cast<int>(AIState::Rest), 3);
    EXPECT_EQ(static_cast<int>(HeroDeadWay::Timeout), 4);
    EXPECT_STREQ(HeroDeadWayName(HeroDeadWay::AllSoldierFallInHole), "AllSoldierFallInHole");
    // The constant is one degree in radians, 3.14159 / 180, not the ratio of a circle.
    EXPECT_FLOAT_EQ(GameConsts::PI, 0.0174533f);
    EXPECT_STREQ(GameConsts::KEY_SOLDIER_COUNT, "SoldierCout");
}

}  // namespace
