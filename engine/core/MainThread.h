// The main-thread dispatcher: a queue of calls that any thread may post and that the game thread
// runs at the start of the next frame, in the order they were posted.
//
//   auto queue = world.service<engine::MainThread>().queue();   // keep it on any thread
//   queue->post([] { ... });                                      // runs next frame, game thread
//
// Other threads keep the queue itself (a shared_ptr), never the world: when the world ends it
// closes the queue, and calls posted from then on are dropped instead of reaching a dead world.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class MainThreadQueue {
public:
    // Safe on any thread. False, with the call dropped, once the queue is closed.
    bool post(std::function<void()> call);
    // Runs every call posted before this moment, in posting order. A call that posts another
    // (or a thread posting meanwhile) waits for the next drain, so one frame cannot spin forever.
    // The number of calls run.
    size_t drain();
    // Drops what is still waiting; every later post is dropped too.
    void close();
    bool closed() const;
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> calls_;
    bool closed_ = false;
};

class MainThread : public Service {
public:
    // The thread that makes the service counts as the game thread.
    explicit MainThread(World& world);
    ~MainThread() override;
    MainThread(const MainThread&) = delete;
    MainThread& operator=(const MainThread&) = delete;

    void frameBegin() override;

    // Safe on any thread.
    void post(std::function<void()> call) { queue_->post(std::move(call)); }
    const std::shared_ptr<MainThreadQueue>& queue() const { return queue_; }
    bool isMainThread() const { return std::this_thread::get_id() == owner_; }

private:
    std::shared_ptr<MainThreadQueue> queue_;
    std::thread::id owner_;
};

}  // namespace engine
