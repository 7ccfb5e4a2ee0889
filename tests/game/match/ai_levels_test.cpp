// The difficulty levels on the real scene: the wandering heading's length, where the level comes
// from, the easy level's slower walk, and the hard level keeping clear of holes.
#include <cmath>
#include <string>

#include "MatchFixture.h"
#include "game/crowd/HardAI.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics2D.h"
#include "game/match/Difficulty.h"

namespace {

struct AiLevels : MatchFixture {
    void play(GameSceneOptions options) {
        start(options);
        untilPlay();
    }
    static void place(Hero* h, float x, float y) { h->trans->setPosition({x, y, 0.01f * y}); }
};

TEST(AiHeading, PointsOnTheUnitSphereHaveLengthOne) {
    engine::Random rng(42);
    for (int i = 0; i < 2000; ++i) EXPECT_NEAR(rng.onUnitSphere().magnitude(), 1.f, 1e-5f) << i;
}

TEST_F(AiLevels, AWanderingHeadingIsTheFlatShadowOfAPointOnTheSphere) {
    // The (x, y) of a point on the sphere is pi/4 long on average; of a point inside the ball, 0.59.
    play({.aiCount = 1, .zone = false, .showHoleCount = 0});
    Hero* h = ai(0);
    double sum = 0;
    int n = 0;
    for (int i = 0; i < 3000; ++i) {
        place(h, 0, 0);
        h->_aiState = AIState::Free;
        h->_changeDirTime = -1;
        h->_checkAimTime = 0.1f;
        h->MoveAutoAI();
        if (h->_aiState == AIState::Rest) continue;
        float len = h->_aiMoveDir.magnitude();
        EXPECT_LE(len, 1.0001f);
        EXPECT_EQ(h->_aiMoveDir.z, 0.f);
        sum += len;
        ++n;
    }
    ASSERT_GT(n, 2000);
    EXPECT_NEAR(sum / n, 0.7854, 0.02);
}

TEST_F(AiLevels, TheLevelIsTheStoredSettingUnlessTheRunNamesOne) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        std::optional<Difficulty> forRun;
        Difficulty want;
        bool warns;
    };
    const Case cases[] = {
        {nullptr, std::nullopt, Difficulty::Normal, false},
        {"easy", std::nullopt, Difficulty::Easy, false},
        {"hard", std::nullopt, Difficulty::Hard, false},
        {"Hard", std::nullopt, Difficulty::Normal, true},
        {"hard", Difficulty::Easy, Difficulty::Easy, false},
        {nullptr, Difficulty::Hard, Difficulty::Hard, false},
    };
    for (const Case& c : cases) {
        TearDown();
        settings = engine::SettingsStore{};
        SetUp();
        if (c.stored) settings.setString(KEY_DIFFICULTY, c.stored);
        engine::LogCapture logs;
        start({.aiCount = 1, .difficulty = c.forRun});
        std::string what = std::string(c.stored ? c.stored : "-") + " / " + (c.forRun ? DifficultyName(*c.forRun) : "-");
        EXPECT_EQ(mgr()->difficulty, c.want) << what;
        bool warned = false;
        for (const auto& line : logs.lines())
            if (line.level == engine::LogLevel::Warning && line.text.find("unknown difficulty") != std::string::npos)
                warned = true;
        EXPECT_EQ(warned, c.warns) << what;
    }
}

TEST_F(AiLevels, OnEasyComputerHeroesWalkSlowerAndOnNormalAtFullSpeed) {
    for (Difficulty d : {Difficulty::Easy, Difficulty::Normal}) {
        TearDown();
        SetUp();
        play({.aiCount = 1, .zone = false, .showHoleCount = 0, .difficulty = d});
        Hero* h = ai(0);
        place(h, 0, 0);
        place(me(), -15, 15);
        h->_aiState = AIState::Free;
        h->_aiMoveDir = {1, 0, 0};
        h->_changeDirTime = 0.5f;
        h->_checkAimTime = 0.1f;
        h->MoveAutoAI();
        float factor = d == Difficulty::Easy ? kEasySpeedFactor : 1.f;
        EXPECT_NEAR(h->trans->position().x, factor * h->moveSpeed * world->deltaTime(), 1e-6) << DifficultyName(d);
    }
}

// A card straight across a hole from the computer hero: the hard level must reach it without the
// hero or a single soldier going in, whichever way it comes.
TEST_F(AiLevels, HardSteeringGoesAroundAHoleFromEveryHeading) {
    const engine::Vec2 approaches[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (engine::Vec2 from : approaches) {
        TearDown();
        SetUp();
        play({.aiCount = 1, .zone = false, .showHoleCount = 1, .difficulty = Difficulty::Hard});
        mgr()->maxPaiOnMap = 0;  // no other card turns up to lure it elsewhere
        Hero* h = ai(0);
        place(me(), -15, 15);
        me()->moveSpeed = 0;
        mgr()->Holes()[0]->transform().parent()->setPosition({0, 0, 0});
        place(h, from.x * 5, from.y * 5);
        for (auto& s : h->_soldiers)  // the crowd starts gathered round its hero
            if (Soldier* soldier = s.get()) soldier->trans->setPosition(h->trans->position());
        mgr()->maxPaiOnMap = 1;
        mgr()->CreatePai();
        ASSERT_EQ(mgr()->_pais.size(), 1u);
        engine::Transform* card = mgr()->_pais[0];
        card->setPosition({-from.x * 5, -from.y * 5, 0});
        mgr()->maxPaiOnMap = 0;
        int soldiers = h->SoldierCount();
        bool taken = false;
        for (int i = 0; i < 60 * 8 && !taken; ++i) {
            frames(1);
            ASSERT_FALSE(h->isDead) << from.x << "," << from.y << ": the hero went in";
            ASSERT_GE(h->SoldierCount(), soldiers) << from.x << "," << from.y << ": a soldier went in";
            taken = mgr()->_pais.empty();
        }
        EXPECT_TRUE(taken) << from.x << "," << from.y << ": it should still get to the card";
        EXPECT_EQ(h->SoldierCount(), soldiers + mgr()->paiAddSoldierCount);
    }
}

}  // namespace
