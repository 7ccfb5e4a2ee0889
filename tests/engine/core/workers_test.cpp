// The worker pool: every item of a loop exactly once, workers in range, loops after loops and a
// change of the thread count between them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/Workers.h"

using namespace engine;

namespace {

TEST(Workers, EveryItemOnceWhateverTheThreadsAndChunks) {
    World world;
    auto& workers = world.service<Workers>();
    EXPECT_GE(workers.threads(), 1);
    for (int threads : {1, 2, 4, 8, 3}) {
        workers.setThreads(threads);
        ASSERT_EQ(workers.threads(), threads);
        for (size_t count : {0u, 1u, 4u, 5u, 80u, 1000u})
            for (size_t chunk : {0u, 1u, 4u, 7u}) {
                std::vector<std::atomic<int>> seen(count);
                std::atomic<int> badWorker{0};
                workers.run(count, chunk, [&](size_t b, size_t e, int worker) {
                    if (worker < 0 || worker >= threads || e <= b || e > count) ++badWorker;
                    for (size_t k = b; k < e; ++k) ++seen[k];
                });
                EXPECT_EQ(badWorker.load(), 0);
                for (size_t k = 0; k < count; ++k)
                    ASSERT_EQ(seen[k].load(), 1) << threads << " threads, " << count << " items in chunks of " << chunk
                                                 << ": item " << k;
            }
    }
}

TEST(Workers, PerWorkerScratchNeedsNoLockAndManyLoopsReuseThePool) {
    World world;
    auto& workers = world.service<Workers>();
    workers.setThreads(4);
    std::vector<long> sums(4, 0);  // each worker writes only its own
    long expected = 0;
    for (int loop = 0; loop < 500; ++loop) {
        const size_t n = 16 + static_cast<size_t>(loop % 50);
        workers.run(n, 2, [&](size_t b, size_t e, int worker) {
            for (size_t k = b; k < e; ++k) sums[static_cast<size_t>(worker)] += static_cast<long>(k);
        });
        expected += static_cast<long>(n * (n - 1) / 2);
    }
    EXPECT_EQ(sums[0] + sums[1] + sums[2] + sums[3], expected);
    workers.setThreads(0);  // clamped
    EXPECT_EQ(workers.threads(), 1);
    workers.setThreads(1000);
    EXPECT_EQ(workers.threads(), Workers::kMaxThreads);
}

// Loops a frame apart let the threads fall asleep between them, loops close together find them
// still spinning, and a loop started inside a body runs inline as that body's worker: every item
// once in each case.
TEST(Workers, LoopsAfterPausesAndLoopsInsideLoops) {
    World world;
    auto& workers = world.service<Workers>();
    workers.setThreads(4);
    for (int round = 0; round < 6; ++round) {
        if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        std::vector<std::atomic<int>> seen(200 * 10);
        std::atomic<int> wrongWorker{0};
        workers.run(200, 8, [&](size_t b, size_t e, int worker) {
            for (size_t k = b; k < e; ++k)
                workers.run(10, 3, [&](size_t ib, size_t ie, int inner) {
                    if (inner != worker) ++wrongWorker;
                    for (size_t i = ib; i < ie; ++i) ++seen[k * 10 + i];
                });
        });
        EXPECT_EQ(wrongWorker.load(), 0);
        for (size_t k = 0; k < seen.size(); ++k) ASSERT_EQ(seen[k].load(), 1) << "round " << round << ", item " << k;
    }
}

}  // namespace
