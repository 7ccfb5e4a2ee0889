// The iOS services: set-up of the advertising SDK, test units, the ad operations and the event
// mapping (delivered on the game thread), the game-service rules, the native layer, and the
// operations iOS does not have.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"
#include "ios_fakes.h"
#include "game/platform/PlatformSDK.h"
#include "game/platform/ios/iOSSDKImpl.h"

using Supports::eAdsTypes;
using Supports::eVibratePredefines;

namespace ios_test {
namespace {

// Must stay above the three units that copy from it: constants in one file are initialised in
// order of declaration.
const Supports::IOSAdSettings kUnits = Supports::IOSAdSettings::Defaults();
// Index 1 is the second unit of each list, the one the implementation is expected to use in test
// mode.
const std::string kBannerTest = kUnits.bannerTestAdUnits[1];
const std::string kInterstitialTest = kUnits.interstitialTestAdUnits[1];
const std::string kRewardedTest = kUnits.rewardedVideoTestAdUnits[1];
// Stands for a unit the game passes in. It must differ from the test units, or the tests could not
// tell which of the two was used.
const std::string kOwnUnit = "0123456789abcdef0123456789abcdef";

// Every ad event as one line, in arrival order.
struct Listener : Supports::AdsListener {
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    // Adds to both vectors in one step, so an event's text and thread share an index.
    void Note(std::string s) {
        seen.push_back(std::move(s));
        threads.push_back(std::this_thread::get_id());
    }
    void OnAdsResult(eAdsTypes t, const std::string& u, bool r) override {
        Note("Result " + Supports::ToString(t) + " " + u + " " + Supports::BoolText(r));
    }
    void OnAdsReady(eAdsTypes t, const std::string& u) override { Note("Ready " + Supports::ToString(t) + " " + u); }
    void OnAdsFailed(eAdsTypes t, const std::string& u) override { Note("Failed " + Supports::ToString(t) + " " + u); }
    void OnAdsShown(eAdsTypes t, const std::string& u) override { Note("Shown " + Supports::ToString(t) + " " + u); }
    void OnAdsClicked(eAdsTypes t, const std::string& u) override { Note("Clicked " + Supports::ToString(t) + " " + u); }
    void OnAdsDismissed(eAdsTypes t, const std::string& u) override { Note("Dismissed " + Supports::ToString(t) + " " + u); }
};

class IOSTest : public ::testing::Test {
protected:
    // The factory must be installed before Instance(), whose first call in a world builds the
    // implementation. It hands over the fixture's own fakes, so the tests can drive and read the
    // very objects the implementation uses.
    void SetUp() override {
        GameWorld::set(&world);
        GameWorld::setSettings(&settings);
        Supports::PlatformSDK::SetImplFactory([this] {
            return std::make_unique<Supports::iOSSDKImpl>(games, ads, native);
        });
        sdk = Supports::PlatformSDK::Instance();
        // Gives null if the factory's product was not used; the first test asserts on it.
        impl = dynamic_cast<Supports::iOSSDKImpl*>(&sdk->impl());
        listener = std::make_shared<Listener>();
        sdk->SetAdsListener(listener);
    }
    void TearDown() override {
        // The factory captures this fixture, so it must not stay installed once the fixture is
        // gone.
        Supports::PlatformSDK::SetImplFactory(nullptr);
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
    }
    // Events and answers posted from any thread wait for this step; a test that skips it sees none
    // of them.
    void Frame() { world.step(1 / 60.f); }

    // Must come before the fakes, which keep a reference to it. Members are built in this order
    // and destroyed in reverse, so it outlives the fixture's own hold on them.
    Calls calls;
    std::shared_ptr<FakeGameServices> games = std::make_shared<FakeGameServices>(calls);
    std::shared_ptr<FakeAdsSdk> ads = std::make_shared<FakeAdsSdk>(calls);
    std::shared_ptr<FakeInternalSDK> native = std::make_shared<FakeInternalSDK>(calls);
    engine::SettingsStore settings;
    engine::World world;
    Supports::PlatformSDK* sdk = nullptr;
    Supports::iOSSDKImpl* impl = nullptr;
    std::shared_ptr<Listener> listener;
};

TEST_F(IOSTest, InitialiseSubscribesAndSetsUpTheSdkWithTheBannerTestUnitAndFourNetworks) {
    ASSERT_NE(impl, nullptr);
    // Subscribe writes no line, so it is checked through the pointer the fake keeps.
    EXPECT_NE(ads->events, nullptr);
    // An exact match on one line: set-up makes a single recorded call, with the banner test unit,
    // debug logging and settings on the first network only. Test mode is on from the start, as the
    // last check shows.
    EXPECT_EQ(calls.Take(), std::vector<std::string>{"Initialize " + kBannerTest +
                                                     " debug mediation.network1{npa=1} mediation.network2 "
                                                     "mediation.network3 mediation.network4"});
    EXPECT_TRUE(impl->isTest());
}

TEST_F(IOSTest, AdOperationsUseTheSecondTestUnitInTestModeAndTheGivenOneOtherwise) {
    // Drops the Initialize line left by SetUp, since each row below is compared with the full
    // list.
    calls.Take();
    // One operation with the line it must cause in each mode. The unit passed in is the same both
    // times, so only the mode can change the result.
    struct Row {
        std::function<void()> call;
        std::string test;  // in test mode
        std::string own;   // with test mode off
    };
    // The expected texts also fix the arguments the implementation fills in itself: empty
    // keywords, no mediation settings, the 99999 coordinates and an empty customer id. HideBanner
    // takes no unit, so its two texts are equal.
    const std::vector<Row> rows = {
        {[&] { impl->LoadAds(eAdsTypes::BANNER, kOwnUnit); }, "RefreshBanner " + kBannerTest + " [][]",
         "RefreshBanner " + kOwnUnit + " [][]"},
        {[&] { impl->LoadAds(eAdsTypes::INTERSTITIAL, kOwnUnit); }, "RequestInterstitial " + kInterstitialTest + " [][]",
         "RequestInterstitial " + kOwnUnit + " [][]"},
        {[&] { impl->LoadAds(eAdsTypes::REWARD_VIDEO, kOwnUnit); },
         "RequestRewardedVideo " + kRewardedTest + " settings 0 [][] 99999,99999 []",
         "RequestRewardedVideo " + kOwnUnit + " settings 0 [][] 99999,99999 []"},
        {[&] { impl->ShowAds(eAdsTypes::BANNER, kOwnUnit); }, "ShowBanner " + kBannerTest + " shown",
         "ShowBanner " + kOwnUnit + " shown"},
        {[&] { impl->ShowAds(eAdsTypes::INTERSTITIAL, kOwnUnit); }, "ShowInterstitial " + kInterstitialTest,
         "ShowInterstitial " + kOwnUnit},
        {[&] { impl->ShowAds(eAdsTypes::REWARD_VIDEO, kOwnUnit); }, "ShowRewardedVideo " + kRewardedTest + " no data",
         "ShowRewardedVideo " + kOwnUnit + " no data"},
        {[&] { impl->HideAds(eAdsTypes::BANNER, kOwnUnit); }, "HideBanner", "HideBanner"},
        {[&] { impl->HideAds(eAdsTypes::INTERSTITIAL, kOwnUnit); }, "DestroyInterstitial " + kInterstitialTest,
         "DestroyInterstitial " + kOwnUnit},
        {[&] { impl->IsAdsAvailable(eAdsTypes::INTERSTITIAL, kOwnUnit); }, "IsInterstitialReady " + kInterstitialTest,
         "IsInterstitialReady " + kOwnUnit},
        {[&] { impl->IsAdsAvailable(eAdsTypes::REWARD_VIDEO, kOwnUnit); }, "HasRewardedVideo " + kRewardedTest,
         "HasRewardedVideo " + kOwnUnit},
    };
    // Runs the rows with test mode on and then off, and so leaves it off for the calls after the
    // loop.
    for (bool test : {true, false}) {
        impl->EnableTestAds(test);
        for (const Row& row : rows) {
            row.call();
            // Taking the lines after each row also proves that one operation makes exactly one SDK
            // call.
            EXPECT_EQ(calls.Take(), std::vector<std::string>{test ? row.test : row.own});
        }
    }
    // Hiding a rewarded video, and any kind the SDK has no name for, asks nothing.
    impl->HideAds(eAdsTypes::REWARD_VIDEO, kOwnUnit);
    impl->LoadAds(static_cast<eAdsTypes>(7), kOwnUnit);
    impl->ShowAds(static_cast<eAdsTypes>(7), kOwnUnit);
    impl->HideAds(static_cast<eAdsTypes>(7), kOwnUnit);
    // An unknown kind must be answered with false without a question to the SDK; the empty list
    // below confirms the second half.
    EXPECT_FALSE(impl->IsAdsAvailable(static_cast<eAdsTypes>(7), kOwnUnit));
    EXPECT_TRUE(calls.Take().empty());
}

TEST_F(IOSTest, AvailabilityComesFromTheSdkForInterstitialsAndRewardedVideos) {
    // Only one flag is set at first, so the false answer for interstitials shows that each kind
    // asks its own question. The unit "x" does not matter, as the fake answers for any unit.
    ads->rewardedReady = true;
    EXPECT_TRUE(impl->IsAdsAvailable(eAdsTypes::REWARD_VIDEO, "x"));
    EXPECT_FALSE(impl->IsAdsAvailable(eAdsTypes::INTERSTITIAL, "x"));
    ads->interstitialReady = true;
    EXPECT_TRUE(impl->IsAdsAvailable(eAdsTypes::INTERSTITIAL, "x"));
}

TEST_F(IOSTest, EveryAdEventReachesTheListenerOnTheGameThreadNextFrame) {
    const std::string u = kOwnUnit;
    // Fires the events away from the game thread. The join makes sure that all twelve are posted
    // before the first check, which expects none to be delivered yet.
    std::thread sdkThread([&] {
        ads->events->OnBannerLoaded(u, 50);
        ads->events->OnBannerFailed(u, "no fill");
        ads->events->OnBannerExpanded(u);
        ads->events->OnBannerCollapsed(u);
        ads->events->OnInterstitialLoaded(u);
        ads->events->OnInterstitialShown(u);
        ads->events->OnInterstitialDismissed(u);
        ads->events->OnRewardedVideoLoaded(u);
        ads->events->OnRewardedVideoShown(u);
        // The amount decides the result: 5 coins are reported as True and 0 as False. The reward's
        // name and amount do not reach the listener.
        ads->events->OnRewardedVideoReceivedReward(u, "coins", 5);
        ads->events->OnRewardedVideoReceivedReward(u, "coins", 0);
        ads->events->OnRewardedVideoClosed(u);
    });
    sdkThread.join();
    EXPECT_TRUE(listener->seen.empty());
    Frame();
    // The order is part of the check. Expanded and collapsed banners arrive as Shown and
    // Dismissed, and a closed rewarded video as Dismissed.
    EXPECT_EQ(listener->seen, (std::vector<std::string>{
                                  "Ready BANNER " + u, "Failed BANNER " + u, "Shown BANNER " + u, "Dismissed BANNER " + u,
                                  "Ready INTERSTITIAL " + u, "Shown INTERSTITIAL " + u, "Dismissed INTERSTITIAL " + u,
                                  "Ready REWARD_VIDEO " + u, "Shown REWARD_VIDEO " + u, "Result REWARD_VIDEO " + u + " True",
                                  "Result REWARD_VIDEO " + u + " False", "Dismissed REWARD_VIDEO " + u}));
    for (auto id : listener->threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(IOSTest, ABannerThatFailedIsUnavailableUntilALaterLoadOfTheSameUnit) {
    // With test mode on, each question would be about the banner test unit and never about the
    // units named here.
    impl->EnableTestAds(false);
    const std::string other = "fedcba9876543210fedcba9876543210";
    EXPECT_FALSE(impl->IsAdsAvailable(eAdsTypes::BANNER, kOwnUnit)) << "never loaded";
    ads->events->OnBannerLoaded(kOwnUnit, 50);
    // The state behind the answer changes when the event is delivered, not when the SDK raises it,
    // so the answer stays false until the frame.
    EXPECT_FALSE(impl->IsAdsAvailable(eAdsTypes::BANNER, kOwnUnit)) << "not before the event is delivered";
    Frame();
    EXPECT_TRUE(impl->IsAdsAvailable(eAdsTypes::BANNER, kOwnUnit));
    // Both events are delivered in the same frame. The unit that failed turns unavailable although
    // a different unit loads right after it, so the state has to be matched by unit.
    ads->events->OnBannerFailed(kOwnUnit, "expired");
    ads->events->OnBannerLoaded(other, 50);
    Frame();
    EXPECT_FALSE(impl->IsAdsAvailable(eAdsTypes::BANNER, kOwnUnit));
    EXPECT_TRUE(impl->IsAdsAvailable(eAdsTypes::BANNER, other)) << "another unit's load does not count";
    // A new load of the same unit is enough to make it available again after the failure.
    ads->events->OnBannerLoaded(kOwnUnit, 50);
    Frame();
    EXPECT_TRUE(impl->IsAdsAvailable(eAdsTypes::BANNER, kOwnUnit));
    // In test mode the question is about the banner test unit.
    impl->EnableTestAds(true);
    // The given unit is loaded, yet the answer is false: test mode swaps in the test unit, which
    // has not loaded so far.
    EXPECT_FALSE(impl->IsAdsAvailable(eAdsTypes::BANNER, kOwnUnit));
    ads->events->OnBannerLoaded(kBannerTest, 50);
    Frame();
    EXPECT_TRUE(impl->IsAdsAvailable(eAdsTypes::BANNER, kOwnUnit));
}

TEST_F(IOSTest, TheDefaultListenerHandsAZeroRewardAsFalseToTheShowCallback) {
    // The recording listener does not pass results on to the show callback, so it has to make way
    // for the default one.
    sdk->SetAdsListener(nullptr);  // back to the default listener
    std::vector<bool> results;
    // Test mode is on, so the name given here is replaced and the callback receives the test unit
    // instead.
    sdk->ShowAds(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", [&](eAdsTypes, const std::string& unit, bool ok) {
        EXPECT_EQ(unit, kRewardedTest);
        results.push_back(ok);
    });
    // The event must carry the test unit, as the SDK was asked to show that one. An amount of 0
    // becomes False, and the callback still runs, once.
    ads->events->OnRewardedVideoReceivedReward(kRewardedTest, "coins", 0);
    Frame();
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(IOSTest, AnEventArrivingAfterTheImplementationIsGoneIsDropped) {
    // A separate list and ads fake keep this second implementation's calls and subscription apart
    // from those of the fixture's own.
    Calls other;
    auto otherAds = std::make_shared<FakeAdsSdk>(other);
    Supports::IAdsSdkEvents* events = nullptr;
    {
        Supports::iOSSDKImpl gone(games, otherAds, native);
        // Called by hand, because this object is built directly and not through PlatformSDK; it is
        // what subscribes to the SDK.
        gone.Initialize();
        events = otherAds->events;
        // Posted but not delivered before the scope ends. When the frame comes, the queued event
        // must find out that its implementation is gone and reach no listener.
        events->OnRewardedVideoLoaded(kOwnUnit);  // still waiting when it goes
    }
    // The destructor has to clear the subscription, or the SDK would be left holding a pointer to
    // a dead object.
    EXPECT_EQ(otherAds->events, nullptr) << "unsubscribed when it went";
    Frame();
    EXPECT_TRUE(listener->seen.empty());
}

TEST_F(IOSTest, GameServicesAreUsedOnlyWhileThePlayerIsSignedIn) {
    calls.Take();
    // The same five calls run signed out and signed in, so only the authenticated flag can explain
    // the difference.
    auto everything = [&] {
        impl->IncrementAchievementStep("achievement_first_win");
        impl->UnlockAchievement("achievement_medals");
        impl->ShowAchievement();
        impl->SubmitScore("leaderboard_soldiers", 120);
        impl->ShowLeaderboard("leaderboard_won_matches");
    };
    EXPECT_FALSE(impl->SupportAchievement());
    EXPECT_FALSE(impl->SupportLeaderboard());
    everything();
    EXPECT_TRUE(calls.Take().empty()) << "dropped silently while not signed in";

    games->authenticated = true;
    EXPECT_TRUE(impl->SupportAchievement());
    EXPECT_TRUE(impl->SupportLeaderboard());
    everything();
    // Both achievement calls report 100 percent, so a single step already completes an achievement
    // here. The leaderboard's name is not passed on: the view is opened without an id.
    EXPECT_EQ(calls.Take(), (std::vector<std::string>{"ReportAchievement achievement_first_win 100",
                                                      "ReportAchievement achievement_medals 100", "ShowAchievementsView",
                                                      "ReportScore leaderboard_soldiers 120", "ShowLeaderboardsView"}));
}

TEST_F(IOSTest, SilentAuthenticateLogsTheOutcomeOnTheGameThread) {
    engine::LogCapture log;
    impl->SilentAuthenticate();
    // Stops the test if no callback was stored, since calling an empty std::function would throw.
    ASSERT_TRUE(games->pending);
    // Answers from another thread and waits for it. The log must still be silent afterwards,
    // because the line is written on the game thread in the next frame.
    std::thread([&] { games->pending(true); }).join();
    EXPECT_FALSE(log.contains("#iOSSDKImpl::SilentAuthenticate"));
    Frame();
    EXPECT_EQ(log.count("#iOSSDKImpl::SilentAuthenticate True"), 1);
    impl->SilentAuthenticate();
    // SilentAuthenticate was called again, so this is a new callback. It shows that a refusal is
    // logged as well and not passed over.
    games->pending(false);
    Frame();
    EXPECT_EQ(log.count("#iOSSDKImpl::SilentAuthenticate False"), 1);
}

TEST_F(IOSTest, RateUsAnswersNoThanksAtOnceAndTheNativeLayerDoesTheRest) {
    calls.Take();
    std::vector<int> answers;
    impl->ShowRateUsDialog([&](int32_t option) { answers.push_back(option); });
    // The answer is the constant option 2 and comes inside the call, unlike the SDK events, which
    // wait for a frame. It says nothing about what the player does in the native dialog.
    EXPECT_EQ(answers, std::vector<int>{2}) << "at once, before any frame";
    // A null callback is allowed and the native dialog is still requested, hence two NativeRateus
    // lines below.
    impl->ShowRateUsDialog(nullptr);
    impl->RateUsNow();
    impl->LogEvent("match_end", std::map<std::string, std::string>{{"place", "1"}});
    // Absent arguments give a line with the event name alone.
    impl->LogEvent("start", std::nullopt);
    // The first argument, "Share", appears nowhere in the result. Title and message are joined by
    // a line break, but an empty title leaves just the message, as the ShareImage call below
    // shows.
    impl->ShareMessage("Share", "Suitstorm", "Come and play");
    impl->ShareImage("Share", "", "My crowd", "/data/shot.png");
    // Goes through eight preset values, of which only three cause a native call; the others must
    // be ignored without an error.
    for (int v = 0; v <= 7; ++v) impl->Vibrate(static_cast<eVibratePredefines>(v));
    EXPECT_EQ(calls.Take(), (std::vector<std::string>{
                                "NativeRateus", "NativeRateus", "OpenRateus", "LogEventWithName match_end place=1",
                                "LogEventWithName start", "ShareToAll [Suitstorm\nCome and play][][]",
                                "ShareToAll [My crowd][][/data/shot.png]", "Vibrate 0", "Vibrate 1", "Vibrate 2"}));
}

TEST_F(IOSTest, TheThreeOperationsIOSLacksRaiseTheirErrors) {
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // The callbacks fail the test if they run, so an operation that raises its error must not
    // answer as well. Vibrate is the pattern overload; the presets used above do work.
    const std::vector<Case> cases = {
        {[&] { impl->Vibrate({0, 10}, {0, 255}, -1); }, "#iOSSDKImpl::Vibrate not implemented!"},
        {[&] { impl->DisplayMessageBoxOK("t", "m", [](bool) { FAIL(); }, "OK"); }, "#iOSSDKImpl::DisplayMessageBoxOK not implemented!"},
        {[&] { impl->DisplayMessageBoxOKCancel("t", "m", [](bool) { FAIL(); }, "OK", "No"); },
         "#iOSSDKImpl::DisplayMessageBoxOKCancel not implemented!"},
    };
    calls.Take();
    for (const Case& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining operations are still
            // checked.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Supports::NotImplementedError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // Gives anything posted before the error a chance to run, so a late answer would be caught
    // too.
    Frame();
    EXPECT_TRUE(calls.Take().empty());
}

TEST(OffDeviceInternalSDKTest, DoesNothingAndIsNoTablet) {
    // Used directly, with no world and no SDK object, as it needs neither.
    Supports::OffDeviceInternalSDK native;
    EXPECT_FALSE(native.isPad());
    native.Vibrate(Supports::IOSVibrateType::Heavy);  // nothing to observe, nothing to crash
}

}  // namespace
}  // namespace ios_test
