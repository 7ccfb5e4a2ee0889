// The app: opens the window (or not), runs the world's frame loop on the right clock, feeds input
// and writes the headless screenshot.
//
//   engine::App app(world, {.headless = true, .frames = 120, .screenshotPath = "shot.png"});
//   int exitCode = app.run();
//
// Three modes, chosen when the app is made:
// - Window: an SDL2 window (portrait 720 x 1280 by default, shrunk to fit the display, resizable,
//   high-DPI aware; or at the place it was remembered at) with a GL ES 2.0 context and our icon; the real clock, each frame's time capped at 1/3 s,
//   paced to world.targetFrameRate() (by sleeping; vsync when the target is 0 or less).
// - Offscreen: headless with a screenshot path (or drawHeadless); SDL's offscreen video driver
//   over EGL, the same renderer drawing into it, the simulated clock.
// - Headless: no SDL, no GL; the simulated clock of exactly 1/60 s per frame, as fast as the machine
//   goes. Also what the first two fall back to (with a log line) when they cannot be set up.
//
// The app must not outlive its world.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/WindowPlace.h"

namespace engine {

struct AppOptions {
    bool headless = false;
    int frames = -1;  // stop after this many frames; -1: no limit
    std::string screenshotPath;  // the last frame is written here as a PNG of the window size
    int width = 720, height = 1280;
    std::string title = "Suitstorm";
    // Headless runs draw offscreen even without a screenshot (benchmarks, pixel tests).
    bool drawHeadless = false;
    // The window's icon, a PNG; "" for the system's default.
    std::string iconPath{};
    // Where the window was when last closed (see WindowPlace.h); invalid: centred, at width x height.
    WindowRect place{};
    // When set, each frame calls this with the frame's length (real in a window, 1/60 s headless)
    // instead of stepping the world once: a replay steps as its recording says, at the speed asked.
    std::function<void(float dt)> step{};
};

class App {
public:
    enum class Mode { Headless, Offscreen, Window };

    App(World& world, AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs frames until `frames` have run (when 0 or more), `finished()` answers true (asked after
    // each frame), the window is closed, or world.quit() is called. Returns the exit code: 0, or 1
    // when a screenshot was asked for and could not be written.
    int run(std::function<bool()> finished = {});

    Mode mode() const;
    // A GL context exists and the renderer draws into it.
    bool drawing() const;
    const AppOptions& options() const { return options_; }
    // Frames run by the last run().
    int framesRun() const { return framesRun_; }
    // The window's place and size while not fullscreen, in desktop coordinates: what to remember
    // for next time. Invalid without a window.
    WindowRect windowPlace() const;
    // F11 and Alt+Enter switch the window between fullscreen (the desktop's size) and its place.
    bool fullscreen() const;
    void setFullscreen(bool on);

private:
    struct Impl;
    World& world_;
    AppOptions options_;
    std::unique_ptr<Impl> impl_;
    int framesRun_ = 0;
};

}  // namespace engine
