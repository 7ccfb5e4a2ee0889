// The suitstorm program: reads the command line, sets up the world, the stored settings and the
// scenes, and runs the frame loop in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "foundation/GameWorld.h"
#include "scenes/Scenes.h"

namespace {

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/suitstorm";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/suitstorm";
    return ".suitstorm";
}

// Headless runs without --frames stop here at the latest, so a scene that never ends cannot hang a
// bot or a test: ten simulated minutes.
constexpr int kHeadlessFrameLimit = 60 * 60 * 10;

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "suitstorm: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    Options opts = *parsed;
    if (opts.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    engine::setLogLevel(opts.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);

    std::string dataDir = opts.dataDir.empty() ? defaultDataDir() : opts.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) engine::logWarning("suitstorm: cannot create the data folder " + dataDir + ": " + ec.message());
    engine::SettingsStore settings(dataDir + "/settings.txt");
    GameWorld::setSettings(&settings);

    engine::World world(engine::World::Options{opts.seed, opts.headless});
    GameWorld::set(&world);
    RegisterScenes(world);

    bool loaded = opts.scene.empty() ? world.loadScene(0) : world.loadScene(opts.scene);
    if (!loaded) {
        std::fprintf(stderr, "suitstorm: no scene named \"%s\"\n", opts.scene.c_str());
        GameWorld::set(nullptr);
        return 2;
    }
    world.applyPendingLoads();

    if (!opts.headless) engine::logInfo("suitstorm: the window is not built yet; running the headless loop");
    int limit = opts.frames >= 0 ? opts.frames : kHeadlessFrameLimit;
    for (int frame = 0; frame < limit && !world.quitting(); ++frame) world.step(1.f / 60.f);

    if (settings.dirty()) settings.save();
    world.quit();
    GameWorld::set(nullptr);
    GameWorld::setSettings(nullptr);
    return 0;
}
