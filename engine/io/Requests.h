// Asynchronous requests for file:// addresses: read (and optionally decoded) on one worker thread,
// handed over to the main thread once per frame.
//
//   RequestPtr r = world.service<Requests>().getImage(fileUrl(path));
//   co_await *r;                       // or poll r->done() once per frame
//   if (r->error().empty()) use(r->image());
//
// Rules callers rely on:
// - A request is never done inside the call that makes it: its outcome appears at the poll at the
//   start of a later frame (frameBegin), success and refusal alike.
// - In a deterministic world (the default for headless worlds) that poll waits for the worker, so a
//   request made in frame f is done at the start of frame f + 1 on every machine; a windowed world
//   never waits and a request is done as soon as the worker has it.
// - Refused without reading, with an error text: other schemes, relative or foreign-host file
//   addresses, ".." segments anywhere (also escaped as %2e%2e), malformed escapes. A missing file or
//   a failed decode gives an error text too. error() is empty exactly on success.
// - Decoders run on the worker thread and must not touch the world.
// - A request dropped by everyone before it ran is skipped. When the world ends, the worker finishes
//   the job in hand and is joined; requests still waiting read done with an error.
#pragma once

#include <any>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"

namespace engine {

class Request : public std::enable_shared_from_this<Request> {
public:
    const std::string& url() const { return url_; }
    bool done() const { return done_; }
    // Empty on success (and while not done).
    const std::string& error() const { return error_; }
    bool succeeded() const { return done_ && error_.empty(); }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // The bytes as text (no conversion: the game's texts are UTF-8).
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    // For getImage requests: the decoded picture (empty otherwise or on failure).
    const Image& image() const { return image_; }
    // For requests with a decoder: what it made, if it is a std::shared_ptr<T>; null otherwise.
    template <class T>
    std::shared_ptr<T> decoded() const {
        auto* p = std::any_cast<std::shared_ptr<T>>(&decoded_);
        return p ? *p : nullptr;
    }

    // Hands over the bytes or the picture without copying them (the request keeps none).
    std::vector<uint8_t> takeBytes() {
        std::vector<uint8_t> out;
        out.swap(bytes_);
        return out;
    }
    Image takeImage() {
        Image out;
        std::swap(out, image_);
        return out;
    }

    // Frees the bytes and decoded results; done and error stay.
    void release();

    // A routine can wait for the request: `co_await *request;`.
    bool await_ready() const noexcept { return done_; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    friend class Requests;
    std::string url_;
    bool done_ = false;
    std::string error_;
    std::vector<uint8_t> bytes_;
    Image image_;
    std::any decoded_;
};

using RequestPtr = std::shared_ptr<Request>;

class Requests : public Service {
public:
    // Turns the file's bytes into a result (std::any holding a std::shared_ptr<T>); sets `error` and
    // returns anything on failure. Runs on the worker thread.
    using Decoder = std::function<std::any(const std::vector<uint8_t>& bytes, const std::string& url, std::string& error)>;

    explicit Requests(World& world);
    ~Requests() override;
    Requests(const Requests&) = delete;
    Requests& operator=(const Requests&) = delete;

    RequestPtr get(std::string url);
    RequestPtr getImage(std::string url);
    RequestPtr get(std::string url, Decoder decoder);

    bool deterministic() const { return deterministic_; }
    void setDeterministic(bool on) { deterministic_ = on; }
    // Requests not yet done.
    size_t pendingCount() const;

    void frameBegin() override;
    // The poll of frameBegin, for callers that run without frames (tools, tests).
    void poll(bool waitForWorker);

private:
    struct Job {
        std::weak_ptr<Request> request;
        std::string url;
        std::string path;  // empty when refused
        bool decodeImage = false;
        Decoder decoder;
        // Results, written by the worker.
        std::string error;
        std::vector<uint8_t> bytes;
        Image image;
        std::any decoded;
    };

    RequestPtr submit(std::string url, bool decodeImage, Decoder decoder);
    void workerLoop();
    static void run(Job& job);
    void deliver(Job& job);

    bool deterministic_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;      // the worker waits for jobs
    std::condition_variable finished_;  // the main thread waits for the worker
    std::deque<std::unique_ptr<Job>> queue_;
    std::vector<std::unique_ptr<Job>> done_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::thread worker_;
    std::vector<std::weak_ptr<Request>> pending_;  // main thread only
};

}  // namespace engine
