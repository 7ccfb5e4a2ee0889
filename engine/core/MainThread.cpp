// The main-thread dispatcher's queue and the world service that drains it each frame.
#include "engine/core/MainThread.h"

namespace engine {

bool MainThreadQueue::post(std::function<void()> call) {
    if (!call) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    calls_.push_back(std::move(call));
    return true;
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return 0;
        batch.swap(calls_);
    }
    // Run outside the lock: a call may post again, and posting threads must never wait on game code.
    for (auto& call : batch) call();
    return batch.size();
}

void MainThreadQueue::close() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        dropped.swap(calls_);
    }
    // The dropped calls (and whatever they captured) are destroyed here, outside the lock.
}

bool MainThreadQueue::closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size();
}

MainThread::MainThread(World&) : queue_(std::make_shared<MainThreadQueue>()), owner_(std::this_thread::get_id()) {}

MainThread::~MainThread() { queue_->close(); }

void MainThread::frameBegin() { queue_->drain(); }

}  // namespace engine
