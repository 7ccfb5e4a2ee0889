// The pause of a match: a paused match stands still (clock, crowds, the force sweep), the panel's
// countdown, the keys, the player turning away, and giving the match up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/ui/Text.h"
#include "game/screens/Loading.h"
#include "game/screens/PauseCtr.h"
#include "game/screens/ScreensMatchFixture.h"

namespace {

struct PauseMatch : ScreensMatch {
    PauseCtr* pause() const { return PauseCtr::Instance; }
    bool panelShown() const { return pause()->panel && pause()->panel->activeInHierarchy(); }
    std::string countShown() const {
        engine::Text* t = pause()->countdown.get();
        return t && t->object().activeInHierarchy() ? t->text() : "";
    }
    void key(int code) {
        auto& in = world->service<engine::Input>();
        in.feedKey(code, true);
        frames(1);
        in.feedKey(code, false);
        frames(1);
    }
    // A press and release at a screen position (pixels, origin bottom left), as a finger does.
    void tap(engine::Vec2 at) {
        auto& in = world->service<engine::Input>();
        in.feedPointerDown(at);
        frames(1);
        in.feedPointerUp(at);
        frames(2);
    }
};

TEST_F(PauseMatch, APausedMatchStandsStillThenCountsDownAndPlaysOn) {
    play(MatchOf(3, 20));
    ASSERT_TRUE(pause());
    frames(60);
    ASSERT_TRUE(pause()->Pause());
    EXPECT_TRUE(world->paused());
    EXPECT_TRUE(panelShown());

    const int clock = mgr()->totalTime;
    const std::string clockText = ui()->txtTime.text;
    const engine::Vec3 hero = ai(0)->trans->position();
    const engine::Vec3 soldier = soldierOf(ai(0), 3)->trans->position();
    const double time = world->time();
    frames(300);
    EXPECT_EQ(mgr()->totalTime, clock);
    EXPECT_EQ(ui()->txtTime.text, clockText);
    EXPECT_EQ(ai(0)->trans->position(), hero);
    EXPECT_EQ(soldierOf(ai(0), 3)->trans->position(), soldier);
    EXPECT_EQ(world->time(), time);

    pause()->Resume();
    EXPECT_FALSE(panelShown());
    std::vector<std::string> counts;
    int framesToPlay = 0;
    while (world->paused() && framesToPlay < 400) {
        if (counts.empty() || counts.back() != countShown()) counts.push_back(countShown());
        frames(1);
        ++framesToPlay;
        EXPECT_EQ(soldierOf(ai(0), 3)->trans->position(), soldier);  // still, all through the count
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(framesToPlay, 180);
    EXPECT_EQ(countShown(), "");
    EXPECT_EQ(pause()->state(), PauseCtr::State::Playing);
    // Play goes on: the clock ticks within the next second, the crowds move.
    frames(61);
    EXPECT_EQ(mgr()->totalTime, clock - 1);
    EXPECT_NE(soldierOf(ai(0), 3)->trans->position(), soldier);
}

TEST_F(PauseMatch, EscapeAndEnterDriveThePanel) {
    play();
    struct Step {
        int key;
        PauseCtr::State after;
    };
    using S = PauseCtr::State;
    namespace k = engine::keys;
    const std::vector<Step> steps = {
        {k::Return, S::Playing},        // Enter means nothing while playing
        {k::Escape, S::Paused},         // Escape pauses
        {k::Escape, S::CountingDown},   // and from the panel resumes
        {k::Escape, S::Paused},         // from the countdown, back to the panel
        {k::Return, S::CountingDown},   // Enter confirms the panel: resume
        {k::Back, S::Paused},           // the phone's back button is Escape
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        key(steps[i].key);
        EXPECT_EQ(pause()->state(), steps[i].after) << "step " << i;
        EXPECT_EQ(world->paused(), steps[i].after != S::Playing) << "step " << i;
        EXPECT_EQ(panelShown(), steps[i].after == S::Paused) << "step " << i;
    }
}

TEST_F(PauseMatch, ThePauseButtonAndTurningAwayPauseOnlyAMatchInPlay) {
    play();
    // The button hangs from the top centre of the 720 x 1280 display: 20 below the edge, 102 high.
    tap({360, 1280 - 20 - 51});
    EXPECT_EQ(pause()->state(), PauseCtr::State::Paused);
    pause()->Resume();
    frames(181);
    ASSERT_FALSE(world->paused());

    world->interrupted().emit();
    EXPECT_EQ(pause()->state(), PauseCtr::State::Paused);
    pause()->Resume();
    frames(181);

    // Once the match is over nothing pauses it: the result is on its way.
    end(HeroDeadWay::None);
    world->interrupted().emit();
    key(engine::keys::Escape);
    EXPECT_FALSE(world->paused());
    EXPECT_EQ(pause()->state(), PauseCtr::State::Playing);
    EXPECT_FALSE(pause()->pauseButton->activeSelf());
}

TEST_F(PauseMatch, OnTheResultEnterContinuesOnceItTakesTapsAndEscapeDoesNothing) {
    play();
    end(HeroDeadWay::None);
    ASSERT_GT(untilPopup(), 0);
    key(engine::keys::Return);  // still opening: not yet
    EXPECT_NE(popup()->phase(), GameResultPopCtr::Phase::Leaving);
    untilWaiting();
    key(engine::keys::Escape);
    EXPECT_EQ(popup()->phase(), GameResultPopCtr::Phase::Waiting);
    EXPECT_FALSE(world->paused());
    key(engine::keys::Return);
    EXPECT_EQ(popup()->phase(), GameResultPopCtr::Phase::Leaving);
}

TEST_F(PauseMatch, NothingPausesBeforePlayBegins) {
    start(MatchOf(3));
    RegisterScreenTemplates(*world);
    frames(5);
    ASSERT_FALSE(mgr()->IsStarted());
    world->interrupted().emit();
    EXPECT_FALSE(world->paused());
}

TEST_F(PauseMatch, GoingHomeCountsAPlayedLostMatchWithoutMedals) {
    settings.setInt(GameConsts::KEY_PLAY_TIMES, 4);
    settings.setInt(GameConsts::KEY_WIN_COUNT, 3);
    settings.setInt(GameConsts::KEY_CONTINUE_WIN_COUNT, 2);
    settings.setInt(GameConsts::KEY_MEDAL, 120);
    play();
    bool reported = false;
    GameSceneMgr::OnMatchEnded = [&](GameSceneMgr&, HeroDeadWay) { reported = true; };
    ASSERT_TRUE(pause()->Pause());
    pause()->GoHome();
    EXPECT_FALSE(world->paused());
    EXPECT_TRUE(mgr()->IsGameOver());
    EXPECT_NE(Loading::current, nullptr);
    EXPECT_EQ(settings.getInt(GameConsts::KEY_PLAY_TIMES, 0), 5);
    EXPECT_EQ(settings.getInt(GameConsts::KEY_WIN_COUNT, 0), 3);
    EXPECT_EQ(settings.getInt(GameConsts::KEY_CONTINUE_WIN_COUNT, -1), 0);
    frames(200);
    EXPECT_EQ(settings.getInt(GameConsts::KEY_MEDAL, 0), 120);
    EXPECT_FALSE(reported);
    EXPECT_FALSE(ui()->resultRequested);
}

}  // namespace
