// The worker pool: threads that wait for a loop (spinning a little, then asleep on a condition
// variable) and take chunks of it from one shared ticket.
#include "engine/core/Workers.h"

#include <algorithm>
#include <cstdint>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define SUITSTORM_WORKER_THREADS 1
#include <atomic>
#include <chrono>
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
// Set while a thread is inside a loop's body: a loop started from there runs inline, as the same
// worker (no other thread has that number meanwhile).
thread_local bool insideLoop = false;
thread_local int currentWorker = 0;

// A frame starts several loops a few hundred microseconds apart: waiting this long for the next
// one by spinning spares the sleeping and waking (a system call on each side) between them.
constexpr std::chrono::microseconds kSpin{100};

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The ticket: which loop (24 bits), the next chunk to hand out and the loop's number of chunks
// (20 bits each). One compare-and-swap claims a chunk of exactly the loop it read, so a thread
// that wakes late can never take a chunk of one loop with the parameters of another.
constexpr uint64_t kChunkBits = 20, kMaxChunks = (uint64_t{1} << kChunkBits) - 1, kLoopMask = (uint64_t{1} << 24) - 1;
constexpr uint64_t packTicket(uint64_t loop, uint64_t next, uint64_t chunks) {
    return (loop << (2 * kChunkBits)) | (next << kChunkBits) | chunks;
}
constexpr uint64_t loopOf(uint64_t t) { return t >> (2 * kChunkBits); }
constexpr uint64_t nextOf(uint64_t t) { return (t >> kChunkBits) & kMaxChunks; }
constexpr uint64_t chunksOf(uint64_t t) { return t & kMaxChunks; }
}  // namespace

struct Workers::Pool {
    std::mutex lock;
    std::condition_variable wake, finished;
    std::vector<std::thread> threads;
    // The loop being run: written by the caller before the ticket announces it, and read only by
    // a thread that claimed one of its chunks (the caller waits for every chunk before the next).
    const Body* body = nullptr;
    size_t count = 0, chunk = 1;
    uint64_t loops = 0;  // the caller's count of loops started
    std::atomic<uint64_t> ticket{0};
    std::atomic<uint64_t> done{0};  // chunks of the current loop finished
    std::atomic<bool> stopping{false};
    int sleepers = 0;             // threads asleep on `wake` (under the lock)
    bool callerWaiting = false;   // the caller asleep on `finished` (under the lock)

    // Takes chunks of whatever loop the ticket announces until none is left.
    void work(int worker) {
        insideLoop = true;
        currentWorker = worker;
        struct Leave {
            ~Leave() { insideLoop = false; }
        } leave;
        uint64_t t = ticket.load(std::memory_order_acquire);
        for (;;) {
            const uint64_t next = nextOf(t), chunks = chunksOf(t);
            if (next >= chunks) return;
            if (!ticket.compare_exchange_weak(t, packTicket(loopOf(t), next + 1, chunks), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                continue;
            const size_t b = static_cast<size_t>(next) * chunk;
            (*body)(b, std::min(count, b + chunk), worker);
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
                std::lock_guard<std::mutex> l(lock);
                if (callerWaiting) finished.notify_one();
            }
            t = ticket.load(std::memory_order_acquire);
        }
    }

    void loop(int worker) {
        uint64_t seen = 0;  // the loop last taken part in
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kSpin;
            for (int spins = 0;; ++spins) {
                if (stopping.load(std::memory_order_acquire)) return;
                if (loopOf(ticket.load(std::memory_order_acquire)) != seen) break;
                if ((spins & 63) == 63 && std::chrono::steady_clock::now() > until) {
                    std::unique_lock<std::mutex> l(lock);
                    ++sleepers;
                    wake.wait(l, [&] {
                        return stopping.load(std::memory_order_acquire) ||
                               loopOf(ticket.load(std::memory_order_acquire)) != seen;
                    });
                    --sleepers;
                    break;
                }
                relax();
            }
            if (stopping.load(std::memory_order_acquire)) return;
            seen = loopOf(ticket.load(std::memory_order_acquire));
            work(worker);
        }
    }

    void start(int n) {
        for (int w = 1; w < n; ++w) threads.emplace_back([this, w] { loop(w); });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> l(lock);
            stopping.store(true, std::memory_order_release);
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
        stopping.store(false, std::memory_order_release);
    }

    void run(size_t n, size_t chunkSize, const Body& b) {
        body = &b;
        count = n;
        chunk = chunkSize;
        const uint64_t chunks = (n + chunkSize - 1) / chunkSize;
        loops = (loops + 1) & kLoopMask;
        if (loops == 0) loops = 1;  // 0 is the ticket before any loop
        done.store(0, std::memory_order_relaxed);
        ticket.store(packTicket(loops, 0, chunks), std::memory_order_release);
        {
            std::lock_guard<std::mutex> l(lock);
            if (sleepers > 0) wake.notify_all();
        }
        work(0);
        // Every chunk must be finished before `body` goes out of scope; a thread that wakes after
        // all were taken finds none and never touches it.
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (int spins = 0; done.load(std::memory_order_acquire) < chunks; ++spins) {
            if ((spins & 63) == 63 && std::chrono::steady_clock::now() > until) {
                std::unique_lock<std::mutex> l(lock);
                callerWaiting = true;
                finished.wait(l, [&] { return done.load(std::memory_order_acquire) >= chunks; });
                callerWaiting = false;
                break;
            }
            relax();
        }
        body = nullptr;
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
        const int worker = insideLoop ? currentWorker : 0;
        for (size_t b = 0; b < count; b += chunk) body(b, std::min(count, b + chunk), worker);
        return;
    }
    // The ticket counts chunks in 20 bits.
    chunk = std::max<size_t>(chunk, (count + kMaxChunks - 1) / kMaxChunks);
    if (!pool_) {
        pool_ = std::make_unique<Pool>();
        pool_->start(threads_);
    }
    pool_->run(count, chunk, body);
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
