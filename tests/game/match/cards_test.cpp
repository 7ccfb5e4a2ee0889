// Cards on the real scene: when one is spawned, where it lies, and who picks it up.
#include <algorithm>
#include <set>

#include "MatchFixture.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "game/foundation/PoolManager.h"

namespace {

// Checks the cards that add soldiers to a crowd: when one may appear, where it lies and which hero
// gets it. Most tests open the scene without starting play, call CreatePai for each spawn attempt
// and CheckPai for each pickup test, and then compare the manager's card list, the spawn points
// and the crowd sizes. A card is a child of its spawn point while it lies on the map and goes back
// to the pool when taken, so the parent links show which points are free. The last test lets the
// running match do both jobs by itself.
struct Cards : MatchFixture {
    // Before play nobody moves and no schedule spawns, so each test drives the spawning itself.
    void open(int aiCount = 1) {
        start({.aiCount = aiCount, .showHoleCount = 0});
        freezeComputers();
        frames(1);
    }
    // Returns how many cards lie on the map after n attempts, not how many attempts succeeded; a
    // refused attempt simply adds nothing.
    int spawnAttempts(int n) {
        for (int i = 0; i < n; ++i) mgr()->CreatePai();
        return static_cast<int>(mgr()->_pais.size());
    }
    engine::Vec3 at(size_t card) const { return mgr()->_pais.at(card)->position(); }
};

TEST_F(Cards, SpawningStopsUnderTwentySecondsAtTheSoldierCapAndAtTheCardLimit) {
    struct Case {
        const char* what;
        int totalTime;
        int maxSoldier;  // the two crowds hold 12 soldiers
        int maxPaiOnMap;
        int spawnPoints;  // kept of the scene's 30; -1 keeps all
        int attempts;
        int want;
    };
    // The refused cases make several attempts, so a limit that held only once would show. With 12
    // soldiers in play a cap of 13 still allows a card and a cap of 12 does not.
    const Case cases[] = {
        {"20 s left still spawns", 20, 100, 5, -1, 1, 1},
        {"19 s left does not", 19, 100, 5, -1, 3, 0},
        {"one under the cap", 60, 13, 5, -1, 1, 1},
        {"at the cap", 60, 12, 5, -1, 3, 0},
        {"never more than maxPaiOnMap", 60, 100, 5, -1, 20, 5},
        {"one card per spawn point", 60, 100, 5, 3, 20, 3},
        {"no spawn point, no card", 60, 100, 5, 0, 3, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        open();
        mgr()->totalTime = c.totalTime;
        mgr()->maxSoldier = c.maxSoldier;
        mgr()->maxPaiOnMap = c.maxPaiOnMap;
        // Cut down after set-up has collected the points; doing it earlier would have no effect.
        if (c.spawnPoints >= 0) mgr()->_paiSpawnPoints.resize(static_cast<size_t>(c.spawnPoints));
        EXPECT_EQ(spawnAttempts(c.attempts), c.want) << c.what;
        std::set<engine::Transform*> spots;
        // A set drops repeats, so two cards sharing a parent would make it smaller than the card
        // list.
        for (engine::Transform* card : mgr()->_pais) spots.insert(card->parent());
        EXPECT_EQ(spots.size(), mgr()->_pais.size()) << c.what << ": one card per spawn point";
    }
}

TEST_F(Cards, ACardLiesAloneOnItsSpawnPointShowingItsWorth) {
    for (int add : {1, 2}) {
        TearDown();
        SetUp();
        open();
        mgr()->paiAddSoldierCount = add;
        ASSERT_EQ(spawnAttempts(1), 1);
        engine::Transform* card = mgr()->_pais[0];
        engine::Transform* spot = card->parent();
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->parent(), mgr()->points->find("PaiSpawn"));
        EXPECT_EQ(spot->childCount(), 1);
        // Local values, since the card takes its place from its parent: anything but zero would
        // put it beside the spawn point.
        EXPECT_EQ(card->localPosition(), (engine::Vec3{0, 0, 0}));
        EXPECT_EQ(card->localScale(), (engine::Vec3{1, 1, 1}));
        EXPECT_TRUE(card->object().activeInHierarchy());
        auto* face = card->child(0)->object().getComponent<engine::SpriteRenderer>();
        ASSERT_NE(face, nullptr);
        // A card worth 1 soldier shows the sprite named "3", and one worth 2 shows "6".
        EXPECT_EQ(face->sprite(), mgr()->gameAltas->getSprite(std::to_string(add * 3))) << "soldiers x 3";
    }
}

TEST_F(Cards, EachAttemptReshufflesTheSpawnPoints) {
    open();
    auto before = mgr()->_paiSpawnPoints;
    std::set<std::vector<engine::Transform*>> orders;
    for (int i = 0; i < 4; ++i) {
        mgr()->CreatePai();
        orders.insert(mgr()->_paiSpawnPoints);
        // Copies are sorted, because sorting the manager's own list would undo the shuffle under
        // test.
        auto a = before, b = mgr()->_paiSpawnPoints;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "a permutation of the same points";
    }
    // With 30 points a repeated order is next to impossible, so four attempts must leave four
    // different ones.
    EXPECT_EQ(orders.size(), 4u);
}

TEST_F(Cards, TheLargerOfTwoHeroesInReachTakesTheCard) {
    struct Case {
        int extraMe, extraAi;
        bool meWins;
    };
    const Case cases[] = {{3, 0, true}, {0, 3, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        open();
        me()->CreateSoldier(c.extraMe, "");
        ai(0)->CreateSoldier(c.extraAi, "");
        frames(1);  // the frame step sorts the heroes: the larger first
        ASSERT_EQ(spawnAttempts(1), 1);
        // Kept by value, because the card is gone from the list once it has been picked up.
        engine::Vec3 card = at(0);
        // Both heroes stand half a unit away on opposite sides, so distance cannot decide and only
        // crowd size does.
        me()->trans->setPosition(card + engine::Vec3{0.5f, 0, 0});
        ai(0)->trans->setPosition(card + engine::Vec3{-0.5f, 0, 0});
        int mine = me()->SoldierCount(), theirs = ai(0)->SoldierCount();
        mgr()->CheckPai();
        EXPECT_TRUE(mgr()->_pais.empty());
        EXPECT_EQ(me()->SoldierCount(), mine + (c.meWins ? 1 : 0));
        EXPECT_EQ(ai(0)->SoldierCount(), theirs + (c.meWins ? 0 : 1));
        EXPECT_EQ(heardEffect("Audio/pickup"), c.meWins ? 1 : 0) << "only the player's pickup is heard";
    }
}

TEST_F(Cards, PickupReachIsUnderOneUnitInThePlaneByAHeroStillInPlay) {
    struct Case {
        engine::Vec3 offset;
        bool dead;
        bool taken;
    };
    // Reach is strictly less than one: 1.0 exactly fails, while (0.6, -0.6) is about 0.85 away and
    // counts even with 5 units of depth between them.
    const Case cases[] = {
        {{0.99f, 0, 0}, false, true},
        {{0.6f, -0.6f, 5}, false, true},  // depth plays no part
        {{1.0f, 0, 0}, false, false},
        {{0, 1.2f, 0}, false, false},
        {{0, 0, 0}, true, false},  // a hero that has left never takes a card
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        open();
        ASSERT_EQ(spawnAttempts(1), 1);
        engine::Transform* card = mgr()->_pais[0];
        engine::Transform* spot = card->parent();
        me()->trans->setPosition(card->position() + c.offset);
        me()->isDead = c.dead;
        // Read before the pickup, so the return to the pool shows as exactly one more copy waiting
        // under this name.
        size_t waiting = PoolManager::Instance->WaitingCount(card->object().name());
        int before = me()->SoldierCount();
        mgr()->CheckPai();
        EXPECT_EQ(mgr()->_pais.empty(), c.taken);
        EXPECT_EQ(me()->SoldierCount(), before + (c.taken ? mgr()->paiAddSoldierCount : 0));
        EXPECT_EQ(spot->childCount(), c.taken ? 0 : 1) << "a picked card frees its spawn point at once";
        EXPECT_EQ(PoolManager::Instance->WaitingCount(card->object().name()), waiting + (c.taken ? 1 : 0));
        if (c.taken) {
            // The pointer is still good after the pickup because the card is switched off and kept
            // for reuse, not destroyed.
            EXPECT_FALSE(card->object().activeSelf());
            EXPECT_EQ(me()->_soldiers.back()->object().name(), me()->object().name()) << "same crowd";
        }
    }
}

TEST_F(Cards, OneTestCanHandOutSeveralCards) {
    open();
    ASSERT_EQ(spawnAttempts(3), 3);
    // Held by pointer, since its index moves from 1 to 0 when the first card is removed.
    engine::Transform* middle = mgr()->_pais[1];
    me()->trans->setPosition(at(0));
    ai(0)->trans->setPosition(at(2));
    mgr()->CheckPai();
    ASSERT_EQ(mgr()->_pais.size(), 1u);
    EXPECT_EQ(mgr()->_pais[0], middle);
    // Each crowd starts with six and gains one. Removing a card during the pass must not make it
    // skip the next one, or one of the two would stay at six.
    EXPECT_EQ(me()->SoldierCount(), 7);
    EXPECT_EQ(ai(0)->SoldierCount(), 7);
}

TEST_F(Cards, SceneDataThatBreaksTheCardsIsNamedAtSetup) {
    {
        engine::LogCapture logs;
        start({.aiCount = 1, .showHoleCount = 0});
        // Loops over a copy of the children, as destroying a point can change the list being
        // walked. It has to happen before the first frame, when set-up collects the points.
        for (engine::Transform* spot : std::vector<engine::Transform*>(mgr()->points->find("PaiSpawn")->children()))
            world->destroy(&spot->object());
        frames(1);
        EXPECT_TRUE(logs.contains("no card spawn points"));
        EXPECT_EQ(spawnAttempts(3), 0);
    }
    for (int add : {0, -2}) {
        TearDown();
        SetUp();
        engine::LogCapture logs;
        start({.aiCount = 1, .showHoleCount = 0});
        // Set between start and the first frame, because set-up is what checks the value and
        // replaces zero or less with 1.
        mgr()->paiAddSoldierCount = add;
        frames(1);
        EXPECT_TRUE(logs.contains("paiAddSoldierCount")) << add;
        EXPECT_EQ(mgr()->paiAddSoldierCount, 1) << add;
    }
}

TEST_F(Cards, PlayStartsSpawningEveryTwoSecondsAndTheFixedStepPicksUp) {
    open();
    untilPlay();
    // 119 frames are just under two seconds and two more make 121, just over, so the first attempt
    // has to fall between the two checks.
    frames(119);
    EXPECT_TRUE(mgr()->_pais.empty());
    frames(2);
    ASSERT_EQ(mgr()->_pais.size(), 1u) << "the first attempt comes spawnPaiRate after play starts";
    me()->trans->setPosition(at(0));
    int before = me()->SoldierCount();
    frames(3);  // a fixed step at least
    EXPECT_TRUE(mgr()->_pais.empty());
    EXPECT_GE(me()->SoldierCount(), before + 1);
}

}  // namespace
