// The request worker: one thread that reads and decodes, and the per-frame hand-over.
#include "engine/io/Requests.h"

#include <exception>

#include "engine/io/Files.h"

namespace engine {

// Swapping with a temporary gives the memory back, where clear() would keep the capacity. `done_`
// and `error_` stay, so a routine waiting on a released request still goes on.
void Request::release() {
    std::vector<uint8_t>().swap(bytes_);
    image_ = Image{};
    decoded_.reset();
}

void Request::await_suspend(Routine::Handle h) const {
    // Weak: a routine may outlive the last other holder of the request.
    std::weak_ptr<const Request> self = weak_from_this();
    WaitUntil wait{[self] {
        auto r = self.lock();
        // A request that no longer exists counts as finished; otherwise the routine would wait for
        // ever.
        return !r || r->done();
    }};
    wait.await_suspend(h);
}

Requests::Requests(World& world) : deterministic_(world.options().headless) {}

Requests::~Requests() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep. Queued jobs are dropped, while one already running is finished before the join
        // returns.
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Outcomes the worker did finish are delivered first, so only the requests left without one
    // are marked cancelled below.
    poll(false);
    for (auto& weak : pending_)
        if (auto r = weak.lock(); r && !r->done_) {
            r->done_ = true;
            r->error_ = "request " + r->url_ + " cancelled: its world ended";
        }
}

RequestPtr Requests::get(std::string url) { return submit(std::move(url), false, nullptr); }
RequestPtr Requests::getImage(std::string url) { return submit(std::move(url), true, nullptr); }
RequestPtr Requests::get(std::string url, Decoder decoder) { return submit(std::move(url), false, std::move(decoder)); }

RequestPtr Requests::submit(std::string url, bool decodeImage, Decoder decoder) {
    auto request = std::make_shared<Request>();
    request->url_ = url;
    auto job = std::make_unique<Job>();
    job->request = request;
    job->decodeImage = decodeImage;
    job->decoder = std::move(decoder);
    std::string error;
    auto path = filePathOfUrl(url, &error);
    job->url = std::move(url);
    // `pending_` is touched outside the mutex, here and in poll and pendingCount, so all of these
    // must be called from one thread.
    pending_.push_back(request);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!path) {
        // Refused at once, but handed over at the next poll like every other outcome.
        job->error = std::move(error);
        done_.push_back(std::move(job));
        return request;
    }
    job->path = std::move(*path);
#if defined(__EMSCRIPTEN__)
    // The browser build has no threads: the job runs here and now, and its outcome is still
    // handed over at the next poll like every other.
    run(*job);
    done_.push_back(std::move(job));
#else
    queue_.push_back(std::move(job));
    // The thread starts with the first request whose address is accepted. It blocks on the mutex
    // held here until submit returns.
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    wake_.notify_one();
#endif
    return request;
}

void Requests::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::unique_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        // The job holds its request weakly: when every holder has let go before its turn, the file
        // is not read at all.
        if (!job->request.expired()) {
            // A running job is in neither queue, so this count keeps a waiting poll from taking
            // the empty queue for idleness.
            ++running_;
            lock.unlock();
            run(*job);
            lock.lock();
            --running_;
            done_.push_back(std::move(job));
        }
        // Also reached after a dropped job, which may have been the last thing a waiting poll was
        // held up by.
        if (queue_.empty() && running_ == 0) finished_.notify_all();
    }
}

// Runs without the mutex and touches only the job. Exceptions become error text, because one
// leaving the thread function would end the program.
void Requests::run(Job& job) {
    try {
        std::string error;
        auto bytes = readFileBytes(job.path, &error);
        if (!bytes) {
            job.error = "request " + job.url + ": " + error;
            return;
        }
        job.bytes = std::move(*bytes);
        if (job.decodeImage) {
            job.image = Image::decode(job.bytes, &error);
            if (job.image.empty()) job.error = "request " + job.url + ": " + (error.empty() ? "not an image" : error);
        }
        if (job.decoder) {
            job.decoded = job.decoder(job.bytes, job.url, error);
            // A decoder reports failure through the error text, not its return value; whatever it
            // returned alongside is discarded. The raw bytes are still delivered.
            if (!error.empty()) {
                job.error = "request " + job.url + ": " + error;
                job.decoded.reset();
            }
        }
    } catch (const std::exception& e) {
        job.error = "request " + job.url + ": " + e.what();
    } catch (...) {
        job.error = "request " + job.url + ": failed";
    }
}

void Requests::deliver(Job& job) {
    RequestPtr r = job.request.lock();
    if (!r) return;
    r->done_ = true;
    r->error_ = std::move(job.error);
    r->bytes_ = std::move(job.bytes);
    r->image_ = std::move(job.image);
    r->decoded_ = std::move(job.decoded);
}

void Requests::poll(bool waitForWorker) {
    std::vector<std::unique_ptr<Job>> ready;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (waitForWorker) finished_.wait(lock, [this] { return stopping_ || (queue_.empty() && running_ == 0); });
        // Swapped out so that delivery happens without the mutex and the worker can go on adding
        // outcomes.
        ready.swap(done_);
    }
    for (auto& job : ready) deliver(*job);
    std::erase_if(pending_, [](const std::weak_ptr<Request>& w) {
        auto r = w.lock();
        return !r || r->done_;
    });
}

// In a headless world this waits for the worker, so requests made before the frame are delivered
// at its start however slow the disk is.
void Requests::frameBegin() { poll(deterministic_); }

// A request counts until its outcome is delivered, even if the worker is already through with it.
size_t Requests::pendingCount() const {
    size_t n = 0;
    for (auto& w : pending_)
        if (auto r = w.lock(); r && !r->done_) ++n;
    return n;
}

}  // namespace engine
