// The fair bot on the real scene: it sees what the follow camera shows and nothing beyond, and a
// card it can see is one it goes and takes through the pointer.
#include <algorithm>

#include "MatchFixture.h"
#include "match/Camera2DFollow.h"
#include "match/FairBot.h"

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

}  // namespace
