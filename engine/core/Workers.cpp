// The worker pool: threads that sleep on a condition variable between loops and take chunks of the
// current loop from a shared counter.
#include "engine/core/Workers.h"

#include <algorithm>
#include <cstdint>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define SUITSTORM_WORKER_THREADS 1
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#else
#define SUITSTORM_WORKER_THREADS 0
#endif

namespace engine {

#if SUITSTORM_WORKER_THREADS

namespace {
// Set while a thread is inside a loop's body: a loop started from there runs inline.
thread_local bool insideLoop = false;
}  // namespace

struct Workers::Pool {
    std::mutex lock;
    std::condition_variable wake, finished;
    std::vector<std::thread> threads;
    // The loop being run; written under the lock before a new generation is announced.
    const Body* body = nullptr;
    size_t count = 0, chunk = 1, chunks = 0;
    uint64_t generation = 0;
    int busy = 0;  // threads still inside the current loop
    bool stopping = false;
    std::atomic<size_t> next{0};

    // Takes chunks until none is left.
    void work(int worker) {
        insideLoop = true;
        struct Leave {
            ~Leave() { insideLoop = false; }
        } leave;
        for (;;) {
            const size_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks) return;
            const size_t b = c * chunk;
            (*body)(b, std::min(count, b + chunk), worker);
        }
    }

    void loop(int worker) {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> l(lock);
                wake.wait(l, [&] { return stopping || generation != seen; });
                if (stopping) return;
                seen = generation;
            }
            work(worker);
            std::lock_guard<std::mutex> l(lock);
            if (--busy == 0) finished.notify_one();
        }
    }

    void start(int n) {
        for (int w = 1; w < n; ++w) threads.emplace_back([this, w] { loop(w); });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> l(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
        stopping = false;
    }
};

int Workers::defaultThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(n), 1, kDefaultMaxThreads);
}

Workers::Workers(World&) : threads_(defaultThreads()) {}

Workers::~Workers() {
    if (pool_) pool_->stop();
}

void Workers::setThreads(int threads) {
    threads = std::clamp(threads, 1, kMaxThreads);
    if (threads == threads_) return;
    if (pool_) {
        pool_->stop();
        pool_.reset();
    }
    threads_ = threads;
}

void Workers::run(size_t count, size_t chunk, const Body& body) {
    chunk = std::max<size_t>(chunk, 1);
    if (count == 0) return;
    if (threads_ <= 1 || count <= chunk || insideLoop) {
        for (size_t b = 0; b < count; b += chunk) body(b, std::min(count, b + chunk), 0);
        return;
    }
    if (!pool_) {
        pool_ = std::make_unique<Pool>();
        pool_->start(threads_);
    }
    Pool& p = *pool_;
    {
        std::lock_guard<std::mutex> l(p.lock);
        p.body = &body;
        p.count = count;
        p.chunk = chunk;
        p.chunks = (count + chunk - 1) / chunk;
        p.next.store(0, std::memory_order_relaxed);
        p.busy = static_cast<int>(p.threads.size());
        ++p.generation;
    }
    p.wake.notify_all();
    p.work(0);
    // Every thread must have left the loop before `body` goes out of scope, even one that woke
    // after all chunks were taken.
    std::unique_lock<std::mutex> l(p.lock);
    p.finished.wait(l, [&] { return p.busy == 0; });
    p.body = nullptr;
}

#else  // no threads: every loop inline

struct Workers::Pool {};

int Workers::defaultThreads() { return 1; }

Workers::Workers(World&) : threads_(1) {}

Workers::~Workers() = default;

void Workers::setThreads(int) {}

void Workers::run(size_t count, size_t chunk, const Body& body) {
    chunk = std::max<size_t>(chunk, 1);
    for (size_t b = 0; b < count; b += chunk) body(b, std::min(count, b + chunk), 0);
}

#endif

}  // namespace engine
