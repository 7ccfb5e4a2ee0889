// The match display drawn from the match: leader rows with names, shown crowd sizes, tints, flags
// and skulls, the bars sliding in, the countdown, and the notch offset.
#include <gtest/gtest.h>

#include "ScreensMatchFixture.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/UiKit.h"

namespace {

struct GameUiDisplay : ScreensMatch {
    GameLeadItem* row(int i) const { return ui()->_gameLeadItems.at(static_cast<size_t>(i)).get(); }
    static float X(const engine::Ref<engine::RectTransform>& rt) { return rt->anchoredPosition().x; }
    static engine::Vec2 Pos(const engine::Object& o) { return o.getComponent<engine::RectTransform>()->anchoredPosition(); }
    void shrink(Hero* h, int keep) {
        while (h->SoldierCount() > keep) {
            Soldier* s = h->_soldiers.back().get();
            h->RemoveSoldier(s);
            world->destroy(&s->object());
        }
    }
};

TEST_F(GameUiDisplay, RowsAndBarsWaitOutsideUntilPlayThenSlideIn) {
    start(MatchOf(3));
    frames(2);
    ASSERT_EQ(ui()->_gameLeadItems.size(), 4u);
    // The containers keep a margin from the screen's edges; the rows and bars wait that much
    // further out, so nothing of them shows before play.
    ASSERT_TRUE(ui()->edges);
    const float right = ui()->edges->edges().right, left = ui()->edges->edges().left;
    EXPECT_GT(right, 0);
    EXPECT_GT(left, 0);
    const float rowWait = 150 + right, barWait = -10 - left;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Pos(row(i)->object()), (engine::Vec2{rowWait, -35.f - 50.f * i})) << "row " << i;
        EXPECT_EQ(&row(i)->transform().parent()->object(), &ui()->anchor_Top_Right->object());
    }
    EXPECT_FLOAT_EQ(X(ui()->timeBar), barWait);
    EXPECT_FLOAT_EQ(X(ui()->killBar), barWait);
    EXPECT_FLOAT_EQ(X(ui()->coutDownBar), barWait);
    EXPECT_EQ(ui()->txtTime.view->text(), "01:00") << "the intro shows the whole clock";

    untilPlay();
    // Row i starts after 0.1 + 0.1 i s: halfway through the arrivals the last rows still wait.
    frames(15);
    EXPECT_LT(Pos(row(0)->object()).x, rowWait);
    EXPECT_FLOAT_EQ(Pos(row(3)->object()).x, rowWait);
    frames(30);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Pos(row(i)->object()).x, -140.f) << "row " << i;
    EXPECT_FLOAT_EQ(X(ui()->timeBar), 172);
    EXPECT_FLOAT_EQ(X(ui()->killBar), 172);
    EXPECT_FLOAT_EQ(X(ui()->coutDownBar), barWait) << "the countdown waits for the last ten seconds";
    EXPECT_EQ(ui()->txtTime.view->text(), ui()->txtTime.text);
    EXPECT_EQ(ui()->txtKill.view->text(), "KILLS:0");
}

TEST_F(GameUiDisplay, EachRowShowsItsHeroInListOrderWithTheTintFollowingThePlayer) {
    play();
    if (HasFatalFailure()) return;
    freezeComputers();
    shrink(me(), 2);  // the player last of four
    frames(1);
    const auto& heroes = mgr()->heroes();
    ASSERT_EQ(heroes.size(), 4u);
    ASSERT_EQ(heroes[3], me());
    for (int i = 0; i < 4; ++i) {
        const Hero* h = heroes[static_cast<size_t>(i)];
        GameLeadItem* r = row(i);
        EXPECT_EQ(r->txtUserName->text(), h->heroName) << i;
        EXPECT_EQ(r->txtSolderCount->text(), "x" + std::to_string(3 * h->SoldierCount())) << i;
        EXPECT_EQ(r->soldier->sprite(), ui()->GetSoldierSprite(h->SoldierNO())) << i;
        EXPECT_EQ(r->bg->color(), h->isAI ? engine::Color(0, 0, 0, 0.7f) : ui()->myHeroColor) << i;
    }
    EXPECT_EQ(row(0)->txtSolderCount->text(), "x18") << "6 soldiers show as x18";
    EXPECT_EQ(row(3)->txtSolderCount->text(), "x6");
    EXPECT_EQ(SpriteName(row(0)->flag.get()), "01");
    EXPECT_EQ(SpriteName(row(1)->flag.get()), "02");
    EXPECT_EQ(SpriteName(row(2)->flag.get()), "03");
    EXPECT_FALSE(row(3)->flag->object().activeSelf()) << "the fourth place has no flag";

    // A computer hero loses its crowd: it sorts last, with the skull; the player's tint moves up.
    Hero* gone = ai(0);
    shrink(gone, 0);
    frames(1);
    ASSERT_TRUE(gone->isDead);
    ASSERT_EQ(mgr()->heroes()[3], gone);
    EXPECT_EQ(row(3)->txtSolderCount->text(), "x0");
    EXPECT_EQ(SpriteName(row(3)->flag.get()), "kuluo");
    EXPECT_TRUE(row(3)->flag->object().activeSelf());
    EXPECT_EQ(row(2)->bg->color(), ui()->myHeroColor);
    EXPECT_EQ(row(3)->bg->color(), engine::Color(0, 0, 0, 0.7f));
}

// Fewer computer heroes than rows: the ranking draws the heroes in the match and no blank rows.
struct GameUiRows : GameUiDisplay, ::testing::WithParamInterface<int> {};

TEST_P(GameUiRows, OnlyTheRowsOfHeroesInTheMatchAreDrawn) {
    play(MatchOf(GetParam()));
    if (HasFatalFailure()) return;
    const size_t heroes = mgr()->heroes().size();
    ASSERT_EQ(heroes, static_cast<size_t>(GetParam()) + 1);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(row(static_cast<int>(i))->object().activeInHierarchy(), i < heroes) << "row " << i;
    for (size_t i = 0; i < heroes; ++i)
        EXPECT_EQ(row(static_cast<int>(i))->txtUserName->text(), mgr()->heroes()[i]->heroName) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(ComputerHeroes, GameUiRows, ::testing::Values(1, 2, 3));

TEST_F(GameUiDisplay, TheCountdownBarComesInAndGoesOutAndANotchLowersBothCorners) {
    play();
    if (HasFatalFailure()) return;
    ui()->ShowOrHideTimeCoutDown(true);
    frames(30);
    EXPECT_FLOAT_EQ(X(ui()->coutDownBar), 222);
    EXPECT_TRUE(ui()->countdownShown);
    ui()->ShowOrHideTimeCoutDown(true);
    ui()->ShowOrHideTimeCoutDown(false);  // interrupts whatever was running
    frames(30);
    EXPECT_FLOAT_EQ(X(ui()->coutDownBar), -10 - ui()->edges->edges().left) << "back off the screen, past the margin";

    engine::Vec2 left = ui()->topLeft->anchoredPosition(), right = ui()->anchor_Top_Right->anchoredPosition();
    ui()->ApplyNotchOffset();
    ui()->ApplyNotchOffset();  // once only
    EXPECT_EQ(ui()->topLeft->anchoredPosition(), (engine::Vec2{left.x, left.y - 60}));
    EXPECT_EQ(ui()->anchor_Top_Right->anchoredPosition(), (engine::Vec2{right.x, right.y - 60}));
}

}  // namespace
