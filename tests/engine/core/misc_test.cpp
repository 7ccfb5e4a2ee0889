// Random streams, scenes and logging.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

TEST(RandomTest, StreamsAreSeededPerPurposeAndRepeatable) {
    // Seeds 7, 7 and 8: a and b must agree while c differs. Only a also draws from "cards", so if
    // the two names shared one state, x would part from y from the second draw on.
    RandomStreams a(7), b(7), c(8);
    std::vector<float> x, y, z;
    for (int i = 0; i < 5; ++i) {
        x.push_back(a.get("ai").value());
        a.get("cards").value();  // draws elsewhere do not shift the "ai" stream
        y.push_back(b.get("ai").value());
        z.push_back(c.get("ai").value());
    }
    EXPECT_EQ(x, y);
    EXPECT_NE(x, z);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random r(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
        float f = r.value();
        ASSERT_GE(f, 0.f);
        ASSERT_LE(f, 1.f);
        Vec3 p = r.insideUnitSphere();
        ASSERT_LE(p.sqrMagnitude(), 1.f);
    }
    // The upper bound is excluded, so range(-2, 3) can give -2, -1, 0, 1 and 2. After 2000 draws a
    // missing value means a wrong range, not bad luck. Equal bounds give that bound back.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.range(4, 4), 4);
}

// Carries no behaviour: it gives an object a component to be found by or to run a routine on.
struct Marker : Component {};

TEST(SceneTest, SingleLoadReplacesAdditiveLoadAddsAndKeptObjectsSurvive) {
    World world;
    std::vector<std::string> loaded;
    world.registerScene("Launch", 0, [](World& w, Scene&) { w.createObject("logo"); });
    world.registerScene("HomeScene", 1, [](World& w, Scene&) { w.createObject("home")->addComponent<Marker>(); });
    world.registerScene("Extra", 5, [](World& w, Scene&) { w.createObject("extra"); });
    world.sceneLoaded().subscribe([&](Scene& s, LoadSceneMode m) {
        loaded.push_back(s.name() + (m == LoadSceneMode::Single ? ":single" : ":additive"));
    });
    ASSERT_TRUE(world.loadScene(0));
    world.step(1.f / 60);
    auto* kept = world.createObject("[Kept]");
    // Without this call the single load of HomeScene would remove the object together with "logo".
    world.dontDestroyOnLoad(kept);
    EXPECT_NE(world.find("logo"), nullptr) << "loads happen at the end of the frame that asked";
    world.loadScene("HomeScene");
    world.step(1.f / 60);
    EXPECT_EQ(world.find("logo"), nullptr);
    EXPECT_NE(world.find("home"), nullptr);
    EXPECT_NE(world.find("[Kept]"), nullptr);
    world.loadScene("Extra", LoadSceneMode::Additive);
    world.step(1.f / 60);
    EXPECT_NE(world.find("home"), nullptr);
    EXPECT_NE(world.find("extra"), nullptr);
    EXPECT_EQ(world.activeScene()->name(), "HomeScene");
    EXPECT_EQ(loaded, (std::vector<std::string>{"Launch:single", "HomeScene:single", "Extra:additive"}));
    // The one root is "home": the object from Extra belongs to its own additive scene, and the
    // kept object is not counted in the active one.
    EXPECT_EQ(world.activeScene()->rootObjects().size(), 1u);
}

TEST(SceneTest, AsyncLoadCanBeAwaitedAndUnknownScenesAreRefused) {
    World world;
    world.registerScene("GameScene", 3, [](World& w, Scene&) { w.createObject("map"); });
    auto* host = world.createObject("host")->addComponent<Marker>();
    // A load that replaces the scene must not destroy the component whose routine is waiting for
    // that load.
    world.dontDestroyOnLoad(&host->object());
    bool resumed = false;
    // The coroutine reaches host and resumed through the lambda's captures, so the lambda has to
    // outlive it. That is why it is a named local and not a temporary passed to startRoutine.
    auto r = [&]() -> Routine {
        AsyncLoad op = host->world().loadSceneAsync(3);
        auto loaded = [op] { return op->done; };
        co_await WaitUntil{loaded};
        resumed = true;
    };
    host->startRoutine(r());
    world.step(1.f / 60);
    EXPECT_NE(world.find("map"), nullptr);
    // The load is complete after the first step; the waiting routine gets a second one in which to
    // find op->done set.
    world.step(1.f / 60);
    EXPECT_TRUE(resumed);
    LogCapture logs;
    EXPECT_FALSE(world.loadScene("Nowhere"));
    EXPECT_TRUE(world.loadSceneAsync(42)->done) << "a waiter on an unknown scene must not hang";
    EXPECT_EQ(logs.count("no scene"), 2);
}

// What reaches a terminal: no control character or escape sequence from a name or file name,
// nothing lost, and ordinary text (any language) untouched.
TEST(LogTest, LinesAreEscapedForTheTerminal) {
    struct Case {
        std::string raw, shown;
    };
    const Case cases[] = {
        {"plain text: Zoë 名前 😀", "plain text: Zoë 名前 😀"},
        {"red \x1b[31mname\x1b[0m", "red \\x1b[31mname\\x1b[0m"},
        {"two\nlines\r\tand a tab", "two\\nlines\\r\\tand a tab"},
        {std::string("nul\0bell\a del\x7f", sizeof "nul\0bell\a del\x7f" - 1), "nul\\x00bell\\x07 del\\x7f"},
        {"csi \xC2\x9B" "2J and nel \xC2\x85", "csi \\u009b2J and nel \\u0085"},
        {"bad \xFF\xC3 overlong \xC0\xAF cut \xE5\x90", "bad \\xff\\xc3 overlong \\xc0\\xaf cut \\xe5\\x90"},
        {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"},
        {"nbsp\xC2\xA0ok", "nbsp\xC2\xA0ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeForLog(c.raw), c.shown) << c.shown;
}

TEST(LogTest, CaptureSeesEveryLevelAndRestoresTheSink) {
    setLogLevel(LogLevel::Warning);
    {
        // The level is Warning here, yet the capture must receive the debug and info lines too, in
        // the order they were logged.
        LogCapture cap;
        logDebug("d");
        logInfo("i");
        logWarning("w");
        logError("e");
        auto lines = cap.lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].level, LogLevel::Debug);
        EXPECT_EQ(lines[3].text, "e");
    }
    EXPECT_EQ(logLevel(), LogLevel::Warning);
    // The level belongs to the whole process, so it is set again for the tests that follow.
    setLogLevel(LogLevel::Info);
}

}  // namespace
