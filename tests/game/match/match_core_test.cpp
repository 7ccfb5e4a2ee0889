// The match core on the real scene: setup, the frame step, the clock, crowds and fights.
#include <cmath>
#include <set>

#include "MatchFixture.h"
#include "engine/core/Log.h"
#include "game/crowd/InputUtil.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/match/MatchReport.h"
#include "game/assets/ResManager.h"

namespace {

using Match = MatchFixture;

// The checks cover what one setup hands out: object names, the player's stored skins, crowds of
// six and the computer heroes' names.
TEST_F(Match, SetupNamesHeroesAndHandsOutSkins) {
    settings.setString("HeroSkinNo", "2");
    settings.setString("SoldierSkinNo", "1");
    start({.aiCount = 3});
    frames(1);  // the setup runs before the first frame step
    auto& heroes = mgr()->heroes();
    ASSERT_EQ(heroes.size(), 4u);
    // Named in creation order before the first sort: template name + index.
    std::vector<std::string> names;
    for (Hero* h : heroes) names.push_back(h->object().name());
    // The manager reorders its heroes by crowd size, so the names are sorted here to make the
    // comparison independent of that order.
    std::sort(names.begin(), names.end());
    // The digits are skin, then index. The player is index 0 with the stored skin 2, giving
    // Hero20; the computers take skins 1, 3 and 4 at indices 1 to 3, giving Hero11, Hero32 and
    // Hero43.
    EXPECT_EQ(names, (std::vector<std::string>{"Hero11", "Hero20", "Hero32", "Hero43"}));
    EXPECT_EQ(me()->heroName, "Player") << "a first run has no stored name";
    EXPECT_FALSE(me()->isAI);
    EXPECT_EQ(me()->SoldierNO(), "1");
    for (Hero* h : heroes) {
        EXPECT_EQ(h->SoldierCount(), 6);
        for (auto& s : h->_soldiers) EXPECT_EQ(s->object().name(), h->object().name()) << "crowd identity";
    }
    std::set<std::string> aiNames;
    for (Hero* h : heroes)
        if (h->isAI) aiNames.insert(h->heroName);
    // The set folds equal names together, so a size of 3 proves that no two computer heroes share
    // one.
    EXPECT_EQ(aiNames.size(), 3u) << "distinct computer names";
}

TEST_F(Match, OnlyTheHeroSheetsOfTheSkinsInPlayAreLoaded) {
    struct Case {
        const char* stored;  // the player's hero skin
        int ai;
        std::set<int> loaded;
    };
    // Computer heroes take the lowest skin numbers the player does not wear. With player skin 3
    // and two computers that is 1 and 2; with skin 2 and three computers it is 1, 3 and 4.
    const Case cases[] = {{"1", 0, {1}}, {"3", 2, {3, 1, 2}}, {"2", 3, {2, 1, 3, 4}}, {"6", 3, {6, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("skin ") + c.stored + ", " + std::to_string(c.ai) + " computer heroes");
        settings.setString("HeroSkinNo", c.stored);
        start({.aiCount = c.ai});
        frames(1);
        ASSERT_EQ(mgr()->heroes().size(), static_cast<size_t>(c.ai + 1));
        ResManager* res = ResManager::Instance();
        ASSERT_TRUE(res);
        // All six sheets are asked for, so a sheet loaded without need fails the case just as a
        // missing one does.
        for (int skin = 1; skin <= 6; ++skin)
            EXPECT_EQ(res->GetAsset("Game/hero" + std::to_string(skin) + ".xml", AssetPath::StreamingAssets) != nullptr,
                      c.loaded.count(skin) == 1)
                << "skin " << skin;
        // Every hero is drawn from its own skin's frames.
        for (Hero* h : mgr()->heroes()) {
            auto* sr = h->skin->object().getComponent<engine::SpriteRenderer>();
            ASSERT_TRUE(sr && sr->sprite());
            // Named "Hero" + skin + index, as the setup names them.
            std::string skin = h->object().name().substr(4, 1);
            // For Hero32 the fifth character is the skin, 3, so the sprite's name must begin with
            // "hero3_".
            EXPECT_EQ(sr->sprite()->name().rfind("hero" + skin + "_", 0), 0u) << sr->sprite()->name();
        }
        // This loop calls neither TearDown() nor SetUp(), so the old world is dropped here before
        // the next start().
        world.reset();
    }
}

// Checks the places CreateSoldier() gives: six soldiers on a circle of radius 1, then the next
// ring at radius 2.
TEST_F(Match, RingsPlaceSixThenTwelveAroundTheHero) {
    start({.aiCount = 0, .initSoldierCount = 0});
    frames(1);
    Hero* h = me();
    // With the hero at the origin, a soldier's position is its offset from the hero.
    h->trans->setPosition({0, 0, 0});
    h->CreateSoldier(7, "");
    ASSERT_EQ(h->SoldierCount(), 7);
    for (int i = 0; i < 6; ++i) {
        engine::Vec3 p = soldierOf(h, i)->trans->position();
        // Soldiers stand 60 degrees apart. Index 1 is at (0.5, 0.866), and its z follows y at one
        // hundredth, 0.00866.
        float a = static_cast<float>(i) * 60.f * 3.14159265f / 180.f;
        EXPECT_NEAR(p.x, std::cos(a), 1e-4) << i;
        EXPECT_NEAR(p.y, std::sin(a), 1e-4) << i;
        EXPECT_NEAR(p.z, 0.01f * p.y, 1e-6) << i;
    }
    // Index 6 is the first of the second ring: angle 0, radius 2.
    EXPECT_NEAR(soldierOf(h, 6)->trans->position().x, 2.f, 1e-4);
    EXPECT_NEAR(soldierOf(h, 6)->trans->position().y, 0.f, 1e-4);
    // 7 + 11 = 18, which is 6 + 12, so both rings are now exactly full.
    h->CreateSoldier(11, "");  // a second call keeps the skin and its template
    EXPECT_EQ(h->SoldierCount(), 18);
    EXPECT_EQ(h->SoldierNO(), "1");
    // Zero and negative counts are accepted and leave the crowd as it was; a negative one does not
    // remove soldiers.
    h->CreateSoldier(0, "");
    h->CreateSoldier(-3, "");
    EXPECT_EQ(h->SoldierCount(), 18);
}

TEST_F(Match, MissingSoldierTemplateLogsTheNumberAndMakesNone) {
    start({.aiCount = 0, .initSoldierCount = 0});
    frames(1);
    engine::LogCapture logs;
    Hero* h = me();
    // Without the template it holds, the hero cannot make copies. The call must come back with an
    // empty crowd and the requested number in the log.
    h->_soldierTemplate = {};
    h->CreateSoldier(3, "9");
    EXPECT_EQ(h->SoldierCount(), 0);
    EXPECT_TRUE(logs.contains("9"));
}

TEST_F(Match, ForceBatchesOfEighty) {
    start({.aiCount = 0, .initSoldierCount = 0});
    frames(1);
    // The same crowd grows through the three sizes, by 1 and then by 39, so each round also starts
    // from the state the last sweep left.
    for (int count : {160, 161, 200}) {
        Hero* h = me();
        int missing = count - h->SoldierCount();
        if (missing > 0) h->CreateSoldier(missing, "");
        ASSERT_EQ(h->SoldierCount(), count);
        // SoldierCheckForce() returns true while soldiers remain to be checked. Counting from 1
        // includes the last call, which returns false: 160 takes 80 + 80, 161 takes 80 + 80 + 1,
        // and 200 takes 80 + 80 + 40.
        int calls = 1;
        while (h->SoldierCheckForce()) ++calls;
        EXPECT_EQ(calls, count == 160 ? 2 : 3) << count;
        // A finished sweep puts the index back to 0, so the next one begins with the first soldier
        // again.
        EXPECT_EQ(h->_checkedForceIdx, 0);
    }
}

TEST_F(Match, ClockRunsFromOneMinuteToZeroWithElevenCountdowns) {
    start({.aiCount = 1, .showHoleCount = 0});
    frames(1);
    EXPECT_EQ(ui()->txtTime.text, "01:00");
    // Computers that stand still, in a match without holes, leave the clock to end it.
    freezeComputers();
    std::vector<std::string> texts{ui()->txtTime.text};
    HeroDeadWay ending = HeroDeadWay::None;
    bool ended = false;
    GameSceneMgr::OnMatchEnded = [&](GameSceneMgr&, HeroDeadWay e) {
        ended = true;
        ending = e;
    };
    // The cap of 4200 frames keeps a match that never ends from hanging the test; the assertion on
    // ended then reports it.
    for (int i = 0; i < 70 * 60 && !ended; ++i) {
        frames(1);
        // A text is stored when it differs from the last one. Entry i therefore shows 60 - i
        // seconds, and 01:00 down to zero makes 61 entries.
        if (ui()->txtTime.text != texts.back()) texts.push_back(ui()->txtTime.text);
    }
    frames(1);
    if (ui()->txtTime.text != texts.back()) texts.push_back(ui()->txtTime.text);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ending, HeroDeadWay::Timeout);
    ASSERT_EQ(texts.size(), 61u);
    EXPECT_EQ(texts[1], "00:59");
    EXPECT_EQ(texts[59], "00:01");
    EXPECT_EQ(texts[60], "00 : 00");
    EXPECT_EQ(ui()->txtCountDown.text, "0");
    // One sound for each number from 10 down to 0 makes eleven.
    EXPECT_EQ(heardEffect("Audio/cont_down"), 11);
    EXPECT_FALSE(ui()->countdownShown) << "hidden again at the end";
    EXPECT_EQ(ui()->result, HeroDeadWay::Timeout);
}

TEST_F(Match, WithNoComputerHeroesThePlayerWinsAtOnce) {
    start({.aiCount = 0});
    // Starts at a value other than the expected None, so the check cannot pass on the initial
    // value alone.
    HeroDeadWay ending = HeroDeadWay::Timeout;
    int calls = 0;
    // Set before the first frame, because the match already ends in that frame.
    GameSceneMgr::OnMatchEnded = [&](GameSceneMgr&, HeroDeadWay e) {
        ++calls;
        ending = e;
    };
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ending, HeroDeadWay::None);
    // More frames after the end must not report it a second time.
    frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(Match, PlayersExitWinsOverTheLastComputerLeavingInTheSameFrame) {
    start({.aiCount = 1});
    frames(2);
    // The computer leaves first, which alone would be a win for the player, reported as None. Both
    // exits are in place before the next frame looks at them, and the player's own deadWay must be
    // what is reported.
    ai(0)->AllSoldierIsDead();
    me()->AllSoldierIsDead();
    me()->deadWay = HeroDeadWay::AllSoldierFallInHole;
    HeroDeadWay ending = HeroDeadWay::None;
    GameSceneMgr::OnMatchEnded = [&](GameSceneMgr&, HeroDeadWay e) { ending = e; };
    frames(1);
    EXPECT_EQ(ending, HeroDeadWay::AllSoldierFallInHole);
}

TEST_F(Match, SortPutsBiggerCrowdsFirstAndFlagsFollowThePlace) {
    start({.aiCount = 3});
    frames(1);
    Hero* big = ai(1);
    // Five more soldiers make this crowd 11 against the others' 6 or fewer, so it must come first
    // after the next frame.
    big->CreateSoldier(5, "");
    Hero* gone = ai(2);
    gone->AllSoldierIsDead();
    frames(1);
    auto& heroes = mgr()->heroes();
    EXPECT_EQ(heroes.front(), big);
    // Neighbours may be equal: the order among crowds of the same size is left open.
    for (size_t i = 1; i < heroes.size(); ++i) EXPECT_GE(heroes[i - 1]->SoldierCount(), heroes[i]->SoldierCount());
    EXPECT_EQ(big->flag->sprite(), mgr()->_flags[0]);
    EXPECT_TRUE(big->flag->object().activeSelf());
    EXPECT_EQ(gone->flag->sprite(), mgr()->GameKuluSprite()) << "a hero that left shows the skull";
    EXPECT_EQ(ui()->txtKill.text, "KILLS:0");
}

// A player's soldier a and a computer's soldier b, with both crowds at six and the computers
// frozen. The first frame must run before the pointers are taken, since the setup creates the
// crowds in it. A test that calls SetUp() again gets fresh pointers for the new world.
struct FightFixture : MatchFixture {
    Soldier *a = nullptr, *b = nullptr;
    void SetUp() override {
        MatchFixture::SetUp();
        start({.aiCount = 1, .showHoleCount = 0});
        freezeComputers();
        frames(1);
        a = soldierOf(me(), 0);
        b = soldierOf(ai(0), 0);
    }
};

// Facing is compared first, and crowd size decides when both face alike. The yielding soldier
// loses one life per contact, and a fight is recorded once the yielding side has none left.
TEST_F(FightFixture, ContactRule) {
    struct Case {
        bool fA, fB;
        int extraA, extraB;  // soldiers added to make the crowds differ
        int lifeA, lifeB;    // before the contact
        int wantLifeA;
        bool wantBattle;
        bool aWins;
    };
    // The contact is run from A's side alone, so A's life is the one that can drop here. When A
    // prevails, B's remaining life is left alone and a fight follows if it is already 0.
    const Case cases[] = {
        {true, true, 0, 0, 3, 3, 3, false, false},   // equal fronts, equal crowds: nothing
        {true, false, 0, 0, 3, 3, 3, false, false},  // A prevails but B still has life
        {true, false, 0, 0, 3, 0, 3, true, true},    // A prevails over a worn-out B
        {false, true, 0, 0, 3, 3, 2, false, false},  // A yields and loses a life
        {false, true, 0, 0, 1, 3, 0, true, false},   // A's third lost contact: B wins
        {true, true, 0, 2, 1, 3, 0, true, false},    // same facing, smaller crowd yields
        {false, false, 2, 0, 3, 0, 3, true, true},   // same facing, bigger crowd prevails
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Crowds start equal at six, so an extra 2 makes it 8 against 6.
        if (c.extraA) me()->CreateSoldier(c.extraA, "");
        if (c.extraB) ai(0)->CreateSoldier(c.extraB, "");
        a->_isForwardToHero = c.fA;
        b->_isForwardToHero = c.fB;
        a->_currLife = c.lifeA;
        b->_currLife = c.lifeB;
        a->CheckEnemySoldier(b);
        EXPECT_EQ(a->_currLife, c.wantLifeA);
        // Stops the test on a wrong size, as the next checks read the first record.
        ASSERT_EQ(mgr()->_battles.size(), c.wantBattle ? 1u : 0u);
        if (c.wantBattle) {
            EXPECT_EQ(mgr()->_battles[0].win.get(), c.aWins ? a : b);
            EXPECT_TRUE((c.aWins ? b : a)->isDead) << "the loser is marked dead at once";
        }
    }
}

TEST_F(FightFixture, AddBattleKeepsOneRecordPerSoldier) {
    Soldier* c = soldierOf(ai(0), 1);
    Soldier* d = soldierOf(me(), 1);
    mgr()->AddBattle(a, b);
    mgr()->AddBattle(b, c);  // b already lost
    mgr()->AddBattle(c, a);  // a already won
    mgr()->AddBattle(d, c);
    // The two records are a over b and d over c. Both middle calls are turned away because one of
    // their soldiers is already in a fight, whichever side it was on; so a, though named as the
    // loser in the third, stays alive.
    ASSERT_EQ(mgr()->_battles.size(), 2u);
    EXPECT_FALSE(a->isDead);
    EXPECT_TRUE(b->isDead);
    EXPECT_TRUE(c->isDead);
}

TEST_F(FightFixture, AFightMovesOneSoldierBetweenCrowds) {
    // The place is copied now, because b no longer exists once the sweep has run.
    engine::Vec3 where = b->trans->position();
    engine::Ref<Soldier> loser(b);
    mgr()->AddBattle(a, b);
    EXPECT_EQ(ai(0)->SoldierCount(), 6) << "removed only when the sweep resolves";
    mgr()->CheckBattles();
    EXPECT_TRUE(loser.gone());
    EXPECT_EQ(me()->SoldierCount(), 7);
    EXPECT_EQ(ai(0)->SoldierCount(), 5);
    EXPECT_EQ(me()->killedEnemyCount, 1);
    // The loser is not handed over: it is destroyed, and a new soldier at the end of the winner's
    // list appears where it stood.
    Soldier* fresh = me()->_soldiers.back().get();
    EXPECT_NEAR(fresh->trans->position().x, where.x, 1e-5);
    EXPECT_NEAR(fresh->trans->position().y, where.y, 1e-5);
    engine::Vec3 toHero = (me()->trans->position() - where).normalized();
    // A positive dot product means that the force lies within 90 degrees of the direction to the
    // hero.
    EXPECT_GT(fresh->SumFore().x * toHero.x + fresh->SumFore().y * toHero.y, 0) << "its first force points home";
    EXPECT_TRUE(mgr()->_battles.empty());
}

TEST_F(FightFixture, LosingTheLastSoldierMakesTheHeroLeaveBeaten) {
    Hero* enemy = ai(0);
    // Trimmed from the back down to one, so soldier 0 is the one left to lose the fight.
    while (enemy->SoldierCount() > 1) {
        Soldier* s = soldierOf(enemy, enemy->SoldierCount() - 1);
        enemy->RemoveSoldier(s);
        s->PlayBeKilledAnim();
    }
    b = soldierOf(enemy, 0);
    mgr()->AddBattle(a, b);
    mgr()->CheckBattles();
    EXPECT_TRUE(enemy->isDead);
    EXPECT_EQ(enemy->deadWay, HeroDeadWay::BeKilled);
    EXPECT_EQ(enemy->beKilledName, me()->heroName);
    EXPECT_EQ(enemy->deadIdx, 1);
    ASSERT_EQ(me()->killedHeros.size(), 1u);
    EXPECT_EQ(heardEffect("Audio/kille_hero"), 1);
    mgr()->CalHeroDeadQueue(enemy, HeroDeadWay::BeKilled, me());  // reported twice: counted once
    EXPECT_EQ(me()->killedHeros.size(), 1u);
    EXPECT_EQ(heardEffect("Audio/kille_hero"), 1);
    HeroDeadWay ending = HeroDeadWay::Timeout;
    GameSceneMgr::OnMatchEnded = [&](GameSceneMgr&, HeroDeadWay e) { ending = e; };
    frames(1);
    // The only computer hero is out, so the player has won, and a win is reported as None.
    EXPECT_EQ(ending, HeroDeadWay::None);
    EXPECT_EQ(ui()->txtKill.text, "KILLS:1");
}

TEST_F(FightFixture, AFightWhoseWinnerLeftBeforeTheSweepEndedRevivesTheLoser) {
    mgr()->AddBattle(a, b);
    // The winner leaves after the fight is recorded and before it is resolved, so the sweep finds
    // a record with a loser but no winner.
    me()->RemoveSoldier(a);
    a->PlayBeKilledAnim();  // the winner is gone before the fights are resolved
    mgr()->CheckBattles();
    EXPECT_FALSE(b->isDead) << "a loser left marked dead would stay in its crowd for ever";
    // Being revived means full life again, not merely a cleared dead mark; the crowd also keeps
    // its six soldiers.
    EXPECT_EQ(b->currLife(), Soldier::lifeVal);
    EXPECT_EQ(ai(0)->SoldierCount(), 6);
}

TEST_F(FightFixture, ALoserWhoseCrowdFellIntoAHoleIsGainedByNobody) {
    engine::LogCapture logs;
    engine::Ref<Soldier> loser(b);
    mgr()->AddBattle(a, b);
    ai(0)->PlayInHoleAnim(ai(0)->trans->position(), 0);  // b, marked dead, is left behind
    EXPECT_EQ(ai(0)->SoldierCount(), 0);
    // The sweep now meets a fight whose winner lives but whose loser belongs to a hero already
    // out. It must drop the loser without giving a soldier or a kill, and without turning the
    // hero's record into BeKilled.
    mgr()->CheckBattles();
    EXPECT_TRUE(loser.gone()) << "it leaves with its crowd";
    EXPECT_EQ(me()->SoldierCount(), 6) << "and nobody gains it";
    EXPECT_EQ(ai(0)->deadWay, HeroDeadWay::HeroFallInHole) << "the hole keeps its record";
    EXPECT_FALSE(logs.contains("invariant"));
}

TEST_F(FightFixture, DampingNearTheHeroCutsEachAxisOnItsOwn) {
    Hero* h = me();
    Soldier* s = a;
    s->trans->setPosition(h->trans->position() + engine::Vec3{3, 0, 0});
    // From rest, the velocity after one update comes from this one force.
    s->_velocity = {};
    // One update turns these forces, 1500 and 1000, into speeds of 0.6 and 0.4. The x speed is
    // then cut to a thousandth, 0.0006, while y stays at 0.4, so the limit is applied to each axis
    // and not to the vector's length.
    s->_sumForce = {0.6f / 0.0004f, 0.4f / 0.0004f, 0};
    s->_Update();
    EXPECT_NEAR(s->_velocity.x, 0.0006f, 1e-6);
    EXPECT_NEAR(s->_velocity.y, 0.4f, 1e-5);
}

TEST_F(FightFixture, FacingBesideAStandingHero) {
    Hero* h = me();
    // Without a direction or movement of the hero to follow, the soldier's facing comes from the
    // side it stands on: below looks down with the front sprite, above looks up with the back
    // sprite.
    h->_dir = {0, 0, 0};
    h->_isMoving = false;
    engine::Vec3 hp = h->trans->position();
    a->trans->setPosition(hp + engine::Vec3{0, -2, 0});
    a->_CalDir();
    EXPECT_EQ(a->dir(), DIR::Down);
    EXPECT_EQ(a->sr->sprite(), a->frontSprite);
    a->trans->setPosition(hp + engine::Vec3{0, 2, 0});
    a->_CalDir();
    EXPECT_EQ(a->dir(), DIR::Up);
    EXPECT_EQ(a->sr->sprite(), a->backSprite);
}

}  // namespace

namespace {

TEST_F(MatchFixture, DragSteersThePlayerButNotFromUnderTheInterface) {
    start({.aiCount = 1, .showHoleCount = 0});
    untilPlay();
    freezeComputers();
    auto& input = world->service<engine::Input>();
    // Drags 100 pixels to the right in ten frames and returns how far the hero moved. Every move
    // gets its own frame, and two more follow the release.
    auto drag = [&] {
        engine::Vec3 before = me()->trans->position();
        input.feedPointerDown({360, 640});
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            input.feedPointerMove({360.f + 10.f * static_cast<float>(i), 640});
            frames(1);
        }
        input.feedPointerUp({460, 640});
        frames(2);
        return me()->trans->position() - before;
    };
    // The flag belongs to no world, so it has to be set back after the first drag; otherwise it
    // would block the second one and outlast this test.
    InputUtil::isOnUI = true;
    engine::Vec3 blocked = drag();
    InputUtil::isOnUI = false;
    EXPECT_FLOAT_EQ(blocked.x, 0.f) << "a press over the interface does not steer";
    engine::Vec3 moved = drag();
    EXPECT_GT(moved.x, 0.5f) << "a drag to the right moves the hero right";
    EXPECT_NEAR(moved.y, 0.f, 1e-3);
    EXPECT_EQ(me()->trans->localScale().x, 1.f);
}

TEST_F(MatchFixture, ASeededBotMatchReplaysItsReportExactly) {
    std::string first;
    // The second run gets a world of its own, built after the first is torn down, so an equal
    // report depends on the seed and not on leftover state.
    for (int run = 0; run < 2; ++run) {
        start({.bot = true}, 7);
        std::string report;
        // The frame count goes into the report, so a replay ending even one frame later would
        // differ.
        GameSceneMgr::OnMatchEnded = [&](GameSceneMgr& m, HeroDeadWay e) {
            report = MatchReportJson(m, 7, world->frameCount(), e);
        };
        // An empty report doubles as the sign that the match still runs; the cap of 4500 frames
        // ends the wait if it never finishes.
        for (int i = 0; i < 75 * 60 && report.empty(); ++i) frames(1);
        ASSERT_FALSE(report.empty());
        if (run == 0) first = report;
        else EXPECT_EQ(report, first);
        TearDown();
        SetUp();
    }
}

}  // namespace

namespace {

TEST_F(MatchFixture, TheOverviewShowsEveryCrowd) {
    start({.aiCount = 3, .overview = true});
    frames(1);
    auto* camera = world->findObjectOfType<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    for (Hero* h : mgr()->heroes()) {
        // Viewport coordinates run from 0 to 1 across the screen, so strict bounds on both axes
        // mean that the hero's position is in view.
        engine::Vec3 v = camera->worldToViewportPoint(h->trans->position());
        EXPECT_TRUE(v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1) << h->heroName << " at " << v.x << ", " << v.y;
    }
}

}  // namespace
