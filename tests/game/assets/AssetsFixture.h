// A fresh headless world per test with its three folders in a temporary directory, the asset
// loader made in it, and helpers that write small files (pictures, sounds, texts) into the folders.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/assets/ResManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/io/Paths.h"
#include "engine/resources/Resources.h"
#include "game/foundation/GameWorld.h"

namespace assets_test {

namespace fs = std::filesystem;

// Makes an opaque picture of one colour, with green and blue at zero. The red value serves as a
// mark: a picture made with 90 reads back as 90 / 255.
inline std::string pngBytes(int w, int h, uint8_t red = 255) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int i = 0; i < w * h; ++i) {
        img.rgba[i * 4] = red;
        img.rgba[i * 4 + 3] = 255;
    }
    auto b = img.encodePng();
    return {b.begin(), b.end()};
}

// Makes a mono sine tone. 0.25 seconds at 8000 samples per second gives 2000 samples, and the
// amplitude of 8000 stays well inside the 16-bit range.
inline std::string wavBytes(float seconds, int rate = 8000) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(8000 * std::sin(0.2 * i));
    auto b = engine::AudioClip("x", 1, rate, s).encodeWav();
    return {b.begin(), b.end()};
}

// Reversing twice restores the input, so this produces the stored form of a picture that the
// loader turns back.
inline std::string reversed(std::string s) {
    std::reverse(s.begin(), s.end());
    return s;
}

// The imagePath is a dummy on purpose. The loader pairs a sheet with the picture of the same base
// name, Game/game.xml with Game/game.png.
inline std::string sheetXml(const std::string& frames) {
    return "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\"ignored.png\">\n" + frames + "</TextureAtlas>\n";
}

// Records what one request was answered with.
struct Answer {
    int loaded = 0;
    int failed = 0;
    AssetPtr record;
    // Both callbacks keep a pointer to this Answer, so it must stay at its address until the load
    // has ended or been abandoned.
    ResManager::AssetCallback onLoaded() {
        return [this](AssetPtr a) {
            ++loaded;
            record = std::move(a);
        };
    }
    ResManager::AssetCallback onFailed() {
        return [this](AssetPtr a) {
            ++failed;
            record = std::move(a);
        };
    }
};

class AssetsFixture : public ::testing::Test {
protected:
    fs::path root, shipped, writable, cache;
    engine::World world;
    ResManager* res = nullptr;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterized tests have a slash in their names, which would otherwise turn into nested
        // folders. The process id keeps parallel runs apart.
        std::replace(name.begin(), name.end(), '/', '_');
        root = fs::path(::testing::TempDir()) / ("assets-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root);
        shipped = root / "shipped";
        writable = root / "writable";
        cache = root / "cache";
        for (const fs::path& p : {shipped, writable, cache}) fs::create_directories(p);
        // The folders are set before the manager is made, so it finds them from its first moment.
        auto& paths = world.service<engine::Paths>();
        paths.setShippedDataDir(shipped.string());
        paths.setWritableDataDir(writable.string());
        paths.setCacheDir(cache.string());
        world.service<engine::Resources>().setRoot(shipped.string());
        GameWorld::set(&world);
        if (makeManager) res = ResManager::Instance();
    }
    void TearDown() override {
        GameWorld::set(nullptr);
        fs::remove_all(root);
    }

    // SetUp reads this flag, so a derived fixture that wants to make the manager itself clears it
    // in its constructor, which runs earlier.
    bool makeManager = true;

    static void write(const fs::path& dir, const std::string& rel, const std::string& content) {
        fs::create_directories((dir / rel).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the next line reads it. Binary mode keeps picture bytes unchanged.
        std::ofstream(dir / rel, std::ios::binary) << content;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(1.f / 60.f);
    }
    // Steps until the answer is in (at most a second of frames).
    void settle(const Answer& a) {
        // The limit turns a request that is never answered into a failed check in the test instead
        // of an endless loop.
        for (int i = 0; i < 60 && a.loaded + a.failed == 0; ++i) step();
    }
    static int warnings(const engine::LogCapture& log) {
        int n = 0;
        for (auto& l : log.lines())
            if (l.level == engine::LogLevel::Warning) ++n;
        return n;
    }
    // Makes a new record on each call. Two records with the same folder and url stand for two
    // callers asking for the same key.
    static AssetPtr asset(std::string url, AssetType type, AssetPath path = AssetPath::StreamingAssets,
                          bool cached = false) {
        return std::make_shared<Asset>(std::move(url), type, path, cached);
    }
};

}  // namespace assets_test
