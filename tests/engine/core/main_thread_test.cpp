// The main-thread dispatcher: calls posted from any thread run on the game thread at the start of
// the next frame, in posting order, and nothing runs once the world has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MainThread.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace {

// Notes, each frame, how many calls had run by the time its update came.
struct FrameProbe : engine::Component {
    const std::vector<int>* ran = nullptr;
    std::vector<size_t> seenAtUpdate;
    void update() override { seenAtUpdate.push_back(ran->size()); }
};

TEST(MainThreadTest, CallsFromManyThreadsRunNextFrameBeforeUpdatesEachThreadInOrder) {
    engine::World world;
    auto& dispatcher = world.service<engine::MainThread>();
    std::vector<int> ran;  // the game thread alone touches it
    std::atomic<int> offThread{0};
    auto* probe = world.createObject("probe")->addComponent<FrameProbe>();
    probe->ran = &ran;
    world.step(1 / 60.f);

    static constexpr int kThreads = 4, kEach = 200;
    const std::thread::id game = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto queue = dispatcher.queue();
            EXPECT_FALSE(dispatcher.isMainThread());
            for (int i = 0; i < kEach; ++i)
                queue->post([&ran, &offThread, game, t, i] {
                    if (std::this_thread::get_id() != game) ++offThread;
                    ran.push_back(t * kEach + i);
                });
        });
    for (auto& th : threads) th.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs between frames";
    EXPECT_EQ(dispatcher.queue()->pending(), size_t(kThreads * kEach));

    world.step(1 / 60.f);
    ASSERT_EQ(ran.size(), size_t(kThreads * kEach));
    EXPECT_EQ(offThread.load(), 0);
    EXPECT_EQ(probe->seenAtUpdate.back(), ran.size()) << "delivered at the frame's start, before the updates";
    // Each thread's calls keep their order among themselves.
    std::vector<int> last(kThreads, -1);
    for (int v : ran) {
        EXPECT_GT(v % kEach, last[v / kEach]);
        last[v / kEach] = v % kEach;
    }
}

TEST(MainThreadTest, ACallPostedWhileRunningWaitsForTheNextFrame) {
    engine::World world;
    auto& dispatcher = world.service<engine::MainThread>();
    std::vector<std::string> ran;
    dispatcher.post([&] {
        ran.push_back("first");
        dispatcher.post([&] { ran.push_back("posted by first"); });
    });
    dispatcher.post([&] { ran.push_back("second"); });
    world.step(1 / 60.f);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    world.step(1 / 60.f);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(MainThreadTest, CallsPostedAfterTheWorldEndedAreDroppedAndFreed) {
    std::shared_ptr<engine::MainThreadQueue> queue;
    auto captured = std::make_shared<int>(0);
    int ran = 0;
    {
        engine::World world;
        queue = world.service<engine::MainThread>().queue();
        queue->post([&ran, captured] { ++ran; });  // still waiting at the end
    }
    EXPECT_TRUE(queue->closed());
    EXPECT_EQ(captured.use_count(), 1) << "a dropped call releases what it held";
    std::thread late([&] { EXPECT_FALSE(queue->post([&ran] { ++ran; })); });
    late.join();
    EXPECT_EQ(queue->drain(), 0u);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(queue->post(nullptr));
}

}  // namespace
