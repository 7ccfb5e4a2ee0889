// The fair bot on the real scene: it sees what the follow camera shows and nothing beyond, and a
// card it can see is one it goes and takes through the pointer.
#include <algorithm>
#include <cmath>

#include "MatchFixture.h"
#include "game/match/Camera2DFollow.h"
#include "game/match/FairBot.h"

namespace {

struct FairBotTest : MatchFixture {
    FairBot* bot = nullptr;
    engine::Transform* card = nullptr;

    // Play has begun with one computer hero held far off, the player's hero at (5, 0) and the
    // camera on it, and one card on the table for the test to place.
    void setUpWithCard() {
        start({.aiCount = 1, .zone = false, .bot = true, .showHoleCount = 0, .fairBot = true});
        untilPlay();
        bot = world->findObjectOfType<FairBot>();
        ASSERT_NE(bot, nullptr);
        freezeComputers();
        ai(0)->trans->setPosition({-14, 14, 0.14f});
        me()->trans->setPosition({5, 0, 0});
        mgr()->camerFollow->InstantFollow();
        mgr()->CreatePai();
        ASSERT_EQ(mgr()->_pais.size(), 1u);
        mgr()->maxPaiOnMap = 1;  // no second card to go for
        card = mgr()->_pais[0];
    }
    bool cardOnTable() const {
        return std::find(mgr()->_pais.begin(), mgr()->_pais.end(), card) != mgr()->_pais.end();
    }
};

TEST_F(FairBotTest, ACardJustOutsideTheViewIsUnseenAndJustInsideIsSeen) {
    struct Case {
        float dx, dy;  // in half-widths and half-heights of the view, plus a margin in units
        float margin;
        bool seen;
    };
    const Case cases[] = {{1, 0, -0.2f, true}, {1, 0, 0.2f, false}, {0, -1, -0.2f, true},
                          {0, -1, 0.2f, false}, {-1, 1, -0.2f, true}, {-1, 1, 0.2f, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        start({.aiCount = 1, .zone = false, .bot = true, .showHoleCount = 0, .fairBot = true});
        untilPlay();
        FairBot* b = world->findObjectOfType<FairBot>();
        ASSERT_NE(b, nullptr);
        me()->trans->setPosition({5, 0, 0});
        mgr()->camerFollow->InstantFollow();
        FairBot::Sight view = b->Look();
        ASSERT_GT(view.halfSize.x, 1.f);
        mgr()->CreatePai();
        ASSERT_EQ(mgr()->_pais.size(), 1u);
        float sx = c.dx > 0 ? 1.f : c.dx < 0 ? -1.f : 0.f, sy = c.dy > 0 ? 1.f : c.dy < 0 ? -1.f : 0.f;
        engine::Vec2 at{view.centre.x + sx * (view.halfSize.x + c.margin), view.centre.y + sy * (view.halfSize.y + c.margin)};
        mgr()->_pais[0]->setPosition({at.x, at.y, 0});
        FairBot::Sight s = b->Look();
        EXPECT_EQ(s.cards.size(), c.seen ? 1u : 0u) << at.x << "," << at.y;
    }
}

TEST_F(FairBotTest, ACardJustInsideTheViewIsTaken) {
    setUpWithCard();
    FairBot::Sight s = bot->Look();
    card->setPosition({s.centre.x - s.halfSize.x + 0.3f, s.centre.y, 0});
    int soldiers = me()->SoldierCount();
    for (int i = 0; i < 60 * 4 && cardOnTable(); ++i) frames(1);
    EXPECT_FALSE(cardOnTable());
    EXPECT_EQ(me()->SoldierCount(), soldiers + mgr()->paiAddSoldierCount);
}

TEST_F(FairBotTest, ACardJustOutsideTheViewDoesNotDrawIt) {
    setUpWithCard();
    FairBot::Sight s = bot->Look();
    // Beyond the right edge; the player's hero stands right of the table's middle, where the bot
    // goes looking when it sees nothing.
    card->setPosition({s.centre.x + s.halfSize.x + 0.3f, s.centre.y, 0});
    s = bot->Look();
    EXPECT_TRUE(s.cards.empty());
    engine::Vec2 way = FairBot::Decide(s);
    EXPECT_LT(way.x, 0.f) << "it heads for the middle, away from the card it cannot see";
    frames(15);  // a decision and a quarter-second of dragging
    EXPECT_LT(me()->trans->position().x, 5.f);
    EXPECT_TRUE(cardOnTable());
}

// How the fair bot passes a hole: it keeps its hero's own berth, turns no more than it needs to,
// and never leads further into a berth it already stands in.
TEST(FairBotHoles, SkirtsAHoleAsAPersonWould) {
    using engine::Vec2;
    const FairBot::Hole hole{{0, 3}, 0.9f};
    const float berth = hole.radius + FairBot::heroFeet + FairBot::holeGap;
    auto missOf = [&](Vec2 me, Vec2 dir) {  // how near the straight way passes the hole's centre
        Vec2 to = hole.centre - me;
        return Vec2::dot(dir, to) <= 0 ? to.magnitude() : std::fabs(dir.x * to.y - dir.y * to.x);
    };
    struct Case {
        const char* what;
        Vec2 me, want;
        bool turns;
    };
    const Case cases[] = {
        {"straight at it", {0, -1.5f}, {0, 1}, true},
        {"leaning right of it", {0.3f, -1.5f}, Vec2{0.1f, 1}.normalized(), true},
        {"wide of it", {3, -1.5f}, {0, 1}, false},
        {"away from it", {0, -1.5f}, {0, -1}, false},
        {"too far ahead to heed", {0, -8}, {0, 1}, false},
    };
    for (const Case& c : cases) {
        Vec2 way = FairBot::SkirtHoles(c.me, {}, c.want, {hole}, false);
        EXPECT_NEAR(way.magnitude(), 1.f, 1e-4f) << c.what;
        if (!c.turns) {
            EXPECT_NEAR(Vec2::distance(way, c.want), 0.f, 1e-5f) << c.what;
            continue;
        }
        EXPECT_GE(missOf(c.me, way), berth - 1e-3f) << c.what;
        // The least turn that clears: 5 degrees less would still pass inside the berth.
        float turn = Vec2::angle(c.want, way) * (c.want.x * way.y - c.want.y * way.x >= 0 ? 1.f : -1.f);
        float less = (turn > 0 ? turn - 5.f : turn + 5.f) * 0.017453292f;
        Vec2 lessWay{c.want.x * std::cos(less) - c.want.y * std::sin(less), c.want.x * std::sin(less) + c.want.y * std::cos(less)};
        EXPECT_LT(missOf(c.me, lessWay), berth) << c.what;
    }
    // Leaning right, it goes round on the right.
    EXPECT_GT(FairBot::SkirtHoles({0.3f, -1.5f}, {}, Vec2{0.1f, 1}.normalized(), {hole}, false).x, 0.f);

    // Standing inside the berth, heading in: whatever it picks leads no further in.
    Vec2 me{0, 3 - berth + 0.3f};
    Vec2 way = FairBot::SkirtHoles(me, {}, {0, 1}, {hole}, false);
    EXPECT_LE(Vec2::dot(way, (hole.centre - me).normalized()), 0.2f + 1e-4f);

    // A hero already sliding towards the hole turns farther than one standing still would.
    Vec2 from{1.8f, 1.f}, along{0, 1};
    float still = Vec2::angle(FairBot::SkirtHoles(from, {}, along, {hole}, false), along);
    float sliding = Vec2::angle(FairBot::SkirtHoles(from, Vec2{-1, 0.2f}.normalized(), along, {hole}, false), along);
    EXPECT_GT(sliding, still);
}

TEST(FairBotHoles, TheBerthIsTheHerosOwnWhateverItsCrowd) {
    FairBot::Sight s;
    s.halfSize = {5, 9};
    s.me = {0, -1};
    s.lookAt = {0, 12};  // nothing in sight: it goes looking, straight past the hole
    s.holes = {{{0, 2}, 0.9f}};
    s.mySoldiers = 1;
    engine::Vec2 few = FairBot::Decide(s);
    s.mySoldiers = 60;
    engine::Vec2 many = FairBot::Decide(s);
    EXPECT_NEAR(engine::Vec2::distance(few, many), 0.f, 1e-5f);
    EXPECT_GT(engine::Vec2::angle(few, {0, 1}), 1.f) << "it does turn for the hole";
}

TEST(FairBotHoles, HuntedItRunsForCoverBehindAHoleAhead) {
    using engine::Vec2;
    FairBot::Sight s;
    s.halfSize = {5, 9};
    s.me = {0, 0};
    s.mySoldiers = 4;
    s.crowds = {{{0, -1.5f}, 20, nullptr}};  // a bigger crowd at its heels, below
    s.holes = {{{2.5f, 3.f}, 0.9f}};        // a hole ahead and to the right
    Vec2 hunted = FairBot::Decide(s);
    FairBot::Crowd chaser = s.crowds[0];
    std::vector<const FairBot::Crowd*> bigger{&chaser};
    // The cover lies beyond the hole from the chaser: up and to the right.
    Vec2 pull = FairBot::ShieldPull(s, bigger, 1.f);
    EXPECT_GT(pull.x, 0.f);
    EXPECT_GT(pull.y, 0.f);
    EXPECT_GT(hunted.x, 0.05f) << "the flight bends towards the hole's far side";

    // Nothing pulls when the hole lies behind the flight, or out of reach, or nobody hunts.
    struct Case {
        Vec2 hole;
        bool hunted;
        const char* what;
    };
    const Case quiet[] = {{{0, -4}, true, "behind"}, {{0, 3 + FairBot::shieldReach + 1.5f}, true, "too far"},
                          {{2.5f, 3.f}, false, "no hunter"}};
    for (const Case& c : quiet) {
        s.holes = {{c.hole, 0.9f}};
        std::vector<const FairBot::Crowd*> none;
        Vec2 p = FairBot::ShieldPull(s, c.hunted ? bigger : none, 1.f);
        EXPECT_EQ(p.sqrMagnitude(), 0.f) << c.what;
    }
}

}  // namespace
