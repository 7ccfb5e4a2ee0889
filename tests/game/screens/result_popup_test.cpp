// The result popup over a real match: the ranking view and the failure card with their texts,
// flags, badges and medals, the headline and music of each ending, and the double reward.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreensMatchFixture.h"
#include "game/ads/PluginManager.h"
#include "game/screens/AlertPopCtr.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace {

// Tests run play(), end() with the way the match finished, and untilWaiting(), which brings the
// popup to the point where it takes taps. order() fixes the ranking in between, so places and
// medals don't depend on how the match went. The helpers then find rows, headline and sounds on
// the live objects.
struct ResultPopup : ScreensMatch {
    // The final order, set by hand (the match sorts no more once it is over).
    void order(std::vector<Hero*> heroes) { mgr()->_heros = std::move(heroes); }
    // Rows are told apart by height: 300 for first place, then 180, 60 and -60, a step of 120. The
    // floats are compared exactly, so a row still sliding in is not found and gives nullptr.
    GameResultLeaderItem* rowAt(float y) const {
        for (GameResultLeaderItem* r : resultRows())
            if (r->object().getComponent<engine::RectTransform>()->anchoredPosition().y == y) return r;
        return nullptr;
    }
    // The object is looked up by the start of its name among the container's direct children, so
    // the same helper serves the win, timeout and failure headlines.
    engine::Object* headline() const {
        for (engine::Transform* t : popup()->container->transform().children())
            if (t->object().name().rfind("Headline", 0) == 0) return &t->object();
        return nullptr;
    }
    // A hero that has left, crowd and all.
    void gone(Hero* h, HeroDeadWay way) {
        // Soldiers are taken from the back, and the raw pointer is fetched before RemoveSoldier
        // because the object is still to be destroyed after the hero has let go of it. The loop
        // ends because the count falls with each removal.
        h->isDead = true;
        h->deadWay = way;
        while (h->SoldierCount() > 0) {
            Soldier* s = h->_soldiers.back().get();
            h->RemoveSoldier(s);
            world->destroy(&s->object());
        }
    }
    int heardMusic(const std::string& path) const {
        // find() leaves the map alone and lets the method be const. A track that was not played
        // has no entry and counts as 0.
        auto it = heardSounds.find({AudioManager::SoundKind::BgMusic, path});
        return it == heardSounds.end() ? 0 : it->second;
    }
};

TEST_F(ResultPopup, AWinRanksEveryHeroWithThePlayersRowHighlighted) {
    play();
    // A failed ASSERT inside a helper leaves that helper alone, not the test. Without this check
    // the test would go on with a match or popup that may not be there.
    if (HasFatalFailure()) return;
    end(HeroDeadWay::None);
    // The order is set once the match is over, since a running match would sort the heroes again.
    order({me(), ai(0), ai(1), ai(2)});
    untilWaiting();
    if (HasFatalFailure()) return;
    ASSERT_EQ(resultRows().size(), 4u);
    GameResultLeaderItem* top = rowAt(300);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->txtUserName->text(), me()->heroName);
    EXPECT_EQ(SpriteName(top->bg.get()), "jiesuanban02");
    EXPECT_EQ(SpriteName(top->flag.get()), "01");
    EXPECT_EQ(top->txtMedal->text(), "30");
    // A soldier shown in the row stands for three, so a crowd of 10 reads "x30".
    EXPECT_EQ(top->txtSoldier->text(), "x" + std::to_string(3 * me()->SoldierCount()));
    EXPECT_EQ(popup()->RewardText(), "30");
    for (float y : {180.f, 60.f, -60.f}) {
        ASSERT_NE(rowAt(y), nullptr) << y;
        EXPECT_EQ(SpriteName(rowAt(y)->bg.get()), "jiesuanban01") << y;
    }
    EXPECT_EQ(rowAt(-60)->txtMedal->text(), "5");
    for (GameResultLeaderItem* r : resultRows()) {
        EXPECT_FLOAT_EQ(r->transform().localScale().x, 0.5f);
        EXPECT_FLOAT_EQ(r->object().getComponent<engine::CanvasGroup>()->alpha(), 1);
    }
    ASSERT_NE(headline(), nullptr);
    EXPECT_FLOAT_EQ(headline()->transform().localPosition().y, 422);
    EXPECT_FLOAT_EQ(headline()->transform().localScale().x, 50);
    EXPECT_EQ(heardMusic("Audio/win"), 1);
    EXPECT_FALSE(popup()->block->activeSelf()) << "taps are taken once the prompt grows";
    EXPECT_FLOAT_EQ(popup()->rewardPanel->alpha(), 1);
    EXPECT_FLOAT_EQ(popup()->tapToContainer->transform().localScale().x, 1);
}

TEST_F(ResultPopup, TimeoutShowsSkullsForHeroesThatLeftAndNoFlagInFourthPlace) {
    play();
    if (HasFatalFailure()) return;
    // The match runs out of time with the player second. That place earns 20 medals, keeps the
    // "02" flag and still gets the highlighted row, so the highlight follows the player and not
    // first place.
    end(HeroDeadWay::Timeout);
    gone(ai(1), HeroDeadWay::BeKilled);
    order({ai(0), me(), ai(1), ai(2)});
    untilWaiting();
    if (HasFatalFailure()) return;
    EXPECT_EQ(SpriteName(rowAt(300)->flag.get()), "01");
    EXPECT_EQ(SpriteName(rowAt(180)->flag.get()), "02");
    EXPECT_EQ(SpriteName(rowAt(180)->bg.get()), "jiesuanban02") << "the player's row, second";
    EXPECT_EQ(popup()->RewardText(), "20");
    // The hero in third place has left, so the skull takes the spot where a place flag would be.
    // Fourth place has no flag at all, though that hero is still in the match.
    EXPECT_EQ(SpriteName(rowAt(60)->flag.get()), "kuluo");
    EXPECT_FALSE(rowAt(-60)->flag->object().activeSelf());
    EXPECT_EQ(heardMusic("Audio/timeout"), 1);
}

TEST_F(ResultPopup, TheFailureCardSaysWhyWithThePlaceBadgeAndMedals) {
    struct Case {
        HeroDeadWay way;
        std::string info;
    } cases[] = {
        {HeroDeadWay::BeKilled, "You've been killed by\n<color=#54FF00>Bob</color>"},
        {HeroDeadWay::HeroFallInHole, "You fall into the pit!"},
        {HeroDeadWay::AllSoldierFallInHole, "Your cards fall into the pit!"},
    };
    // A case needs its own match, so the loop ends by running TearDown and SetUp by hand. The last
    // SetUp is matched by the TearDown that the test framework runs itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(HeroDeadWayName(c.way));
        play();
        if (HasFatalFailure()) return;
        gone(me(), c.way);
        // The killer's name is set in all three cases, which shows that the two pit texts leave it
        // out even when there is one.
        me()->beKilledName = "Bob";
        end(c.way);
        order({ai(0), ai(1), ai(2), me()});
        untilWaiting();
        if (HasFatalFailure()) return;
        auto* card = world->findObjectOfType<GameResultFailItem>();
        ASSERT_NE(card, nullptr);
        // A player who is out gets the card in place of the ranking, so no rows may exist beside
        // it.
        EXPECT_TRUE(resultRows().empty());
        EXPECT_EQ(card->txtInfo->text(), c.info);
        EXPECT_EQ(SpriteName(card->lead.get()), "l4") << "last of four";
        EXPECT_EQ(card->txtMedal->text(), "+5");
        EXPECT_EQ(popup()->RewardText(), "5");
        EXPECT_FLOAT_EQ(card->transform().localPosition().y, 140);
        EXPECT_FLOAT_EQ(headline()->transform().localPosition().y, 360);
        EXPECT_EQ(heardMusic("Audio/fail"), 1);
        TearDown();
        SetUp();
    }
}

TEST_F(ResultPopup, MedalsAreStoredOnDecidingTheDoubleAddsAndContinuingStoresNothingMore) {
    play();
    if (HasFatalFailure()) return;
    // Rewards that differ from the usual ones show that the amounts come from the match's own
    // table: first place takes the 15, and 7 + 15 makes 22.
    mgr()->medalRewards = {15, 10, 5, 1};
    settings.setInt("Medal", 7);
    // Here the order comes before end(), unlike in the other tests. The medals are stored at the
    // moment the result is decided, so the player's place has to be settled by then.
    order({me(), ai(0), ai(1), ai(2)});
    end(HeroDeadWay::None);
    EXPECT_EQ(settings.getInt("Medal"), 22) << "stored with the result, before the popup shows them";
    untilWaiting();
    if (HasFatalFailure()) return;
    GameResultPopCtr* pop = popup();
    ASSERT_EQ(pop->RewardText(), "15");

    pop->OnClickDoubleReward();
    EXPECT_NE(world->findObjectOfType<AlertPopCtr>(), nullptr) << "no video is ready: the alert says so";
    auto* ads = Supports::PluginManager::Instance();
    // The click leaves a callback behind even when no video can be shown. The test calls it
    // directly to play the part of the ad platform: false for a video closed early, true for one
    // watched to the end.
    ASSERT_TRUE(ads->onRewardsCallback);
    ads->onRewardsCallback(false);  // closed before the end
    EXPECT_EQ(pop->RewardText(), "15");
    EXPECT_TRUE(pop->DoubleRewardButton()->raycastTarget()) << "the player may try again";

    EXPECT_EQ(settings.getInt("Medal"), 22) << "no video, no medals";

    int doubled = -1;
    // The hook is static and captures a local by reference, so it is set back to null before the
    // local goes out of scope. It receives the doubled amount, 30, and not the extra 15.
    GameResultPopCtr::OnRewardDoubled = [&](int medals, int) { doubled = medals; };
    ads->onRewardsCallback(true);
    GameResultPopCtr::OnRewardDoubled = nullptr;
    EXPECT_EQ(pop->RewardText(), "30");
    EXPECT_EQ(settings.getInt("Medal"), 37) << "the video adds the match's medals again";
    EXPECT_EQ(doubled, 30);
    EXPECT_EQ(rowAt(300)->txtMedal->text(), "15") << "the row keeps the place's amount";
    engine::UiImage* button = pop->DoubleRewardButton();
    EXPECT_FALSE(button->raycastTarget());
    EXPECT_EQ(button->color(), engine::Color(0.7f, 0.7f, 0.7f, 0.5f));
    auto* pulse = button->transform().parent()->object().getComponent<AttentionPulse>();
    ASSERT_NE(pulse, nullptr);
    // Stopping the pulse is not enough: it could halt at any size, so the parent's scale has to be
    // back at 1 too.
    EXPECT_FALSE(pulse->running());
    EXPECT_EQ(button->transform().parent()->localScale(), (engine::Vec3{1, 1, 1}));
    // A second success report changes neither the text nor the store. Otherwise 37 would grow to
    // 52.
    ads->onRewardsCallback(true);
    EXPECT_EQ(pop->RewardText(), "30") << "once per match";
    EXPECT_EQ(settings.getInt("Medal"), 37);

    int reported = -1, total = -1;
    // The hook gets the match's reward with the doubling in it, 15 + 15 = 30, and the stored
    // total, 7 + 15 + 15 = 37.
    GameResultPopCtr::OnContinued = [&](int r, int t) { reported = r, total = t; };
    pop->OnClickTapHome();
    pop->OnClickTapHome();  // a second tap stores nothing more
    GameResultPopCtr::OnContinued = nullptr;
    EXPECT_EQ(settings.getInt("Medal"), 37);
    EXPECT_EQ(reported, 30);
    EXPECT_EQ(total, 37);
    EXPECT_TRUE(pop->block->activeSelf());
}

// Where the platform has no rewarded videos at all the offer is not made; where it has them but
// none is ready, the alert says so, over the screen's middle, clear of the reward panel.
TEST_F(ResultPopup, TheDoubleRewardIsOfferedOnlyWhereRewardedVideosExist) {
    for (bool videos : {true, false}) {
        SCOPED_TRACE(videos ? "videos, none ready" : "no videos at all");
        // The setting is in place before the match starts, so the popup finds it when it decides
        // whether to make the offer. True means the platform has such videos, not that one is
        // loaded.
        sdk.record->hasRewardedVideo = videos;
        play();
        if (HasFatalFailure()) return;
        end(HeroDeadWay::Timeout);
        untilWaiting();
        if (HasFatalFailure()) return;
        GameResultPopCtr* pop = popup();
        EXPECT_EQ(pop->DoubleRewardOffered(), videos);
        if (videos) {
            pop->OnClickDoubleReward();
            frames(45);
            AlertPopCtr* alert = world->findObjectOfType<AlertPopCtr>();
            ASSERT_TRUE(alert);
            // Layout is run by hand so that the world rectangles read next match what has just
            // been opened.
            world->service<engine::UiSystem>().layout();
            engine::Rect ok = alert->container.get()->transform().find("BtnOK")->object().getComponent<engine::RectTransform>()->worldRect();
            engine::Rect panel = pop->rewardPanel->object().getComponent<engine::RectTransform>()->worldRect();
            // World y grows upwards, so y + height is the panel's top edge and ok.y the button's
            // bottom edge. Comparing the two rules out any overlap in height.
            EXPECT_LT(panel.y + panel.height, ok.y) << "the alert's OK stands above the reward panel";
        }
        TearDown();
        SetUp();
    }
}

// A finger still down from the match, or pressed while the result was revealing, does not skip
// the result when it lifts, nor does a fresh sweep; a tap that begins once the popup takes taps
// continues.
TEST_F(ResultPopup, OnlyAPressThatBeganOnceThePopupTookTapsContinues) {
    struct Case {
        const char* what;
        bool pressDuringMatch;  // else during the reveal
    } cases[] = {{"held from the match", true}, {"pressed during the reveal", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play();
        if (HasFatalFailure()) return;
        auto& input = world->service<engine::Input>();
        const engine::Vec2 at{360, 1220};  // high on the darkened screen, over nothing but the tap area
        // The finger goes down while the match still runs, before there is a popup to receive the
        // press.
        if (c.pressDuringMatch) input.feedPointerDown(at);
        frames(2);
        end(HeroDeadWay::Timeout);
        if (!c.pressDuringMatch) {
            // The popup exists by now but is still revealing, so this press starts on it too
            // early. It is held until the waiting phase, and the lift comes at a time when a
            // proper tap would count.
            untilPopup();
            frames(40);
            input.feedPointerDown(at);
        }
        untilWaiting();
        if (HasFatalFailure()) return;
        input.feedPointerUp(at);
        frames(3);
        EXPECT_EQ(popup()->phase(), GameResultPopCtr::Phase::Waiting) << "the old press did not continue";
        // A finger still steering: pressed afresh, swept a fifth of the screen, lifted.
        const engine::Vec2 swept{at.x - 150, at.y - 60};
        input.feedPointerDown(at);
        frames(1);
        input.feedPointerMove(swept);
        frames(1);
        input.feedPointerUp(swept);
        frames(3);
        EXPECT_EQ(popup()->phase(), GameResultPopCtr::Phase::Waiting) << "a sweep is no tap";
        input.feedPointerDown(at);
        frames(1);
        // A drift of 4 pixels between press and lift is still a tap, while the sweep above moved
        // about 162. The test holds the limit between those two without fixing it.
        input.feedPointerUp({at.x + 4, at.y});
        frames(3);
        EXPECT_EQ(popup()->phase(), GameResultPopCtr::Phase::Leaving) << "a fresh tap continues";
        TearDown();
        SetUp();
    }
}

}  // namespace
