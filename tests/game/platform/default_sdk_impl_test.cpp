// The desktop implementation: what the facade picks here, its answers and its exact log lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/DefaultSDKImpl.h"
#include "game/platform/PlatformSDK.h"
#include "game/platform/SDKImplFactory.h"

using Supports::eAdsTypes;

namespace {

// Checks the implementation used on desktop at three levels: which class the factory and the
// facade choose, what each request writes to the log, and what the availability queries answer.
// The log is the only visible effect of a request here, so each one runs under its own LogCapture
// and the captured lines are compared exactly. Callbacks passed to dialogs fail the test if they
// are ever called. The facade needs a current GameWorld, which the first test sets before asking
// for the instance and clears before its local world is destroyed.
TEST(DefaultSDKImplTest, EveryPlatformOfThisBuildGetsTheDesktopImplementation) {
    // Android and IOS are in the list as well: in this build the factory gives them the desktop
    // class too.
    for (engine::PlatformKind k : {engine::PlatformKind::Linux, engine::PlatformKind::Windows, engine::PlatformKind::MacOS,
                                   engine::PlatformKind::Web, engine::PlatformKind::Android, engine::PlatformKind::IOS}) {
        auto impl = Supports::MakeSDKImpl(k);
        EXPECT_NE(dynamic_cast<Supports::DefaultSDKImpl*>(impl.get()), nullptr) << static_cast<int>(k);
    }
    engine::World world;
    GameWorld::set(&world);
    // Opened before the facade is asked for, since the line counted below is written while it is
    // being set up.
    engine::LogCapture log;
    Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance();
    EXPECT_NE(dynamic_cast<Supports::DefaultSDKImpl*>(&sdk->impl()), nullptr);
    // Exactly one line, so the facade must initialise its implementation once and not again on a
    // later use.
    EXPECT_EQ(log.count("#DefaultSDKImpl::Initialize, do nothing here"), 1);
    GameWorld::set(nullptr);
}

TEST(DefaultSDKImplTest, EachRequestWritesExactlyItsLine) {
    using Call = std::function<void(Supports::DefaultSDKImpl&)>;
    // Pairs a request with the one line it must write. The call takes the implementation as a
    // parameter, so the table can be built before there is an object to run it on.
    struct Case {
        Call call;
        std::string line;  // empty: the operation writes nothing
    };
    const std::vector<Case> cases = {
        {[](auto& s) { s.Initialize(); }, "#DefaultSDKImpl::Initialize, do nothing here"},
        {[](auto& s) { s.SilentAuthenticate(); }, "#DefaultSDKImpl::SilentAuthenticate, do nothing here"},
        {[](auto& s) { s.IncrementAchievementStep("achievement_x"); },
         "#DefaultSDKImpl::IncrementAchievementStep, id: achievement_x"},
        {[](auto& s) { s.UnlockAchievement("achievement_y"); }, "#DefaultSDKImpl::UnlockAchievement, id: achievement_y"},
        {[](auto& s) { s.ShowAchievement(); }, "#DefaultSDKImpl::ShowAchievement, want to show achievement"},
        {[](auto& s) { s.SubmitScore("leaderboard_soldiers", 42); },
         "#DefaultSDKImpl::SubmitScore, leaderboard: leaderboard_soldiers, score: 42"},
        {[](auto& s) { s.LoadAds(eAdsTypes::REWARD_VIDEO, "u"); }, "#DefaultSDKImpl::LoadAds, want to show ads"},
        {[](auto& s) { s.ShowAds(eAdsTypes::REWARD_VIDEO, "u"); }, "#DefaultSDKImpl::ShowAds, want to show ads"},
        {[](auto& s) { s.HideAds(eAdsTypes::BANNER, "u"); }, "#DefaultSDKImpl::HideAds, want to hdie ads"},
        {[](auto& s) { s.EnableTestAds(true); }, "#DefaultSDKImpl::EnableTestAds, want to enable test ads: True"},
        {[](auto& s) { s.EnableTestAds(false); }, "#DefaultSDKImpl::EnableTestAds, want to enable test ads: False"},
        {[](auto& s) { s.LogEvent("e", std::nullopt); }, "#DefaultSDKImpl::LogEvent, want to log event!"},
        {[](auto& s) { s.Vibrate(Supports::eVibratePredefines::Success); }, "#DefaultSDKImpl::Vibrate, want to log vibrate!"},
        {[](auto& s) { s.Vibrate({0, 20}, {0, 40}, -1); }, "#DefaultSDKImpl::Vibrate, want to log vibrate!"},
        {[](auto& s) { s.ShowRateUsDialog([](int32_t) { FAIL() << "never answered"; }); },
         "#DefaultSDKImpl::ShowRateUsDialog, want to log show rateus!"},
        {[](auto& s) { s.RateUsNow(); }, "#DefaultSDKImpl::RateUsNow, want to log show rateus!"},
        {[](auto& s) { s.ShareMessage("a", "b", "c"); }, "#DefaultSDKImpl::ShareMessage, want to log share message!"},
        {[](auto& s) { s.ShareImage("a", "b", "c", "/p.png"); }, "#DefaultSDKImpl::ShareImage, want to log share image!"},
        {[](auto& s) { s.ShowLeaderboard("leaderboard_soldiers"); }, ""},
        {[](auto& s) { s.DisplayMessageBoxOK("t", "m", [](bool) { FAIL() << "never answered"; }, "OK"); }, ""},
        {[](auto& s) { s.DisplayMessageBoxOKCancel("t", "m", [](bool) { FAIL() << "never answered"; }, "OK", "No"); }, ""},
    };
    // One object serves all rows; as each row is compared alone, no request may write more or less
    // because of those that ran before it.
    Supports::DefaultSDKImpl impl;
    for (const Case& c : cases) {
        // Created anew for each case, so it holds only the lines of this call.
        engine::LogCapture log;
        c.call(impl);
        std::vector<engine::LogCapture::Line> lines = log.lines();
        if (c.line.empty()) {
            EXPECT_EQ(lines.size(), 0u) << "an operation that should write nothing";
            // Nothing was written, so there is no first line to compare below.
            continue;
        }
        // Checks the number before the first line is read, and catches a request that writes its
        // line twice. A failure here ends the test, so the rows after it are not run.
        ASSERT_EQ(lines.size(), 1u) << c.line;
        // The level is part of what is fixed: these lines are for debugging and must not turn up
        // as warnings or errors.
        EXPECT_EQ(lines[0].level, engine::LogLevel::Debug);
        EXPECT_EQ(lines[0].text, c.line);
    }
}

TEST(DefaultSDKImplTest, NoServiceIsAvailable) {
    // Initialize is not called, so the answers must be false without any set-up.
    Supports::DefaultSDKImpl impl;
    EXPECT_FALSE(impl.SupportAchievement());
    EXPECT_FALSE(impl.SupportLeaderboard());
    // Goes through the three ad types, as the answer must not depend on the kind of ad asked for.
    for (eAdsTypes t : {eAdsTypes::BANNER, eAdsTypes::INTERSTITIAL, eAdsTypes::REWARD_VIDEO})
        EXPECT_FALSE(impl.IsAdsAvailable(t, "double_rewardvideo"));
}

}  // namespace
