// Holes on the real scene: which stay open, what falls in, and how each hero's leaving is recorded.
#include <set>
#include <string>

#include "MatchFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using Holes = MatchFixture;

// The prefix test works because a backward search from position 0 can match nowhere but at the
// start of the name. Names go into a set, so two holes sharing one name would count once, and the
// size checks below lean on the holes having different names.
std::set<std::string> openHoleNames(engine::World& w) {
    std::set<std::string> out;
    for (engine::Object* o : w.allObjects())
        if (o->name().rfind("Hole", 0) == 0) out.insert(o->name());
    return out;
}

// Each show count gets its own match. From 0 to 7 the scene opens what was asked; 9 is cut to 7,
// in the manager's own field as well as among the objects.
TEST_F(Holes, ExactlyShowHoleCountStayOpenAndTheirCollidersComeInPairs) {
    struct Case {
        int show, want;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {7, 7}, {9, 7}};  // the scene has 7 candidates
    for (const Case& c : cases) {
        // The framework has already run SetUp() once, so a case first ends that world and then
        // builds its own; this keeps the calls paired with the framework's last TearDown().
        TearDown();
        SetUp();
        engine::LogCapture logs;
        start({.aiCount = 1, .showHoleCount = c.show});
        frames(1);
        EXPECT_EQ(mgr()->showHoleCount, c.want) << c.show;
        EXPECT_EQ(openHoleNames(*world).size(), static_cast<size_t>(c.want)) << c.show;
        const auto& colliders = mgr()->Holes();
        // An assertion that stops the test, because the loop below reads colliders j and j + 1:
        // five open holes must give exactly ten entries.
        ASSERT_EQ(colliders.size(), static_cast<size_t>(2 * c.want)) << c.show;
        for (size_t j = 0; j < colliders.size(); j += 2) {
            engine::Transform* hole = colliders[j]->transform().parent();
            ASSERT_NE(hole, nullptr);
            EXPECT_EQ(hole->child(0), &colliders[j]->transform());
            EXPECT_EQ(hole->child(1), &colliders[j + 1]->transform());
            EXPECT_TRUE(hole->object().alive());
        }
        // The warning is checked both ways: present for 9, absent for 0 to 7.
        EXPECT_EQ(logs.contains("showHoleCount"), c.show > 7) << "asking for more holes than there are is named";
    }
}

TEST_F(Holes, TheOpenHolesChangeFromSeedToSeedAndRepeatForOneSeed) {
    std::set<std::set<std::string>> seen;
    std::set<std::string> firstOfSeed1;
    // Seed 1 comes back after five other seeds, so its replay also shows that nothing of the
    // matches in between carries over.
    for (uint64_t seed : {1, 2, 3, 4, 5, 6, 1}) {
        TearDown();
        SetUp();
        start({.aiCount = 1}, seed);
        frames(1);
        auto open = openHoleNames(*world);
        EXPECT_EQ(open.size(), 2u);
        if (seed == 1 && firstOfSeed1.empty()) {
            firstOfSeed1 = open;
        } else if (seed == 1) {
            EXPECT_EQ(open, firstOfSeed1) << "a seed replays its holes";
        }
        seen.insert(open);
    }
    // Six different seeds can give at most six pairs. Seven candidates make 21 possible pairs, so
    // chance repeats are allowed for and three different ones are enough.
    EXPECT_GE(seen.size(), 3u) << "the pair is drawn anew for every match";
}

// One open hole moved to a known place, the computer hero and its soldiers arranged on it.
struct HoleFall : MatchFixture {
    const engine::Vec3 kHole{6, 0, 0};
    Hero* hero = nullptr;

    // Leaves the hero at its parking place with at most the given number of soldiers. Asking for
    // more than the crowd has changes nothing, as the loop removes and never adds.
    void arrange(int soldiers) {
        start({.aiCount = 1, .showHoleCount = 1});
        freezeComputers();
        frames(1);
        // The collider is a child of the hole, so the parent is moved and both colliders of the
        // pair go with it.
        mgr()->Holes()[0]->transform().parent()->setPosition(kHole);
        hero = ai(0);
        // About 16 units from kHole, so the hero stays out of the hole until a case puts it there.
        hero->trans->setPosition({-8, 8, 0});
        // Soldiers go from the back of the list, which keeps the low indices that the tests use
        // valid. Each one leaves the crowd before its death animation starts.
        while (hero->SoldierCount() > soldiers) {
            Soldier* s = soldierOf(hero, hero->SoldierCount() - 1);
            hero->RemoveSoldier(s);
            s->PlayBeKilledAnim();
        }
    }
    // The query answers in the order the colliders were made; a fresh hero collider comes after
    // every one of its soldiers.
    void heroColliderAfterItsSoldiers() {
        world->destroy(hero->Collider());
        hero->object().addComponent<engine::CircleCollider2D>()->setRadius(0.5f);
    }
    void putOnHole(GameObj* o, float dx) { o->trans->setPosition(kHole + engine::Vec3{dx, 0.1f, 0}); }
    // Waits on the step counter and not on a frame count, since a frame need not contain a fixed
    // step. At least one step has run on return.
    void untilFixedStep() {
        uint64_t n = world->fixedStepCount();
        while (world->fixedStepCount() == n) frames(1);
    }
};

TEST_F(HoleFall, AHeroAndItsSoldiersInOneHoleAreRecordedOnce) {
    struct Case {
        const char* order;
        int soldiers;       // the crowd's size before the fall
        int onHole;         // how many of them stand on the hole
        bool heroOnHole;
        bool heroFirst;     // the hero's collider older than its soldiers'
        HeroDeadWay want;
        int left;           // soldiers still in the crowd afterwards
    };
    // In the third row the hero stands on the hole too, yet the lone soldier's collider is older
    // and is found first. The crowd is then empty, so the record says AllSoldierFallInHole and the
    // hero's own contact must not overwrite it.
    const Case cases[] = {
        {"hero first", 6, 2, true, true, HeroDeadWay::HeroFallInHole, 0},
        {"a soldier first, not the last", 6, 2, true, false, HeroDeadWay::HeroFallInHole, 0},
        {"the last soldier before the hero", 1, 1, true, false, HeroDeadWay::AllSoldierFallInHole, 0},
        {"the last soldier alone", 1, 1, false, false, HeroDeadWay::AllSoldierFallInHole, 0},
        {"one soldier of many", 6, 1, false, false, HeroDeadWay::None, 5},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        arrange(c.soldiers);
        if (!c.heroFirst) heroColliderAfterItsSoldiers();
        if (c.heroOnHole) putOnHole(hero, 0);
        // Soldier 0 lands at -0.3 and soldier 1 at 0.0 from the hole's middle.
        for (int i = 0; i < c.onHole; ++i) putOnHole(soldierOf(hero, i), 0.3f * static_cast<float>(i) - 0.3f);
        untilFixedStep();
        bool gone = c.want != HeroDeadWay::None;
        EXPECT_EQ(hero->isDead, gone) << c.order;
        EXPECT_EQ(hero->deadWay, c.want) << c.order;
        EXPECT_EQ(GameSceneMgr::deadCount, gone ? 1 : 0) << c.order << ": recorded once";
        // The first hero to leave gets index 1; 0 means it is still in the match.
        EXPECT_EQ(hero->deadIdx, gone ? 1 : 0) << c.order;
        EXPECT_EQ(hero->SoldierCount(), c.left) << c.order;
        EXPECT_TRUE(hero->object().alive()) << c.order << ": a hero that left stays on the map";
        EXPECT_EQ(heardEffect("Audio/fall_in_hole"), 0) << c.order << ": only the player hears a fall";
        if (gone) {
            EXPECT_FALSE(hero->Collider()->enabled()) << c.order;
            frames(1);
            EXPECT_EQ(hero->flag->sprite(), mgr()->GameKuluSprite()) << c.order;
            EXPECT_TRUE(hero->flag->object().activeSelf()) << c.order;
        }
        // The hero's object is still there after the fall, so another fixed step checks that it is
        // not counted a second time.
        untilFixedStep();
        EXPECT_EQ(GameSceneMgr::deadCount, gone ? 1 : 0) << c.order << ": never found again";
    }
}

TEST_F(HoleFall, AFallenSoldierLeavesTheScene) {
    arrange(6);
    // The reference can be asked whether its soldier is gone; a plain pointer would dangle once
    // the fall ends.
    engine::Ref<Soldier> s(soldierOf(hero, 0));
    putOnHole(s.get(), 0);
    untilFixedStep();
    ASSERT_FALSE(s.gone());
    EXPECT_TRUE(s->isDead);
    EXPECT_FALSE(s->Collider()->enabled());
    frames(12);  // its short fall
    EXPECT_TRUE(s.gone());
}

TEST_F(Holes, ThePlayerOnAHoleBeforePlayFallsAtTheFirstFixedStepAndLoses) {
    start({.aiCount = 1, .showHoleCount = 7});
    // Every candidate stays open; the player's spawn point is moved onto one of them.
    mgr()->points->find("HeroSpawn")->child(0)->setPosition(mgr()->holes[3]->position());
    HeroDeadWay ending = HeroDeadWay::None;
    int endings = 0;
    GameSceneMgr::OnMatchEnded = [&](GameSceneMgr&, HeroDeadWay e) {
        ++endings;
        ending = e;
    };
    while (world->fixedStepCount() == 0) frames(1);
    // Falling does not wait for play to begin: the hero is dead while the match has not started.
    EXPECT_FALSE(mgr()->IsStarted());
    EXPECT_TRUE(me()->isDead);
    EXPECT_EQ(me()->deadWay, HeroDeadWay::HeroFallInHole);
    EXPECT_EQ(me()->SoldierCount(), 0) << "its crowd falls with it";
    EXPECT_EQ(heardEffect("Audio/fall_in_hole"), 1);
    frames(1);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(ending, HeroDeadWay::HeroFallInHole);
}

}  // namespace
