// Asynchronous file requests: outcomes, refusals, when they become done, waiting in routines, and
// a world that ends while its worker is busy.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Requests.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.f / 60.f;

class RequestsTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("requests-" + std::to_string(::getpid()));
        // The space in the folder name means its address has to be escaped and decoded again.
        // Since write() makes no folders, this one must exist first.
        fs::create_directories(dir / "sub dir");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return fileUrl((dir / name).string());
    }
    std::string png() {
        Image img;
        img.width = 3;
        img.height = 2;
        img.rgba.assign(3 * 2 * 4, 0);
        // This is the last pixel of the 3 x 2 picture and the only one that isn't zero, so a
        // mixed-up row or column shows. Its alpha stays 0, so the colour must also survive full
        // transparency.
        img.pixel(2, 1)[0] = 200;
        auto bytes = img.encodePng();
        return std::string(bytes.begin(), bytes.end());
    }
    // Steps frames until the request is done; the number of frames it took.
    static int framesUntilDone(World& w, const RequestPtr& r, int limit = 600) {
        // A request that is already done gives 0. One that never finishes gives the limit, 600
        // frames or ten seconds of game time, so the caller's comparison fails instead of the test
        // hanging.
        int n = 0;
        while (!r->done() && n < limit) {
            w.step(kFrame);
            ++n;
        }
        return n;
    }
};

// Records that a routine was resumed, and what it could read at that moment. The request must be
// set before the routine runs, because co_await dereferences it.
struct Waiter : Component {
    RequestPtr request;
    bool resumed = false;
    std::string seen;
    Routine wait() {
        co_await *request;
        resumed = true;
        seen = request->text();
    }
};

}  // namespace

TEST_F(RequestsTest, OutcomesAndErrorTexts) {
    World world;
    auto& requests = world.service<Requests>();
    std::string text = write("sub dir/hello.txt", "hello, file");
    struct Case {
        const char* label;
        std::string url;
        bool ok;
        const char* errorPart;
    } cases[] = {
        {"plain file in a folder with a space", text, true, ""},
        {"missing file", fileUrl((dir / "missing.txt").string()), false, "not found"},
        {"climbing out with ..", "file://" + dir.string() + "/sub%20dir/../sub%20dir/hello.txt", false, ".."},
        {"escaped ..", "file://" + dir.string() + "/%2E%2E/x", false, ".."},
        {"another scheme", "https://example.com/hello.txt", false, "scheme"},
        {"relative file address", "file://hello.txt", false, "absolute path"},
        {"a folder", fileUrl(dir.string()), false, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RequestPtr r = requests.get(c.url);
        EXPECT_FALSE(r->done());  // never inside the call that makes it
        // Refusals take one frame as well, so callers see the same timing whether an address is
        // good or bad.
        EXPECT_EQ(framesUntilDone(world, r), 1);
        EXPECT_EQ(r->error().empty(), c.ok) << r->error();
        // An empty errorPart is found in any string, so this line demands nothing of the
        // successful case.
        EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
        if (c.ok) {
            EXPECT_EQ(r->text(), "hello, file");
            EXPECT_EQ(r->bytes().size(), 11u);
            // Releasing gives up the bytes, but the request must go on reading as done.
            r->release();
            EXPECT_TRUE(r->bytes().empty());
            EXPECT_TRUE(r->done());
        } else {
            EXPECT_TRUE(r->bytes().empty());
        }
    }
}

TEST_F(RequestsTest, ImagesAndCustomResultsAreDecodedOnTheWorker) {
    World world;
    auto& requests = world.service<Requests>();
    RequestPtr image = requests.getImage(write("a.png", png()));
    RequestPtr notImage = requests.getImage(write("b.png", "this is no picture"));
    // Starts as true so that a decoder that never ran would fail the check below. It is atomic
    // because the worker writes it and this thread reads it.
    std::atomic<bool> onMainThread{true};
    const auto mainId = std::this_thread::get_id();
    RequestPtr counted = requests.get(write("c.txt", "abcd"), [&](const std::vector<uint8_t>& b, const std::string&, std::string&) -> std::any {
        onMainThread = std::this_thread::get_id() == mainId;
        // The result is wrapped as a shared_ptr to the type that decoded<size_t>() asks for later.
        return std::make_shared<size_t>(b.size());
    });
    RequestPtr refused = requests.get(write("d.txt", "x"), [](const std::vector<uint8_t>&, const std::string&, std::string& e) -> std::any {
        // Setting the error text fails the request even though a value is returned, and that value
        // must not be handed out afterwards.
        e = "wrong shape";
        return std::make_shared<int>(1);
    });
    // All four requests were made before this single step, which has to finish them all.
    world.step(kFrame);
    ASSERT_TRUE(image->succeeded()) << image->error();
    EXPECT_EQ(image->image().width, 3);
    EXPECT_EQ(image->image().pixel(2, 1)[0], 200);
    EXPECT_FALSE(notImage->error().empty());
    EXPECT_TRUE(notImage->image().empty());
    ASSERT_TRUE(counted->succeeded());
    ASSERT_TRUE(counted->decoded<size_t>());
    EXPECT_EQ(*counted->decoded<size_t>(), 4u);
    EXPECT_FALSE(counted->decoded<int>());  // asking for the wrong type gives nothing, not a crash
    EXPECT_FALSE(onMainThread);
    EXPECT_NE(refused->error().find("wrong shape"), std::string::npos);
    EXPECT_FALSE(refused->decoded<int>());
}

TEST_F(RequestsTest, WindowedWorldsDoNotWaitButFinishSoon) {
    World world(World::Options{0, false});
    auto& requests = world.service<Requests>();
    EXPECT_FALSE(requests.deterministic());
    RequestPtr r = requests.get(write("w.txt", "windowed"));
    int frames = 0;
    // The limit is real time and not a frame count, because the worker runs at its own pace here.
    // The short sleep in the loop gives it time to work.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r->done() && std::chrono::steady_clock::now() < deadline) {
        world.step(kFrame);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(r->succeeded()) << r->error();
    // If the request had been done as soon as get() returned, the loop would not have run and this
    // would be 0.
    EXPECT_GE(frames, 1);
    EXPECT_EQ(r->text(), "windowed");
    EXPECT_EQ(requests.pendingCount(), 0u);
}

TEST_F(RequestsTest, RoutinesWaitForRequests) {
    World world;
    auto* w = world.createObject("w")->addComponent<Waiter>();
    w->request = world.service<Requests>().get(write("r.txt", "resumed"));
    w->startRoutine(w->wait());
    EXPECT_FALSE(w->resumed);
    // One step has to do both: finish the request, and resume the routine waiting on it.
    world.step(kFrame);
    EXPECT_TRUE(w->resumed);
    EXPECT_EQ(w->seen, "resumed");
}

TEST_F(RequestsTest, WorldEndingMidWorkJoinsTheWorkerCleanly) {
    std::string big = write("big.bin", std::string(1 << 20, 'x'));
    // Declared outside the block so that these handles outlive the world and can be examined after
    // it has gone.
    std::vector<RequestPtr> kept;
    {
        World world;
        auto& requests = world.service<Requests>();
        for (int i = 0; i < 40; ++i) kept.push_back(requests.get(big));
        // Dropped at once: the worker skips them.
        for (int i = 0; i < 40; ++i) requests.get(big);
        // 80 requests were made but 40 handles are held, so a dropped request must not count as
        // pending. No frame has been stepped, so none of the kept ones is done yet.
        EXPECT_EQ(requests.pendingCount(), 40u);
    }
    // Every request outliving the world reads done: finished or cancelled, never left hanging.
    int cancelled = 0;
    for (auto& r : kept) {
        EXPECT_TRUE(r->done());
        if (!r->error().empty()) {
            EXPECT_NE(r->error().find("world ended"), std::string::npos);
            ++cancelled;
        } else {
            // A request without an error must hold the full megabyte, not a part of it.
            EXPECT_EQ(r->bytes().size(), 1u << 20);
        }
    }
    // How many were cancelled depends on how far the worker got, so the number is reported and not
    // checked.
    SUCCEED() << cancelled << " cancelled";
}
