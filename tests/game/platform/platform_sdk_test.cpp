// The facade: set-up, forwarding, its own rules for ads, vibration and sharing, and the listener.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/AdsListener.h"
#include "game/platform/PlatformSDK.h"
#include "game/platform/recording_sdk_impl.h"

namespace fs = std::filesystem;
using Supports::eAdsTypes;
using Supports::eVibratePredefines;
using Supports::PlatformSDK;

namespace {

// The folder exists for as long as the object does and is removed with everything in it.
struct TempDir {
    fs::path path;
    TempDir() {
        // An array and not a literal, because mkdtemp writes the final name into it.
        char tmpl[] = "/tmp/suitstorm-platform-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Creates missing parent folders as well. The content is no real image, so the sharing tests
// depend on the file's presence and place, not on its format.
void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "png";
}

class PlatformSDKTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameWorld::set(&world);
        GameWorld::setSettings(&settings);
        // A subfolder of the temporary one, which leaves room beside it for a file that exists but
        // lies outside the writable folder.
        dataDir = tmp.path / "data";
        fs::create_directories(dataDir);
        world.service<engine::Paths>().setWritableDataDir(dataDir.string());
    }
    void TearDown() override {
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
    }
    // The first call in a world builds the SDK object and records "Initialize". Tests therefore
    // prepare the store before it, and clear the recorded calls after it when they compare the
    // full list.
    PlatformSDK& sdk() { return *PlatformSDK::Instance(); }
    std::vector<std::string>& calls() { return fake.record->calls; }

    // Declared before the world, so it is in place when the world is built and still there while
    // the world is destroyed.
    sdk_test::InstallRecordingImpl fake;
    TempDir tmp;
    fs::path dataDir;
    engine::SettingsStore settings;
    engine::World world;
};

TEST_F(PlatformSDKTest, SetUpInitialisesTheImplementationOnceAndSurvivesSceneChanges) {
    world.registerScene("Other", 1, [](engine::World&, engine::Scene&) {});
    PlatformSDK* first = PlatformSDK::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "Supports.PlatformSDK");
    EXPECT_EQ(calls(), std::vector<std::string>{"Initialize"});

    // The change is requested here and a frame is run before checking, so the object has to last
    // through the switch of scenes. The same pointer and a single "Initialize" show that it was
    // kept and not rebuilt.
    ASSERT_TRUE(world.loadScene("Other"));
    world.step(1 / 60.f);
    EXPECT_EQ(PlatformSDK::Instance(), first) << "a scene change must not make a second implementation";
    EXPECT_EQ(fake.record->count("Initialize"), 1);
}

TEST_F(PlatformSDKTest, TheVibrationSwitchIsReadFromTheStoreAtSetUp) {
    // The value counts only when stored is true; otherwise the key is left out of the store.
    struct Case {
        const char* name;
        bool stored;
        int value;
        bool expected;
    };
    // An absent key means on. A stored number is on only above zero: 1 and 5 give true, 0 and -1
    // give false.
    const Case cases[] = {{"absent", false, 0, true}, {"one", true, 1, true},  {"zero", true, 0, false},
                          {"five", true, 5, true},    {"minus", true, -1, false}};
    for (const Case& c : cases) {
        engine::SettingsStore store;
        if (c.stored) store.setInt("VibrateEnabled", c.value);
        GameWorld::setSettings(&store);
        // The switch is read once, at set-up, so each case needs a new world to get a new SDK
        // object that reads its own store.
        engine::World w;
        GameWorld::set(&w);
        EXPECT_EQ(PlatformSDK::Instance()->EnableVibrate(), c.expected) << c.name;
        // Puts the fixture's world back before w is destroyed at the end of this round.
        GameWorld::set(&world);
    }
}

TEST_F(PlatformSDKTest, ForwardedOperationsReachTheImplementationUnchanged) {
    struct Case {
        std::function<void(PlatformSDK&)> call;
        std::string expected;
    };
    // Most rows only check that the arguments arrive in order and unchanged, a negative score
    // included. The two LogEvent rows keep absent arguments apart from an empty map, and "none" in
    // the message-box row records a null callback.
    const std::vector<Case> cases = {
        {[](PlatformSDK& s) { s.SilentAuthenticate(); }, "SilentAuthenticate"},
        {[](PlatformSDK& s) { EXPECT_TRUE(s.SupportAchievement()); }, "SupportAchievement"},
        {[](PlatformSDK& s) { s.IncrementAchievementStep("achievement_a"); }, "IncrementAchievementStep achievement_a"},
        {[](PlatformSDK& s) { s.UnlockAchievement("achievement_b"); }, "UnlockAchievement achievement_b"},
        {[](PlatformSDK& s) { s.ShowAchievement(); }, "ShowAchievement"},
        {[](PlatformSDK& s) { EXPECT_TRUE(s.SupportLeaderboard()); }, "SupportLeaderboard"},
        {[](PlatformSDK& s) { s.SubmitScore("leaderboard_soldiers", -7); }, "SubmitScore leaderboard_soldiers -7"},
        {[](PlatformSDK& s) { s.ShowLeaderboard("leaderboard_won_matches"); }, "ShowLeaderboard leaderboard_won_matches"},
        {[](PlatformSDK& s) { s.LoadAds(eAdsTypes::BANNER, "u1"); }, "LoadAds BANNER u1"},
        {[](PlatformSDK& s) { s.HideAds(eAdsTypes::INTERSTITIAL, "u2"); }, "HideAds INTERSTITIAL u2"},
        {[](PlatformSDK& s) { s.EnableTestAds(true); }, "EnableTestAds True"},
        {[](PlatformSDK& s) { s.LogEvent("match_end"); }, "LogEvent match_end no args"},
        {[](PlatformSDK& s) { s.LogEvent("match_end", std::map<std::string, std::string>{}); }, "LogEvent match_end args 0"},
        {[](PlatformSDK& s) { s.DisplayMessageBoxOK("t", "m", nullptr, "OK"); }, "DisplayMessageBoxOK t|m|OK|none"},
        {[](PlatformSDK& s) { s.DisplayMessageBoxOKCancel("t", "m", nullptr, "Yes", "No"); },
         "DisplayMessageBoxOKCancel t|m|Yes|No"},
        {[](PlatformSDK& s) { s.ShowRateUsDialog(nullptr); }, "ShowRateUsDialog"},
        {[](PlatformSDK& s) { s.RateUsNow(); }, "RateUsNow"},
        {[](PlatformSDK& s) { s.ShareMessage("st", "t", "m"); }, "ShareMessage st|t|m"},
    };
    // Fetched before the loop, so the "Initialize" line is gone after the first clear.
    PlatformSDK& s = sdk();
    for (const Case& c : cases) {
        calls().clear();
        c.call(s);
        // An exact match: each call must reach the implementation once and cause no other call.
        EXPECT_EQ(calls(), std::vector<std::string>{c.expected});
    }
}

TEST_F(PlatformSDKTest, OnlyRewardedVideosAreAskedAbout) {
    // All three kinds are marked available in the fake, so a false answer for a banner or
    // interstitial can only come from the facade.
    for (eAdsTypes t : {eAdsTypes::BANNER, eAdsTypes::INTERSTITIAL, eAdsTypes::REWARD_VIDEO})
        fake.record->available[{t, "unit"}] = true;
    PlatformSDK& s = sdk();
    calls().clear();
    EXPECT_FALSE(s.IsAdsAvailable(eAdsTypes::BANNER, "unit"));
    EXPECT_FALSE(s.IsAdsAvailable(eAdsTypes::INTERSTITIAL, "unit"));
    EXPECT_TRUE(calls().empty()) << "the implementation is not even asked";
    EXPECT_TRUE(s.IsAdsAvailable(eAdsTypes::REWARD_VIDEO, "unit"));
    // Here the implementation is asked and its own false comes back, as this unit was never
    // marked.
    EXPECT_FALSE(s.IsAdsAvailable(eAdsTypes::REWARD_VIDEO, "other"));
}

TEST_F(PlatformSDKTest, OnlyTheLastRewardedShowKeepsItsCallbackAndItIsCalledOnce) {
    PlatformSDK& s = sdk();
    std::vector<std::string> got;
    // Makes a callback that puts its own name in front of each result, so the test can tell which
    // of the two shows was answered.
    auto recorder = [&](const char* who) {
        return [&got, who](eAdsTypes t, const std::string& unit, bool ok) {
            got.push_back(std::string(who) + " " + Supports::ToString(t) + " " + unit + " " + Supports::BoolText(ok));
        };
    };
    s.ShowAds(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", recorder("first"));
    // Replaces the first callback, although both shows reach the implementation. The first caller
    // never hears a result.
    s.ShowAds(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", recorder("second"));
    EXPECT_EQ(fake.record->count("ShowAds REWARD_VIDEO double_rewardvideo"), 2);

    s.AdsListener()->OnAdsResult(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", true);
    // The result above used up the callback, so this one finds none and must add nothing to the
    // list.
    s.AdsListener()->OnAdsResult(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", false);
    EXPECT_EQ(got, std::vector<std::string>{"second REWARD_VIDEO double_rewardvideo True"});
    EXPECT_FALSE(s.AdsCallback());
}

TEST_F(PlatformSDKTest, BannersAndInterstitialsAreNeverShownNorTouchTheCallback) {
    PlatformSDK& s = sdk();
    int called = 0;
    // Stores a rewarded callback first, so that the banner and interstitial calls below have
    // something they could wrongly replace.
    s.ShowAds(eAdsTypes::REWARD_VIDEO, "r", [&](eAdsTypes, const std::string&, bool) { ++called; });
    calls().clear();
    // Refused without a call to the implementation and without an answer to the caller, so the
    // callback given here must never run.
    s.ShowAds(eAdsTypes::BANNER, "b", [](eAdsTypes, const std::string&, bool) { FAIL(); });
    s.ShowAds(eAdsTypes::INTERSTITIAL, "i", nullptr);
    EXPECT_TRUE(calls().empty());
    s.AdsListener()->OnAdsResult(eAdsTypes::REWARD_VIDEO, "r", true);
    EXPECT_EQ(called, 1) << "the rewarded callback is still the one stored";

    // An absent callback replaces an earlier one all the same.
    s.ShowAds(eAdsTypes::REWARD_VIDEO, "r", [&](eAdsTypes, const std::string&, bool) { ++called; });
    // The new show has no callback, and that still clears the stored one. The result below
    // therefore finds nothing to call and the count stays at 1; keeping the old callback would
    // make it 2.
    s.ShowAds(eAdsTypes::REWARD_VIDEO, "r", nullptr);
    s.AdsListener()->OnAdsResult(eAdsTypes::REWARD_VIDEO, "r", true);
    EXPECT_EQ(called, 1);
}

TEST_F(PlatformSDKTest, VibrationReachesTheImplementationOnlyWhileSwitchedOn) {
    PlatformSDK& s = sdk();
    calls().clear();
    // The switch works in the facade: the implementation is not told to vibrate at all, for
    // presets and patterns alike.
    s.EnableVibrate(false);
    s.Vibrate(eVibratePredefines::HeavyImpact);
    s.Vibrate({0, 20, 20, 80}, {0, 40, 0, 255}, -1);
    EXPECT_TRUE(calls().empty());
    s.EnableVibrate(true);
    s.Vibrate(eVibratePredefines::HeavyImpact);
    s.Vibrate({0, 20, 20, 80}, {0, 40, 0, 255}, -1);
    // The pattern is recorded as its number of entries, 4, and the last argument, -1, so the
    // amplitudes themselves are not checked here.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Vibrate HeavyImpact", "VibratePattern 4 -1"}));
}

TEST_F(PlatformSDKTest, TheVibrationSwitchIsStoredOnlyWhenItChanges) {
    // 5 counts as on but is not the value the facade writes, so an unwanted write would show up as
    // 1.
    settings.setInt("VibrateEnabled", 5);
    PlatformSDK& s = sdk();
    ASSERT_TRUE(s.EnableVibrate());
    s.EnableVibrate(true);
    EXPECT_EQ(settings.getInt("VibrateEnabled"), 5) << "writing the current value leaves the store alone";
    s.EnableVibrate(false);
    EXPECT_FALSE(s.EnableVibrate());
    // The default of -1 keeps a stored 0 apart from a missing key.
    EXPECT_EQ(settings.getInt("VibrateEnabled", -1), 0);
    s.EnableVibrate(true);
    // Switching on again writes 1; the earlier 5 is not brought back.
    EXPECT_EQ(settings.getInt("VibrateEnabled"), 1);
}

// With no key stored the switch is already on, so setting it to true is no change and must neither
// create the key nor mark the store for saving.
TEST_F(PlatformSDKTest, WritingTheDefaultSwitchLeavesAnEmptyStoreEmpty) {
    sdk().EnableVibrate(true);
    EXPECT_FALSE(settings.hasKey("VibrateEnabled"));
    EXPECT_FALSE(settings.dirty());
}

TEST_F(PlatformSDKTest, ShareImageSharesOnlyFilesInsideTheWritableDataFolder) {
    Touch(dataDir / "shot.png");
    Touch(dataDir / "shots" / "a.png");
    Touch(tmp.path / "outside.png");  // exists, but outside the folder
    // What a refused name must lead to: an error box with no callback, and no ShareImage call. The
    // Chinese text says that only pictures under the readable and writable path can be shared.
    const std::string box = "DisplayMessageBoxOK 错误|只能分享可读写路径下的图片|OK|none";
    struct Case {
        std::string name;
        std::string expected;
    };
    // The refused names cover a missing file, a folder, an empty name, two ways of climbing out,
    // an absolute path and a backslash. "shots/../../outside.png" starts inside but ends beside
    // the data folder, where a file does exist, so a check for existence alone would let it
    // through.
    const std::vector<Case> cases = {
        {"shot.png", "ShareImage st|t|m|" + (dataDir / "shot.png").string()},
        {"shots/a.png", "ShareImage st|t|m|" + (dataDir / "shots" / "a.png").string()},
        {"missing.png", box},
        {"shots", box},  // a folder is no image
        {"", box},
        {"../outside.png", box},
        {"shots/../../outside.png", box},
        {(tmp.path / "outside.png").string(), box},
        {"shots\\a.png", box},
    };
    PlatformSDK& s = sdk();
    for (const Case& c : cases) {
        calls().clear();
        engine::LogCapture log;
        s.ShareImage("st", "t", "m", c.name);
        EXPECT_EQ(calls(), std::vector<std::string>{c.expected}) << "name: " << c.name;
        // The line is logged once for every request, refused ones included. It shows the folder, a
        // slash and the name exactly as given, before any tidying of the path.
        EXPECT_EQ(log.count("#PlatformSDK::ShareImage, want to share image at: " + dataDir.string() + "/" + c.name), 1)
            << "name: " << c.name;
    }
}

TEST_F(PlatformSDKTest, TheListenerIsADefaultOneUntilAnotherIsInstalled) {
    PlatformSDK& s = sdk();
    std::shared_ptr<Supports::AdsListener> first = s.AdsListener();
    ASSERT_NE(dynamic_cast<Supports::DefaultAdsListener*>(first.get()), nullptr);
    // Reading the listener again must return the same object: the default one is kept, not made
    // anew for each read.
    EXPECT_EQ(s.AdsListener(), first);
    EXPECT_EQ(s.AdsListener(), first);

    // A plain AdsListener, so it cannot be mistaken for the default one in the type checks here.
    auto mine = std::make_shared<Supports::AdsListener>();
    s.SetAdsListener(mine);
    EXPECT_EQ(s.AdsListener(), mine);
    auto other = std::make_shared<Supports::AdsListener>();
    // The AdsListener overload with an argument must install a listener just as SetAdsListener
    // does.
    s.AdsListener(other);
    EXPECT_EQ(s.AdsListener(), other);
    // Null does not leave the facade without a listener; the next read gives a default one again.
    s.SetAdsListener(nullptr);
    EXPECT_NE(dynamic_cast<Supports::DefaultAdsListener*>(s.AdsListener().get()), nullptr);
}

}  // namespace
