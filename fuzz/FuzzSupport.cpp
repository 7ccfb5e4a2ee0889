// The harnesses' shared scratch folder, quiet logs and headless world.
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "game/assets/ResManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/io/Paths.h"
#include "engine/resources/Resources.h"
#include "game/foundation/GameWorld.h"

namespace fs = std::filesystem;

namespace fuzz {

// The variable only has to exist; its value is not looked at.
void QuietLogs() {
    if (std::getenv("SUITSTORM_FUZZ_LOG")) return;
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
}

const std::string& ScratchDir() {
    // Kept on the heap for good: the exit handler that removes the folder runs after statics die.
    static const std::string* dir = [] {
        std::string pattern = (fs::temp_directory_path() / "suitstorm-fuzz-XXXXXX").string();
        // Replaces the X characters in the string itself, so the pattern holds the real path
        // afterwards.
        if (!::mkdtemp(pattern.data())) Fail("cannot make a scratch folder");
        auto* made = new std::string(pattern);
        std::atexit([] {
            // With an error code, a removal that fails at exit does not throw out of the handler.
            std::error_code ec;
            fs::remove_all(*dir, ec);
        });
        return made;
    }();
    return *dir;
}

// An error in making the folders is not checked by itself: the file then fails to open, and the
// stream test below reports it.
void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write " + path);
}

void WriteFile(const std::string& path, std::string_view text) {
    WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The view need not end in a null character, so its length is passed along. Aborting skips exit
// handlers, so the scratch folder stays on disk after a failure.
void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz: property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

namespace {

// The setup order matters: logs are silenced before the world exists, the folders are made before
// the services are pointed at them, and the world is published last, once its paths are set.
struct Shared {
    Folders folders;
    std::unique_ptr<engine::World> world;

    Shared() {
        QuietLogs();
        folders = {ScratchDir() + "/shipped", ScratchDir() + "/writable", ScratchDir() + "/cache"};
        for (const std::string& d : {folders.shipped, folders.writable, folders.cache}) fs::create_directories(d);
        world = std::make_unique<engine::World>();
        auto& paths = world->service<engine::Paths>();
        paths.setShippedDataDir(folders.shipped);
        paths.setWritableDataDir(folders.writable);
        paths.setCacheDir(folders.cache);
        world->service<engine::Resources>().setRoot(folders.shipped);
        GameWorld::set(world.get());
    }
};

Shared& shared() {
    // Never destroyed: harnesses may exit from any point, and the world outliving them is harmless.
    static Shared* s = new Shared;
    return *s;
}

}  // namespace

// The first call builds the shared world; later calls return the same one.
engine::World& World() { return *shared().world; }
const Folders& WorldFolders() { return shared().folders; }
engine::Resources& Store() { return World().service<engine::Resources>(); }

ResManager& Loader() {
    // Called for its side effect: the world must be set up before the loader is asked for.
    World();
    ResManager* m = ResManager::Instance();
    if (!m) Fail("no asset loader");
    return *m;
}

std::string PngBytes(int width, int height) {
    engine::Image img;
    img.width = width;
    img.height = height;
    // Each channel, alpha included, gets the same value. A 2 by 3 image takes 24 bytes; the cast
    // makes the whole product use size_t instead of int.
    img.rgba.assign(static_cast<size_t>(width) * height * 4, 200);
    auto b = img.encodePng();
    return {b.begin(), b.end()};
}

}  // namespace fuzz
