// Native answers arriving on other threads reach the game on its own thread, next frame, in order.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/AdsListener.h"
#include "game/platform/PlatformSDK.h"
#include "game/platform/recording_sdk_impl.h"

using Supports::eAdsTypes;
using Supports::PlatformSDK;

namespace {

// Notes each event with the thread it arrived on.
class ThreadNotingListener : public Supports::AdsListener {
public:
    // One handled event. The text and the id of the thread that ran the handler are stored
    // together, so a test can check order and thread by one index.
    struct Seen {
        std::string event;
        std::thread::id thread;
    };
    std::vector<Seen> seen;
    void OnAdsResult(eAdsTypes t, const std::string& u, bool ret) override {
        AdsListener::OnAdsResult(t, u, ret);
        // The vector has no lock. It relies on the handlers running on the game thread, which the
        // first test below proves by comparing the stored ids.
        seen.push_back({"result " + u + " " + Supports::BoolText(ret), std::this_thread::get_id()});
    }
    void OnAdsDismissed(eAdsTypes t, const std::string& u) override {
        AdsListener::OnAdsDismissed(t, u);
        seen.push_back({"dismissed " + u, std::this_thread::get_id()});
    }
};

class HandoverTest : public ::testing::Test {
protected:
    // The world and settings go into GameWorld before Instance() is called, because set-up of the
    // SDK object depends on both.
    void SetUp() override {
        GameWorld::set(&world);
        GameWorld::setSettings(&settings);
        sdk = PlatformSDK::Instance();
        listener = std::make_shared<ThreadNotingListener>();
        sdk->SetAdsListener(listener);
    }
    // Runs before the fixture's members are destroyed, so GameWorld never keeps a pointer to a
    // dead world or store.
    void TearDown() override {
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
    }
    // Declared first, so it is in place before the world is built and is destroyed after it.
    sdk_test::InstallRecordingImpl fake;
    engine::SettingsStore settings;
    engine::World world;
    PlatformSDK* sdk = nullptr;
    std::shared_ptr<ThreadNotingListener> listener;
};

TEST_F(HandoverTest, EventsFromAnotherThreadArriveNextFrameOnTheGameThreadInOrder) {
    // The test's own thread plays the game thread, since it is the one that calls world.step().
    const std::thread::id game = std::this_thread::get_id();
    std::vector<std::string> answers;  // touched only on the game thread
    std::thread native([&] {
        // Even numbers post a result and odd ones a dismissal: 0 gives "result u0 True", 1 gives
        // "dismissed u1". Mixing the kinds shows that order holds across them, not just within one
        // kind.
        for (int i = 0; i < 50; ++i) {
            const std::string unit = "u" + std::to_string(i);
            if (i % 2)
                PlatformSDK::PostAdsEvent([unit](Supports::AdsListener& l) { l.OnAdsDismissed(eAdsTypes::REWARD_VIDEO, unit); });
            else
                PlatformSDK::PostAdsEvent([unit](Supports::AdsListener& l) { l.OnAdsResult(eAdsTypes::REWARD_VIDEO, unit, true); });
        }
        // A message-box answer goes the same way.
        PlatformSDK::Post([&answers, game] {
            EXPECT_EQ(std::this_thread::get_id(), game);
            answers.push_back("ok");
        });
    });
    // After the join all 51 calls have been posted, so the empty lists below show that posting
    // alone delivers nothing.
    native.join();
    EXPECT_TRUE(listener->seen.empty()) << "nothing reaches the game between frames";
    EXPECT_TRUE(answers.empty());

    world.step(1 / 60.f);
    // Must stop the test on a mismatch, because the loop below indexes 50 entries.
    ASSERT_EQ(listener->seen.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        const std::string unit = "u" + std::to_string(i);
        EXPECT_EQ(listener->seen[i].event, i % 2 ? "dismissed " + unit : "result " + unit + " True");
        EXPECT_EQ(listener->seen[i].thread, game);
    }
    EXPECT_EQ(answers, std::vector<std::string>{"ok"});
}

TEST_F(HandoverTest, AnEventGoesToTheListenerInstalledWhenItIsDelivered) {
    // Posted while the fixture's listener is still installed. The call takes its listener as an
    // argument, so the choice is left until delivery.
    PlatformSDK::PostAdsEvent([](Supports::AdsListener& l) { l.OnAdsDismissed(eAdsTypes::REWARD_VIDEO, "late"); });
    auto replacement = std::make_shared<ThreadNotingListener>();
    sdk->SetAdsListener(replacement);
    world.step(1 / 60.f);
    EXPECT_TRUE(listener->seen.empty());
    ASSERT_EQ(replacement->seen.size(), 1u);
    EXPECT_EQ(replacement->seen[0].event, "dismissed late");
}

TEST(HandoverAfterTheEndTest, AnswersPostedAfterTheWorldEndedAreDropped) {
    sdk_test::InstallRecordingImpl fake;
    engine::SettingsStore settings;
    GameWorld::setSettings(&settings);
    int delivered = 0;
    {
        // The inner scope ends the world in mid-test, with one call still queued; the fixture
        // could not do this.
        engine::World world;
        GameWorld::set(&world);
        ASSERT_NE(PlatformSDK::Instance(), nullptr);
        PlatformSDK::Post([&] { ++delivered; });  // still waiting when the world ends
        GameWorld::set(nullptr);
    }
    // Posts from another thread while no world is installed. The counter outlives every world
    // here, so a wrong delivery would show as a non-zero count.
    std::thread late([&] { PlatformSDK::Post([&] { ++delivered; }); });
    late.join();
    PlatformSDK::PostAdsEvent([](Supports::AdsListener&) { FAIL() << "no listener after the end"; });

    engine::World next;  // a new world never sees the old world's calls
    GameWorld::set(&next);
    // A step would run any call carried over, so the count is checked only after it.
    next.step(1 / 60.f);
    EXPECT_EQ(delivered, 0);
    GameWorld::set(nullptr);
    GameWorld::setSettings(nullptr);
}

}  // namespace
