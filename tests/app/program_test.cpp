// The program as a user runs it: the shipped configuration in a match, the mix of a headless run
// rendered into a file, and a data folder it cannot play with refused by name.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/io/Files.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(SUITSTORM_BINARY_DIR) / "suitstorm";

struct Outcome {
    int code = -1;
    std::string out, err;
};

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/suitstorm-program-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program with a private player-data folder, so no test reads or writes a real player's.
Outcome run(const std::vector<std::string>& args, const TempDir& dir, const std::string& env = "") {
    std::string cmd = env + (env.empty() ? "" : " ") + "'" + kProgram.string() + "' --data-dir '" +
                      (dir.path / "player").string() + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " >'" + (dir.path / "out.txt").string() + "' 2>'" + (dir.path / "err.txt").string() + "'";
    Outcome r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir.path / "out.txt");
    r.err = slurp(dir.path / "err.txt");
    return r;
}

void copyData(const fs::path& to) { fs::copy(SUITSTORM_SOURCE_DATA_DIR, to, fs::copy_options::recursive); }

// A pointer script taps through the real input path as a person would: the settings button at
// the bottom left, then "EASY" in the drawer it opened; the pick is what gets stored.
TEST(ProgramTest, APointerScriptTapsThroughTheScreens) {
    ASSERT_TRUE(fs::exists(kProgram));
    TempDir dir;
    Outcome r = run({"--headless", "--scene", "HomeScene", "--frames", "300", "--pointer",
                     "180 down 94 82; 181 up 94 82; 240 down 94 545; 241 up 94 545"},
                    dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string stored = slurp(dir.path / "player" / "settings.txt");
    EXPECT_NE(stored.find("Difficulty 4 easy"), std::string::npos) << stored;

    Outcome bad = run({"--headless", "--frames", "1", "--pointer", "10 jump 3 4"}, dir);
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("--pointer"), std::string::npos) << bad.err;
}

TEST(ProgramTest, ComputerHeroesAreNamedFromTheShippedList) {
    ASSERT_TRUE(fs::exists(kProgram));
    auto text = engine::readFileText(std::string(SUITSTORM_SOURCE_DATA_DIR) + "/aiNames.txt");
    ASSERT_TRUE(text);
    std::set<std::string> shipped;
    for (size_t b = 0, e; b < text->size(); b = e + 1) {
        e = text->find('\n', b);
        if (e == std::string::npos) e = text->size();
        if (e > b) shipped.insert(text->substr(b, e - b));
    }
    for (const char* seed : {"1", "2", "3"}) {
        TempDir dir;
        Outcome r = run({"--headless", "--scene", "GameScene", "--seed", seed, "--bot", "--report", "json"}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        auto j = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
        std::set<std::string> names;
        for (auto& row : j["ranking"])
            if (row["ai"].get<bool>()) {
                std::string name = row["name"];
                EXPECT_TRUE(shipped.count(name)) << name << " is not in data/aiNames.txt";
                names.insert(name);
            }
        EXPECT_EQ(names.size(), 3u) << "three distinct computer names, seed " << seed;
    }
}

// The plain line's length is what the clock counted down: a match that runs out of time reads
// 1:00, as the clock the player watched (the deal before play is not on it).
TEST(ProgramTest, AMatchThatRunsOutOfTimeLastsTheMinuteOnTheClock) {
    TempDir dir;
    Outcome r = run({"--headless", "--scene", "GameScene", "--seed", "3", "--bot", "--report", "json"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_NE(r.out.find("\"ending\":\"Timeout\""), std::string::npos) << "seed 3 is expected to time out: " << r.out;
    const size_t line = r.err.find("match 1: ");
    ASSERT_NE(line, std::string::npos) << r.err;
    const std::string text = r.err.substr(line, r.err.find('\n', line) - line);
    EXPECT_NE(text.find("(time ran out)"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 6), ", 1:00") << text;
}

// The loopback mix of a seeded headless match: ten seconds long, the music and the intro's battle
// sound in it, and the same bytes every run.
TEST(ProgramTest, AudioOutRendersTheWholeMixInSimulatedTime) {
    TempDir dir;
    std::vector<std::string> files;
    for (int k = 0; k < 2; ++k) {
        std::string wav = (dir.path / ("m" + std::to_string(k) + ".wav")).string();
        Outcome r = run({"--headless", "--scene", "GameScene", "--seed", "5", "--bot", "--frames", "600", "--audio-out", wav}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        auto bytes = engine::readFileBytes(wav);
        ASSERT_TRUE(bytes) << wav;
        files.push_back(std::string(bytes->begin(), bytes->end()));
    }
    EXPECT_TRUE(files[0] == files[1]) << "two runs of one seed give the same file";

    std::string error;
    auto clip = engine::AudioClip::decode(reinterpret_cast<const uint8_t*>(files[0].data()), files[0].size(), "m", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frequency(), 48000);
    EXPECT_EQ(clip->samples(), 600u * 800u) << "exactly 800 sample frames per 1/60 s frame";

    // Loudness (RMS) of a stretch of the mix, in seconds from the start.
    auto rms = [&](double from, double to) {
        const auto& d = clip->data();
        size_t ch = static_cast<size_t>(clip->channels());
        size_t a = static_cast<size_t>(from * 48000) * ch, b = static_cast<size_t>(to * 48000) * ch;
        double sum = 0;
        for (size_t i = a; i < b && i < d.size(); ++i) sum += double(d[i]) * d[i];
        return std::sqrt(sum / double(std::max<size_t>(1, b - a)));
    };
    EXPECT_GT(rms(0.1, 0.7), 100.0) << "the match music plays from setup";
    // The intro's battle sound starts 0.75 s in, on top of the music.
    EXPECT_GT(rms(0.8, 1.4), rms(0.1, 0.7)) << "the intro's battle sound is heard over the music";
    EXPECT_GT(rms(5.0, 9.5), 100.0) << "the match is still heard later on";
}

TEST(ProgramTest, ADataFolderItCannotPlayWithIsRefusedByName) {
    struct Case {
        const char* what;
        std::vector<std::string> remove;  // relative to the copy
        std::string breakFile;            // written with junk
        std::string named;                // the line must name this
        bool viaEnvironment = false;
    };
    const Case cases[] = {
        {"soldier sheet deleted", {"Game/soldiers.xml"}, "", "Game/soldiers.xml"},
        {"map deleted, through the environment", {"Game/map.png"}, "", "Game/map.png", true},
        {"emptied folder", {"Game", "UI", "Audio", "GameConfig.json", "aiNames.txt"}, "", "Game/game.xml"},
        {"hero sheet not XML", {}, "Game/heroes.xml", "Game/heroes.xml"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path copy = dir.path / "copy";
        copyData(copy);
        for (const std::string& r : c.remove) fs::remove_all(copy / r);
        if (!c.breakFile.empty()) std::ofstream(copy / c.breakFile) << "<TextureAtlas><SubTexture name=";
        std::vector<std::string> args = {"--headless", "--scene", "GameScene", "--bot", "--frames", "120"};
        Outcome r;
        if (c.viaEnvironment) {
            r = run(args, dir, "SUITSTORM_ASSETS='" + copy.string() + "'");
        } else {
            args.insert(args.begin(), {"--assets", copy.string()});
            r = run(args, dir);
        }
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.what << "\n" << r.err;
    }
    TempDir dir;
    Outcome r = run({"--headless", "--assets", (dir.path / "nowhere").string()}, dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("nowhere"), std::string::npos) << r.err;
}

// A normal start: the launch scene's logo fades in (0.75 s) and a moment later (1 s) the
// configuration starts to load, and after it the sign-in and the first ad request; then the home
// scene. A run started straight in a scene reads the configuration before that scene.
TEST(ProgramTest, TheLaunchSceneLoadsTheConfigurationOnceItsLogoIsUp) {
    const std::string config = "GameUtil: configuration loaded", signIn = "#DefaultSDKImpl::SilentAuthenticate",
                      adRequest = "#DefaultSDKImpl::LoadAds", launch = "scene: loaded \"LaunchScene\"",
                      home = "scene: loaded \"HomeScene\"";
    {
        TempDir dir;
        Outcome r = run({"--headless", "--frames", "55", "--verbose"}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find(launch), std::string::npos) << r.err;
        for (const std::string& early : {config, signIn, adRequest})
            EXPECT_EQ(r.err.find(early), std::string::npos) << early << " while the logo fades in:\n" << r.err;
    }
    {
        TempDir dir;
        Outcome r = run({"--headless", "--frames", "240", "--verbose"}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<size_t> at;
        for (const std::string& line : {launch, config, signIn, adRequest, home}) at.push_back(r.err.find(line));
        for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i << "\n" << r.err;
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << r.err;
    }
    {
        TempDir dir;
        Outcome r = run({"--headless", "--frames", "5", "--verbose", "--scene", "GameScene", "--bot"}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        size_t loaded = r.err.find(config), match = r.err.find("scene: loaded \"GameScene\"");
        ASSERT_NE(loaded, std::string::npos) << r.err;
        EXPECT_LT(loaded, match) << r.err;
    }
}

TEST(ProgramTest, AConfigurationItCannotReadFallsBackAndStillPlays) {
    TempDir dir;
    fs::path copy = dir.path / "copy";
    copyData(copy);
    std::ofstream(copy / "GameConfig.json") << "{ \"testMode\": tru";
    fs::remove(copy / "aiNames.txt");
    Outcome r = run({"--assets", copy.string(), "--headless", "--scene", "GameScene", "--seed", "3", "--bot", "--report", "json"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("GameConfig.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("aiNames.txt"), std::string::npos) << r.err;
    auto j = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
    const std::set<std::string> builtIn = {"John", "Nick", "Geroge", "Robert", "David", "Steven",
                                           "Richard", "Kevin", "Kerry", "Michelle", "Scott"};
    for (auto& row : j["ranking"]) {
        if (row["ai"].get<bool>()) {
            EXPECT_TRUE(builtIn.count(row["name"].get<std::string>())) << row["name"];
        }
    }
}

// The soldiers' force step is worked out on several threads and applied in a fixed order: the
// same match, fights and all, for every number of threads.
TEST(ProgramTest, TheSameMatchWhateverTheNumberOfThreads) {
    for (const std::vector<std::string>& match :
         {std::vector<std::string>{"--seed", "4", "--bot"}, {"--seed", "9", "--bot", "--difficulty", "hard"}}) {
        std::string first;
        for (const char* threads : {"1", "2", "4", "8"}) {
            TempDir dir;
            std::vector<std::string> args = {"--headless", "--scene", "GameScene", "--report", "json", "--threads", threads};
            args.insert(args.end(), match.begin(), match.end());
            Outcome r = run(args, dir);
            ASSERT_EQ(r.code, 0) << r.err;
            ASSERT_FALSE(r.out.empty());
            if (first.empty()) {
                first = r.out;
                // A match decided by fights, so the contact rule ran across the batches.
                EXPECT_NE(first.find("BeKilled"), std::string::npos) << first;
            }
            EXPECT_EQ(r.out, first) << match[1] << " with " << threads << " threads";
        }
    }
    TempDir dir;
    Outcome r = run({"--headless", "--frames", "1", "--threads", "0"}, dir);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--threads"), std::string::npos) << r.err;
}

// The empty scene goes through the same loop as a match: in a window (where there is a display)
// it gives the same closing frame line that measure-window.sh reads.
TEST(ProgramTest, TheEmptySceneRunsThroughTheSameFrameLoop) {
    TempDir dir;
    Outcome r = run({"--headless", "--scene", "Empty", "--frames", "5", "--screenshot", (dir.path / "empty.png").string()}, dir);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "empty.png")) << r.err;
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the window run";
    r = run({"--scene", "Empty", "--frames", "30"}, dir, "SDL_VIDEO_X11_FORCE_EGL=1 LIBGL_ALWAYS_SOFTWARE=1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("App: 30 frames"), std::string::npos) << r.err;
}

}  // namespace
