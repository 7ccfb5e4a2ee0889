// The ad coordinator: its single instance, the one-time set-up, keeping the rewarded video loaded,
// showing it and handing back the outcome, and the "Loading..." overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/PluginManager.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/PlatformSDK.h"
#include "game/platform/recording_sdk_impl.h"

using engine::NetworkReachability;
using Supports::eAdsTypes;
using Supports::PlatformSDK;
using Supports::PluginManager;

namespace {

// The recorder logs each SDK call as one line: the call, the ad kind and the placement id. The
// tests compare whole call lists with these strings, so a changed format or an extra call fails
// them.
const std::string kIsReady = "IsAdsAvailable REWARD_VIDEO double_rewardvideo";
const std::string kLoad = "LoadAds REWARD_VIDEO double_rewardvideo";
const std::string kShow = "ShowAds REWARD_VIDEO double_rewardvideo";

class PluginManagerTest : public ::testing::Test {
protected:
    // The reachability source captures the fixture and reads net each time it is asked, so a test
    // can switch the network in mid-run by assigning net.
    void SetUp() override {
        GameWorld::set(&world);
        GameWorld::setSettings(&settings);
        PluginManager::SetReachabilitySource([this] { return net; });
    }
    // The source holds a pointer to this fixture, so it is taken out here, before the fixture is
    // destroyed. The world pointer is cleared while the world member still exists, because members
    // are destroyed after TearDown.
    void TearDown() override {
        PluginManager::SetReachabilitySource(nullptr);
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
    }
    // Clears the calls that Init itself made, so the test sees just what happens afterwards. A
    // test about Init's own calls uses Instance and Init directly.
    PluginManager& Inited(bool testMode = false) {
        PluginManager* p = PluginManager::Instance();
        p->Init(testMode);
        calls().clear();
        return *p;
    }
    // One frame is 1/60 of a second, so 30 * 60 frames make thirty seconds of world time without
    // any real waiting.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1 / 60.f);
    }
    // Sets what the fake answers to an availability question for this kind and placement. It does
    // not raise an OnAdsReady event.
    void SetReady(bool ready) { fake.record->available[{eAdsTypes::REWARD_VIDEO, "double_rewardvideo"}] = ready; }
    std::vector<std::string>& calls() { return fake.record->calls; }
    // Looks the listener up in the facade on each call, so events take the path the SDK would use.
    // After Init that is the coordinator's own listener.
    Supports::AdsListener& listener() { return *PlatformSDK::Instance()->AdsListener(); }

    // Declared before the world, so it is destroyed after it: anything the world's objects do
    // while going down still finds the fake in place.
    sdk_test::InstallRecordingImpl fake;
    engine::SettingsStore settings;
    engine::World world;
    // Starts with a network, because Init requests no video without one.
    NetworkReachability net = NetworkReachability::ReachableViaLocalAreaNetwork;
};

// Covers the two threats to a single instance: another component of the same type, and a scene
// change that would take the object with it.
TEST_F(PluginManagerTest, OneInstanceOnAnObjectKeptAcrossScenesAndASecondCopyRemovesItself) {
    PluginManager* p = PluginManager::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->object().name(), "[PluginManager]");
    EXPECT_EQ(PluginManager::Instance(), p);
    EXPECT_EQ(p->rewardVideos(), std::vector<std::string>{"double_rewardvideo"});
    EXPECT_FALSE(p->isInited());

    engine::Object* copy = world.createObject("copy");
    copy->addComponent<PluginManager>();
    // No frame has run since the component was added, so the copy is marked destroyed during
    // addComponent itself.
    EXPECT_TRUE(copy->destroyed());
    EXPECT_EQ(PluginManager::Instance(), p);

    world.registerScene("Next", 1, [](engine::World&, engine::Scene&) {});
    world.loadScene("Next");
    // A requested scene is loaded by the world's step, so one frame has to pass before the
    // survival check means anything.
    Frames(1);
    EXPECT_EQ(PluginManager::Instance(), p);
    EXPECT_FALSE(p->object().destroyed());
}

TEST_F(PluginManagerTest, InitSignsInInstallsTheListenerSwitchesTestModeAndLoadsTheVideo) {
    PluginManager* p = PluginManager::Instance();
    p->Init(true);
    // Comparing the full list also fixes the order: set-up first, then sign-in, then test mode,
    // and the first load last, once test mode has been switched.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Initialize", "SilentAuthenticate", "EnableTestAds True", kLoad}));
    EXPECT_TRUE(p->isInited());
    ASSERT_NE(p->adsListener(), nullptr);
    EXPECT_EQ(PlatformSDK::Instance()->AdsListener(), p->adsListener());
}

// The second call passes true where the first passed false, so if the body ran again an
// EnableTestAds line would show up in the call list.
TEST_F(PluginManagerTest, ASecondInitDoesNothingMore) {
    PluginManager& p = Inited();
    auto listener = p.adsListener();
    // Taken after the first Init, so its own routine and overlay objects are part of the baseline.
    size_t routines = world.routines().count();
    size_t objects = world.objectCount();
    p.Init(true);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(p.adsListener(), listener);
    EXPECT_EQ(world.routines().count(), routines);
    EXPECT_EQ(world.objectCount(), objects) << "no second overlay";
    EXPECT_EQ(p.object().getComponents<engine::Canvas>().size(), 1u);

    // Thirty seconds is exactly one auto-load period. A second routine would have asked at the
    // same moment and made the count 2.
    Frames(30 * 60);
    EXPECT_EQ(fake.record->count(kIsReady), 1) << "one auto-load routine, not two";
}

TEST_F(PluginManagerTest, TheAutoLoadPassComesThirtySecondsAfterInitThenEveryThirty) {
    Inited();
    // Probes the period to the frame: nothing after 1799 frames, the pass on frame 1800. The calls
    // are empty beforehand because Inited cleared the load made by Init.
    Frames(30 * 60 - 1);
    EXPECT_TRUE(calls().empty());
    Frames(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{kIsReady, kLoad}));

    SetReady(true);
    calls().clear();
    Frames(30 * 60 - 1);
    EXPECT_TRUE(calls().empty());
    Frames(1);
    EXPECT_EQ(calls(), std::vector<std::string>{kIsReady}) << "a ready video is not asked for again";

    calls().clear();
    // 5400 frames are ninety seconds, so three passes at thirty seconds each.
    Frames(30 * 60 * 3);
    EXPECT_EQ(fake.record->count(kIsReady), 3);
}

// Each way of asking for a video is tried offline: Init, the timed pass and the two preload
// methods. None of them gets as far as a load.
TEST_F(PluginManagerTest, WithoutANetworkNothingIsRequestedUntilAPassFindsOne) {
    net = NetworkReachability::NotReachable;
    PluginManager* p = PluginManager::Instance();
    p->Init(false);
    EXPECT_EQ(fake.record->countPrefix("LoadAds"), 0);
    Frames(30 * 60);
    EXPECT_EQ(fake.record->countPrefix("LoadAds"), 0);
    // The pass checks the network before it asks about availability, so not even the question
    // reaches the SDK.
    EXPECT_EQ(fake.record->countPrefix("IsAdsAvailable"), 0);
    p->PreloadAllAds();
    p->PreloadAds(eAdsTypes::REWARD_VIDEO);
    EXPECT_EQ(fake.record->countPrefix("LoadAds"), 0);

    // The network's return triggers nothing by itself. The routine has kept its rhythm, so the
    // request comes with the next pass, 1800 frames after the previous one.
    net = NetworkReachability::ReachableViaCarrierDataNetwork;
    Frames(30 * 60 - 1);
    EXPECT_EQ(fake.record->countPrefix("LoadAds"), 0);
    Frames(1);
    EXPECT_EQ(fake.record->count(kLoad), 1);
}

// The video is marked ready to tell the two apart: PreloadAllAds requests it all the same, while
// PreloadAds asks first and then leaves it alone.
TEST_F(PluginManagerTest, PreloadAllAsksWithoutCheckingAndPreloadOfAKindAsksOnlyWhenNotReady) {
    PluginManager& p = Inited();
    SetReady(true);
    p.PreloadAllAds();
    EXPECT_EQ(calls(), std::vector<std::string>{kLoad});
    calls().clear();
    p.PreloadAds(eAdsTypes::REWARD_VIDEO);
    EXPECT_EQ(calls(), std::vector<std::string>{kIsReady});
    calls().clear();
    p.PreloadAds(eAdsTypes::BANNER);
    p.PreloadAds(eAdsTypes::INTERSTITIAL);
    EXPECT_TRUE(calls().empty()) << "the game has no banner or interstitial placements";
}

TEST_F(PluginManagerTest, ShowRewardVideoShowsOnlyAReadyVideo) {
    PluginManager& p = Inited();
    // The fake has not been told of a ready video, so the question is answered with no. The list
    // below also shows that a refused show does not start a load.
    EXPECT_FALSE(p.ShowRewardVideo());
    EXPECT_EQ(calls(), std::vector<std::string>{kIsReady});
    EXPECT_EQ(fake.record->countPrefix("ShowAds"), 0);

    SetReady(true);
    calls().clear();
    EXPECT_TRUE(p.ShowRewardVideo());
    EXPECT_EQ(calls(), (std::vector<std::string>{kIsReady, kShow}));
    // The outcome therefore has to come back through the installed listener, which passes it on to
    // onRewardsCallback.
    EXPECT_FALSE(PlatformSDK::Instance()->AdsCallback()) << "shown with no callback of the facade's";
}

TEST_F(PluginManagerTest, ARewardResultReachesTheRequesterAndReloadsOnlyWhenNotReady) {
    // ret is the outcome the SDK reports, and readyAfter is whether another video is already
    // available then. The requester gets ret unchanged, while the reload depends on readyAfter
    // alone.
    struct Case {
        bool ret;
        bool readyAfter;
        std::vector<std::string> expectedCalls;
    };
    const Case cases[] = {
        {true, false, {kIsReady, kLoad}},
        {true, true, {kIsReady}},
        {false, false, {kIsReady, kLoad}},
    };
    PluginManager& p = Inited();
    for (const Case& c : cases) {
        std::vector<bool> got;
        p.onRewardsCallback = [&got](bool ok) { got.push_back(ok); };
        SetReady(c.readyAfter);
        calls().clear();
        // Called straight on the listener on the game thread, so the callback and the reload are
        // checked at once, without stepping a frame.
        listener().OnAdsResult(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", c.ret);
        EXPECT_EQ(got, std::vector<bool>{c.ret});
        EXPECT_EQ(calls(), c.expectedCalls);
        EXPECT_TRUE(p.onRewardsCallback) << "the callback stays set";
    }

    // No requester: the video is still kept loaded.
    p.onRewardsCallback = nullptr;
    SetReady(false);
    calls().clear();
    listener().OnAdsResult(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", true);
    EXPECT_EQ(calls(), (std::vector<std::string>{kIsReady, kLoad}));
}

// The coordinator acts on two events for the rewarded video, its result and its dismissal. The
// others sent here must neither call the requester nor cause a request.
TEST_F(PluginManagerTest, ResultsOfOtherKindsAndOtherEventsChangeNothing) {
    PluginManager& p = Inited();
    int called = 0;
    p.onRewardsCallback = [&](bool) { ++called; };
    listener().OnAdsResult(eAdsTypes::INTERSTITIAL, "x", true);
    listener().OnAdsDismissed(eAdsTypes::BANNER, "x");
    listener().OnAdsDismissed(eAdsTypes::INTERSTITIAL, "x");
    listener().OnAdsReady(eAdsTypes::REWARD_VIDEO, "double_rewardvideo");
    listener().OnAdsShown(eAdsTypes::REWARD_VIDEO, "double_rewardvideo");
    listener().OnAdsFailed(eAdsTypes::REWARD_VIDEO, "double_rewardvideo");
    listener().OnAdsClicked(eAdsTypes::REWARD_VIDEO, "double_rewardvideo");
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(calls().empty());

    listener().OnAdsDismissed(eAdsTypes::REWARD_VIDEO, "double_rewardvideo");
    EXPECT_EQ(calls(), (std::vector<std::string>{kIsReady, kLoad})) << "a dismissed video is asked for again";
}

// An event posted from a foreign thread is queued and delivered by the world's step, so the game's
// callback never has to deal with that thread here.
TEST_F(PluginManagerTest, ANativeResultOnAnotherThreadReachesTheRequesterNextFrame) {
    PluginManager& p = Inited();
    SetReady(true);
    ASSERT_TRUE(p.ShowRewardVideo());
    std::vector<bool> got;
    const std::thread::id game = std::this_thread::get_id();
    // The thread check sits inside the callback because that is where a delivery on the wrong
    // thread would show.
    p.onRewardsCallback = [&](bool ok) {
        EXPECT_EQ(std::this_thread::get_id(), game);
        got.push_back(ok);
    };
    std::thread native([] {
        PlatformSDK::PostAdsEvent([](Supports::AdsListener& l) {
            l.OnAdsResult(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", true);
            l.OnAdsDismissed(eAdsTypes::REWARD_VIDEO, "double_rewardvideo");
        });
    });
    // Joining first means the event has certainly been posted. An empty result after that proves
    // it is waiting in the queue and has not merely come late.
    native.join();
    EXPECT_TRUE(got.empty());
    Frames(1);
    // The dismissal posted with the result must not answer the requester a second time, so exactly
    // one entry is expected.
    EXPECT_EQ(got, std::vector<bool>{true});
}

TEST_F(PluginManagerTest, TheOverlayFitsTheReferenceAndItsPanelStartsHidden) {
    PluginManager* p = PluginManager::Instance();
    p->ShowOrHideLoading(true);  // nothing built yet: nothing happens
    EXPECT_EQ(p->loading(), nullptr);
    p->Init(false);

    engine::Canvas* canvas = p->canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(&canvas->object(), &p->object()) << "built on the coordinator's own object";
    EXPECT_EQ(canvas->renderMode(), engine::Canvas::RenderMode::ScreenSpaceOverlay);
    EXPECT_TRUE(canvas->receivesTouches());
    struct Screen {
        int w, h;
        float factor;
    };
    // The factor is the smaller of width / 768 and height / 1136, so the reference area fits on
    // both axes. For 1536 x 1136 these are 2 and 1, giving 1. For 720 x 2272 they are 0.9375 and
    // 2, giving 0.9375.
    for (Screen s : {Screen{768, 1136, 1.f}, Screen{1080, 1920, 1080.f / 768}, Screen{1536, 1136, 1.f},
                     Screen{720, 2272, 720.f / 768}}) {
        world.service<engine::Renderer>().setScreenSize(s.w, s.h);
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), s.factor) << s.w << " x " << s.h;
    }

    engine::Object* panel = p->loading();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), "Loading");
    EXPECT_EQ(panel->transform().parent(), &p->transform());
    EXPECT_FALSE(panel->activeSelf());
    auto* dim = panel->getComponent<engine::UiImage>();
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->color(), (engine::Color{0, 0, 0, 0.6f}));
    // As a raycast target on a canvas that receives touches, the panel can take the taps while it
    // is shown.
    EXPECT_TRUE(dim->raycastTarget());
    // Large enough for the screens tried above: 720 x 2272 at factor 0.9375 is about 768 x 2424 in
    // canvas units, which is below 3000 both ways.
    EXPECT_EQ(panel->getComponent<engine::RectTransform>()->size(), (engine::Vec2{3000, 3000}));

    ASSERT_EQ(panel->transform().children().size(), 1u);
    // The panel and its label share the name "Loading", so the label is reached as the panel's
    // child and not by name.
    engine::Object& label = panel->transform().children()[0]->object();
    EXPECT_EQ(label.name(), "Loading");
    auto* text = label.getComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Loading...");
    EXPECT_EQ(text->fontSize(), 24);
    EXPECT_EQ(text->alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(label.getComponent<engine::RectTransform>()->size(), (engine::Vec2{1000, 200}));

    p->ShowOrHideLoading(true);
    EXPECT_TRUE(panel->activeInHierarchy());
    p->ShowOrHideLoading(false);
    EXPECT_FALSE(panel->activeInHierarchy());
    // The routine belongs to the coordinator and not to the panel, so switching the panel off
    // leaves the thirty-second pass running.
    Frames(30 * 60);
    EXPECT_EQ(fake.record->count(kIsReady), 1) << "hiding the panel does not stop the auto-load routine";
}

// isWifi is the narrower question: a carrier connection counts as available but not as Wi-Fi.
TEST_F(PluginManagerTest, ReachabilityAsTheTwoPropertiesReadIt) {
    struct Case {
        NetworkReachability r;
        bool available, wifi;
    };
    for (Case c : {Case{NetworkReachability::NotReachable, false, false},
                   Case{NetworkReachability::ReachableViaCarrierDataNetwork, true, false},
                   Case{NetworkReachability::ReachableViaLocalAreaNetwork, true, true}}) {
        net = c.r;
        EXPECT_EQ(PluginManager::netAvailable(), c.available) << static_cast<int>(c.r);
        EXPECT_EQ(PluginManager::isWifi(), c.wifi) << static_cast<int>(c.r);
    }
}

TEST_F(PluginManagerTest, AGoneCoordinatorLeavesTheFacadeWithADefaultListener) {
    PluginManager& p = Inited();
    // This shared pointer keeps the old listener alive after its coordinator is gone, so the late
    // event at the end has an object to arrive at.
    auto mine = p.adsListener();
    world.destroy(&p.object());
    // Instance makes a new coordinator here, but nobody has called Init on it, so the facade
    // checked below has no listener of its making.
    EXPECT_EQ(PluginManager::Instance()->isInited(), false) << "a fresh one is made on the next use";
    auto now = PlatformSDK::Instance()->AdsListener();
    EXPECT_NE(now, mine);
    EXPECT_NE(dynamic_cast<Supports::DefaultAdsListener*>(now.get()), nullptr);
    mine->OnAdsResult(eAdsTypes::REWARD_VIDEO, "double_rewardvideo", true);  // a late event is harmless
}

}  // namespace
