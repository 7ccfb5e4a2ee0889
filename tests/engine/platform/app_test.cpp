// The app's loop and clocks, the headless screenshot of the demo scene, the window under X.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/platform/App.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/demo_scene.h"
#include "engine/platform/GlLeakSuppressions.h"  // this executable's one include

namespace {

using engine::App;
using engine::AppOptions;
using engine::Color;

// Creates the folder on each call, which does nothing if it already exists, so a test can write
// its picture without any setup. The files land under the build directory.
std::string OutPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(SUITSTORM_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Pixel of a top-row-first image at a bottom-left-origin pixel position.
Color At(const engine::Image& img, engine::Vec2 px) {
    // Image rows run downwards while scene pixels count upwards, so y is flipped: in a 1280-row
    // image, y 0 reads row 1279 and y 1279 reads row 0. Fractions are cut off. The position must
    // lie inside the image, since nothing is clamped here.
    int x = static_cast<int>(px.x), y = img.height - 1 - static_cast<int>(px.y);
    const uint8_t* p = img.pixel(x, y);
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
}

// Turns the 0..1 channels back into byte values for failure messages. Adding 0.5 before the cast
// rounds to nearest, so a 200 that became 199.99 through the division in At() still prints as 200.
std::string Show(Color c) {
    return "(" + std::to_string(static_cast<int>(c.r * 255 + 0.5f)) + ", " + std::to_string(static_cast<int>(c.g * 255 + 0.5f)) +
           ", " + std::to_string(static_cast<int>(c.b * 255 + 0.5f)) + ")";
}

bool Near(Color a, Color b) {
    // Four steps of 255 per channel absorb small rounding differences in drawing: 100 against 103
    // passes, 100 against 105 fails. Alpha is not compared, because At() fills in 1 whatever the
    // image holds.
    const float tol = 4.f / 255.f;
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

void ExpectDemo(const engine::Image& img, int frames) {
    // The size is checked before any pixel is read, as the probe positions are meant for this
    // size. A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_EQ(img.width, 720);
    ASSERT_EQ(img.height, 1280);
    for (const demo::Probe& p : demo::Probes(frames)) {
        Color got = At(img, demo::ToPixel(p.world));
        EXPECT_TRUE(Near(got, p.expected)) << p.what << ": got " << Show(got) << ", want " << Show(p.expected);
    }
    EXPECT_TRUE(Near(At(img, demo::kOverlayProbe), demo::kPurple)) << "overlay: got " << Show(At(img, demo::kOverlayProbe));
}

TEST(AppScreenshot, DemoSceneIsDrawnOffscreenAndTheAnimationMoves) {
    for (int frames : {3, 9, 15}) {
        SCOPED_TRACE("frames " + std::to_string(frames));
        // A fresh world for each frame count, so time and animation from the previous round don't
        // carry over into the colours expected for this one.
        engine::World world;
        demo::BuildScene(world);
        AppOptions o;
        o.headless = true;
        o.frames = frames;
        o.screenshotPath = OutPath("demo_" + std::to_string(frames) + ".png");
        // Drops the picture of an earlier test run; otherwise a run that wrote nothing could still
        // pass by loading the old file. A missing file is no error here.
        std::filesystem::remove(o.screenshotPath);
        App app(world, o);
        // The mode is settled once the App is constructed, so it can be asked before run(). The
        // skip leaves the whole test, including the remaining frame counts.
        if (app.mode() != App::Mode::Offscreen) GTEST_SKIP() << "no EGL display for SDL's offscreen driver here";
        ASSERT_EQ(app.run(), 0);
        EXPECT_EQ(app.framesRun(), frames);
        std::string error;
        engine::Image img = engine::Image::load(o.screenshotPath, &error);
        ASSERT_FALSE(img.empty()) << error;
        ExpectDemo(img, frames);
        // A whole atlas scene is a handful of draw calls: the cover's cut-out and the overlay
        // break the batch, nothing else does.
        EXPECT_LE(world.service<engine::Renderer>().drawCalls(), 8);
    }
}

TEST(AppScreenshot, ScreenshotHasTheAskedSize) {
    engine::World world;
    demo::BuildScene(world);
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    // Both sides differ from the 720 by 1280 the other tests get without asking, and from each
    // other, so ignored or swapped options would show up.
    o.width = 400;
    o.height = 300;
    o.screenshotPath = OutPath("small.png");
    App app(world, o);
    if (app.mode() != App::Mode::Offscreen) GTEST_SKIP() << "no EGL display for SDL's offscreen driver here";
    ASSERT_EQ(app.run(), 0);
    engine::Image img = engine::Image::load(o.screenshotPath);
    EXPECT_EQ(img.width, 400);
    EXPECT_EQ(img.height, 300);
    EXPECT_EQ(engine::Screen::width(world), 400);
    EXPECT_EQ(engine::Screen::height(world), 300);
}

TEST(AppScreenshot, AnUnwritablePathFailsTheRun) {
    engine::World world;
    demo::BuildScene(world);
    AppOptions o;
    o.headless = true;
    o.frames = 2;
    // The parent folder does not exist, so drawing can succeed and the failure comes from saving,
    // which run() reports as 1.
    o.screenshotPath = "/nonexistent-folder/shot.png";
    App app(world, o);
    if (app.mode() != App::Mode::Offscreen) GTEST_SKIP() << "no EGL display for SDL's offscreen driver here";
    // Capturing begins after the App is built, so the expected message has to come from run()
    // itself.
    engine::LogCapture log;
    EXPECT_EQ(app.run(), 1);
    EXPECT_TRUE(log.contains("cannot write the screenshot"));
}

TEST(AppHeadless, SimulatedClockAndNoDrawing) {
    engine::World world;
    AppOptions o;
    o.headless = true;
    // With no screenshot path there is nothing to draw for, hence Headless rather than Offscreen.
    // Thirty steps of 1/60 s give the 0.5 s checked below; the tolerance covers the rounding that
    // adds up.
    o.frames = 30;
    App app(world, o);
    EXPECT_EQ(app.mode(), App::Mode::Headless);
    EXPECT_FALSE(app.drawing());
    EXPECT_FALSE(world.service<engine::Renderer>().hasContext());
    ASSERT_EQ(app.run(), 0);
    EXPECT_EQ(world.frameCount(), 30u);
    EXPECT_FLOAT_EQ(world.deltaTime(), 1.f / 60.f);
    EXPECT_NEAR(world.time(), 0.5, 1e-4);
    EXPECT_EQ(world.service<engine::Renderer>().drawCalls(), 0);
    EXPECT_EQ(engine::Screen::width(world), 720);
    EXPECT_EQ(engine::Screen::height(world), 1280);
}

TEST(AppHeadless, StopsWhenFinishedOrOnQuit) {
    struct Case {
        const char* what;
        int frames;
        int stopAt;  // frame at which finished() answers true; 0: never
        int quitAt;  // frame at which world.quit() is called; 0: never
        int expected;
    };
    // A frame count of -1 means no limit, so those cases end through the callback alone. Zero is a
    // real limit: run() returns 0 without running a frame.
    const Case cases[] = {
        {"frame limit", 12, 0, 0, 12},
        {"finished() ends it", -1, 5, 0, 5},
        {"finished() before the limit", 100, 7, 0, 7},
        {"world.quit()", -1, 0, 4, 4},
        {"zero frames", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World world;
        AppOptions o;
        o.headless = true;
        o.frames = c.frames;
        App app(world, o);
        int seen = 0;
        int rc = app.run([&] {
            ++seen;
            // The loop completes one more frame after quit() is called from here. With quitAt 4
            // the call comes on the third callback and four frames are counted, so quitAt must be
            // at least 2.
            if (c.quitAt && seen == c.quitAt - 1) world.quit();
            return c.stopAt && seen >= c.stopAt;
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(app.framesRun(), c.expected);
    }
}

// Sets (or, with nullptr, removes) environment variables for one scope.
class EnvOverride {
public:
    EnvOverride(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (auto [name, value] : vars) {
            const char* old = std::getenv(name);
            // The old value is copied before the change, because setenv may invalidate the pointer
            // getenv returned. List each name once: a second entry would save the first override
            // as the old value.
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~EnvOverride() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // An empty optional means the variable was not set, which differs from set to an empty string;
    // the destructor unsets the one and restores the other.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(AppWindow, FallsBackToHeadlessWhenNoWindowCanBeMade) {
    struct Case {
        const char* what;
        const char* videoDriver;
        const char* display;
    };
    const Case cases[] = {
        {"a video driver that does not exist", "no-such-driver", ":0"},
        // SDL would settle for its offscreen driver: a window nobody sees is no window.
        {"no display at all", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must stand before the App, which picks its mode on construction. Being declared first,
        // it is also destroyed last, so the old environment returns after the App is gone.
        EnvOverride env{{"SDL_VIDEODRIVER", c.videoDriver}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", nullptr}};
        engine::LogCapture log;
        engine::World world;
        AppOptions o;
        o.frames = 3;
        App app(world, o);
        EXPECT_EQ(app.mode(), App::Mode::Headless);
        EXPECT_FALSE(app.drawing());
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.framesRun(), 3);
        EXPECT_FLOAT_EQ(world.deltaTime(), 1.f / 60.f) << "the fallback runs the simulated clock";
        EXPECT_TRUE(log.contains("running the headless loop"));
    }
}

// Under Xvfb (xvfb-run -a -s "-screen 0 720x1280x24" test_engine_platform): a real X window with
// the real clock draws the demo scene.
TEST(AppWindow, DrawsTheDemoSceneInAnXWindow) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, just like an unset one.
    if (!display || !*display) GTEST_SKIP() << "no X display (run under xvfb-run to check the window)";
    engine::World world;
    demo::BuildScene(world);
    AppOptions o;
    o.frames = 9;
    o.screenshotPath = OutPath("window.png");
    App app(world, o);
    if (app.mode() != App::Mode::Window) GTEST_SKIP() << "the X server gives no GL ES window";
    ASSERT_EQ(app.run(), 0);
    engine::Image img = engine::Image::load(o.screenshotPath);
    ASSERT_FALSE(img.empty());
    // The probe positions and colours hold for the full size, so a shrunken window skips the test
    // instead of failing it.
    if (img.width != 720 || img.height != 1280) GTEST_SKIP() << "the display shrank the window to " << img.width << "x" << img.height;
    // The real clock ran about 9 frames' worth of time; the animated sprite may be on any frame,
    // so only the still part of the scene is compared.
    for (const demo::Probe& p : demo::Probes(9)) {
        if (p.world == demo::kAnimatedAt) continue;
        Color got = At(img, demo::ToPixel(p.world));
        EXPECT_TRUE(Near(got, p.expected)) << p.what << ": got " << Show(got) << ", want " << Show(p.expected);
    }
}

// The window opens at the place it was given, reports where it is for the next run, and keeps
// that place (not the desktop's size) while fullscreen and after it.
TEST(AppWindow, OpensWhereItWasAndRemembersItsPlaceThroughFullscreen) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (run under xvfb-run to check the window)";
    engine::World world;
    AppOptions o;
    o.frames = 3;
    o.place = {120, 60, 360, 640};
    o.iconPath = std::string(SUITSTORM_SOURCE_DIR) + "/data/UI/icon.png";
    App app(world, o);
    if (app.mode() != App::Mode::Window) GTEST_SKIP() << "the X server gives no GL ES window";
    ASSERT_EQ(app.run(), 0);
    engine::WindowRect at = app.windowPlace();
    EXPECT_EQ(at.w, 360);
    EXPECT_EQ(at.h, 640);
    EXPECT_NEAR(at.x, 120, 40);  // a window manager may add its frame
    EXPECT_NEAR(at.y, 60, 40);
    app.setFullscreen(true);
    ASSERT_EQ(app.run(), 0);
    EXPECT_TRUE(app.fullscreen());
    EXPECT_EQ(app.windowPlace(), at);
    app.setFullscreen(false);
    EXPECT_FALSE(app.fullscreen());
    // Back in a window it is the window it was, whatever the desktop's size (with no window
    // manager to restore it, it kept the desktop's size and remembered that for the next run).
    ASSERT_EQ(app.run(), 0);
    EXPECT_EQ(app.windowPlace().w, at.w);
    EXPECT_EQ(app.windowPlace().h, at.h);
}

}  // namespace
