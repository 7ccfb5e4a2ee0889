// A small fixed pool of threads that splits one loop over several cores: the world's service for
// work whose items are independent of one another (each writes only its own output).
//
// The split never decides a result: items are handed out in fixed chunks, and what a caller does
// with the outputs afterwards runs on its own thread in the items' order, so a loop gives the same
// answer with 1 thread or 8. The calling thread takes chunks too (it is worker 0). The threads are
// started at the first loop that can use them and wait between loops, spinning for a tenth of a
// millisecond (a frame's loops come closer than that) and then asleep.
//
// The browser build has no threads (emscripten without pthreads): there every loop runs inline.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/core/World.h"

namespace engine {

class Workers : public Service {
public:
    explicit Workers(World& world);  // made by world.service<Workers>()
    ~Workers() override;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // The most threads any loop uses, the caller's included: at least 1, at most kMaxThreads.
    // Changing it takes effect at the next loop (the old threads are stopped first).
    void setThreads(int threads);
    int threads() const { return threads_; }
    // What setThreads starts with: the machine's cores, at most kDefaultMaxThreads; 1 without threads.
    static int defaultThreads();
    static constexpr int kMaxThreads = 64;
    static constexpr int kDefaultMaxThreads = 8;

    // Calls body(begin, end, worker) over [0, count) in chunks of `chunk` items (the last may be
    // shorter), each chunk exactly once, and returns when all are done. `worker` is in
    // [0, threads()): a chunk's worker has the body to itself, so per-worker scratch needs no lock.
    // Small loops (count <= chunk) run inline, and so does a loop started from inside a body (as
    // that body's worker).
    using Body = std::function<void(size_t begin, size_t end, int worker)>;
    void run(size_t count, size_t chunk, const Body& body);

private:
    struct Pool;
    int threads_;
    std::unique_ptr<Pool> pool_;
};

}  // namespace engine
