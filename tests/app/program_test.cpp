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

#include <sys/mount.h>

#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Settings.h"
#include "engine/io/Files.h"
#include "tests/app/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using namespace programrun;

// Tests that damage data work on a copy, so the source tree's own folder stays as it was.
void copyData(const fs::path& to) { fs::copy(SUITSTORM_SOURCE_DATA_DIR, to, fs::copy_options::recursive); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The lines that tell of a problem: warnings, errors and the program's own refusals.
std::vector<std::string> problemLines(const std::string& err) {
    std::vector<std::string> out;
    for (const std::string& l : linesOf(err))
        if (l.rfind("[warning]", 0) == 0 || l.rfind("[error]", 0) == 0 || l.rfind("suitstorm:", 0) == 0) out.push_back(l);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

uint32_t u32At(const std::string& b, size_t p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[p])) | static_cast<uint32_t>(static_cast<uint8_t>(b[p + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[p + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[p + 3])) << 24;
}

// Stored settings for the player-data folder, written by the store itself.
void storeSettings(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& texts) {
    fs::create_directories(dir.path / "player");
    engine::SettingsStore store((dir.path / "player" / "settings.txt").string());
    for (const auto& [key, value] : texts) store.setString(key, value);
    ASSERT_TRUE(store.save());
}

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
    // Splits the text at newlines, with or without one at the end. For "Ann\nBo", b=0 and e=3 give
    // "Ann"; then b=4 finds no newline, e becomes 6 and gives "Bo"; b=7 ends the loop.
    for (size_t b = 0, e; b < text->size(); b = e + 1) {
        e = text->find('\n', b);
        if (e == std::string::npos) e = text->size();
        // A blank line has e equal to b and is left out, so an empty computer name would not count
        // as shipped.
        if (e > b) shipped.insert(text->substr(b, e - b));
    }
    for (const char* seed : {"1", "2", "3"}) {
        TempDir dir;
        Outcome r = run({"--headless", "--scene", "GameScene", "--seed", seed, "--bot", "--report", "json"}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        // Just the first line is parsed. Without a newline, find returns npos and substr takes the
        // whole text.
        auto j = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
        std::set<std::string> names;
        for (auto& row : j["ranking"])
            if (row["ai"].get<bool>()) {
                std::string name = row["name"];
                EXPECT_TRUE(shipped.count(name)) << name << " is not in data/aiNames.txt";
                names.insert(name);
            }
        // The set drops repeats, so two heroes sharing a name would leave fewer than three.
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
        // 600 frames of 1/60 s make the ten seconds, and both rounds pass the same arguments
        // except for the output file.
        Outcome r = run({"--headless", "--scene", "GameScene", "--seed", "5", "--bot", "--frames", "600", "--audio-out", wav}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        auto bytes = engine::readFileBytes(wav);
        ASSERT_TRUE(bytes) << wav;
        files.push_back(std::string(bytes->begin(), bytes->end()));
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole sound files.
    EXPECT_TRUE(files[0] == files[1]) << "two runs of one seed give the same file";

    std::string error;
    auto clip = engine::AudioClip::decode(reinterpret_cast<const uint8_t*>(files[0].data()), files[0].size(), "m", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frequency(), 48000);
    // 48000 / 60 = 800 sample frames per frame, so 600 frames give 480000. A mix paced by the real
    // clock could not be relied on to hit this exactly.
    EXPECT_EQ(clip->samples(), 600u * 800u) << "exactly 800 sample frames per 1/60 s frame";

    // Loudness (RMS) of a stretch of the mix, in seconds from the start.
    auto rms = [&](double from, double to) {
        const auto& d = clip->data();
        size_t ch = static_cast<size_t>(clip->channels());
        // Samples of the channels are interleaved, so a time becomes an index by way of the
        // channel count: 5.0 s in a two-channel mix starts at 5 * 48000 * 2 = 480000.
        size_t a = static_cast<size_t>(from * 48000) * ch, b = static_cast<size_t>(to * 48000) * ch;
        double sum = 0;
        for (size_t i = a; i < b && i < d.size(); ++i) sum += double(d[i]) * d[i];
        // The divisor is the length asked for, so a stretch running past the end counts the absent
        // part as silence. The max keeps an empty stretch from dividing by zero.
        return std::sqrt(sum / double(std::max<size_t>(1, b - a)));
    };
    // This stretch ends at 0.7 s, before the battle sound, so it measures the music alone and can
    // serve as the baseline for the next check.
    EXPECT_GT(rms(0.1, 0.7), 100.0) << "the match music plays from setup";
    // The intro's battle sound starts 0.75 s in, on top of the music.
    EXPECT_GT(rms(0.8, 1.4), rms(0.1, 0.7)) << "the intro's battle sound is heard over the music";
    EXPECT_GT(rms(5.0, 9.5), 100.0) << "the match is still heard later on";
}

// Whole seeded matches rendered: however the fights stack up, no sample reaches full scale.
TEST(ProgramTest, NoSeededMatchClipsItsMix) {
    TempDir dir;
    // Four matches at a time, each with a player folder of its own.
    std::string cmd = "seq 1 20 | xargs -P 4 -I{} '" + kProgram.string() + "' --headless --scene GameScene --bot --seed {} --data-dir '" +
                      (dir.path / "player{}").string() + "' --audio-out '" + (dir.path / "m{}.wav").string() +
                      "' >/dev/null 2>'" + (dir.path / "err.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir.path / "err.txt");
    for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        fs::path wav = dir.path / ("m" + std::to_string(seed) + ".wav");
        auto bytes = engine::readFileBytes(wav.string());
        ASSERT_TRUE(bytes) << wav;
        std::string error;
        auto clip = engine::AudioClip::decode(*bytes, wav.string(), &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GT(clip->samples(), 20u * 48000u) << "a whole match";
        int clipped = 0, loudest = 0;
        for (int16_t v : clip->data()) {
            loudest = std::max(loudest, std::abs(int{v}));
            clipped += v >= 32767 || v <= -32767;
        }
        EXPECT_EQ(clipped, 0);
        EXPECT_LE(loudest, 29196) << "a decibel under full scale";
        EXPECT_GT(loudest, 8000) << "and heard";
        fs::remove(wav);
    }
}

TEST(ProgramTest, ADataFolderItCannotPlayWithIsRefusedByName) {
    struct Case {
        const char* what;
        std::vector<std::string> remove;  // relative to the copy
        std::string breakFile;            // written with junk
        std::string named;                // the line must name this
        bool viaEnvironment = false;
        std::string junk = "<TextureAtlas><SubTexture name=";
        bool atHome = false;  // started from the launch scene rather than in a match
    };
    const Case cases[] = {
        {"soldier sheet deleted", {"Game/soldiers.xml"}, "", "Game/soldiers.xml"},
        {"map deleted, through the environment", {"Game/map.png"}, "", "Game/map.png", true},
        {"emptied folder", {"Game", "UI", "Audio", "GameConfig.json", "aiNames.txt"}, "", "Game/game.xml"},
        {"the player's hero sheet not XML", {}, "Game/hero1.xml", "Game/hero1.xml"},
        // The screens' sheet is needed as the match's are: without it the home screen is white boxes.
        {"screens picture empty, at home", {}, "UI/screens.png", "UI/screens.png", false, "", true},
        {"result popup's picture not a picture, in a match", {}, "UI/match.png", "UI/match.png", false, "junk"},
        {"screens sheet deleted", {"UI/screens.xml"}, "", "UI/screens.xml"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path copy = dir.path / "copy";
        copyData(copy);
        for (const std::string& r : c.remove) fs::remove_all(copy / r);
        if (!c.breakFile.empty()) std::ofstream(copy / c.breakFile) << c.junk;
        std::vector<std::string> args = {"--headless", "--scene", "GameScene", "--bot", "--frames", "120"};
        if (c.atHome) args = {"--headless", "--frames", "600"};
        Outcome r;
        if (c.viaEnvironment) {
            r = run(args, dir, "SUITSTORM_ASSETS='" + copy.string() + "'");
        } else {
            args.insert(args.begin(), {"--assets", copy.string()});
            r = run(args, dir);
        }
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("suitstorm: cannot play without " + c.named), std::string::npos) << c.what << "\n" << r.err;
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
    // The value is cut off in the middle of a word, so the file exists but does not parse, while
    // aiNames.txt is gone altogether: two kinds of failure in one run.
    std::ofstream(copy / "GameConfig.json") << "{ \"testMode\": tru";
    fs::remove(copy / "aiNames.txt");
    Outcome r = run({"--assets", copy.string(), "--headless", "--scene", "GameScene", "--seed", "3", "--bot", "--report", "json"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // Falling back must not be silent: the run succeeds, yet both files are named on standard
    // error.
    EXPECT_NE(r.err.find("GameConfig.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("aiNames.txt"), std::string::npos) << r.err;
    auto j = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
    const std::set<std::string> builtIn = {"John", "Nick", "Geroge", "Robert", "David", "Steven",
                                           "Richard", "Kevin", "Kerry", "Michelle", "Scott"};
    for (auto& row : j["ranking"]) {
        if (row["ai"].get<bool>()) {
            // The shipped list was removed from the copy, so computer names have to come from this
            // built-in set.
            EXPECT_TRUE(builtIn.count(row["name"].get<std::string>())) << row["name"];
        }
    }
}

// The soldiers' force and per-frame steps and the grid's change scan are worked out on several
// threads and applied in a fixed order: the same match, fights and all, for every number of threads.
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

// A broken copy in the player's data folder is what was read: the lines name it there, not the
// shipped file, which is fine.
TEST(ProgramTest, ABrokenOverrideInThePlayersFolderIsNamedWhereItIs) {
    struct Case {
        std::string file;  // relative, written with junk into the player's folder
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"Game/map.png", {"--headless", "--scene", "GameScene", "--bot", "--frames", "120"}},
        {"Game/soldiers.xml", {"--headless", "--scene", "GameScene", "--bot", "--frames", "120"}},
        {"UI/screens.xml", {"--headless", "--frames", "600"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path copy = dir.path / "player" / c.file;
        fs::create_directories(copy.parent_path());
        std::ofstream(copy) << "not what it says";
        Outcome r = run(c.args, dir);
        EXPECT_EQ(r.code, 1) << c.file << "\n" << r.err;
        const std::vector<std::string> problems = problemLines(r.err);
        const std::string refusal = "suitstorm: cannot play without " + c.file + " (the copy in the player's data folder, " +
                                    copy.string() + ", is read instead of the shipped one";
        int refusals = 0, loaderLines = 0;
        for (const std::string& l : problems) {
            refusals += l.rfind(refusal, 0) == 0;
            loaderLines += l.find("Load error :") != std::string::npos && l.find("read from " + copy.string()) != std::string::npos;
        }
        EXPECT_EQ(refusals, 1) << c.file << "\n" << joined(problems);
        EXPECT_EQ(loaderLines, 1) << c.file << "\n" << joined(problems);
    }
}

// Output that was asked for and could not be written is a failed run, told in one line.
TEST(ProgramTest, LostOutputExitsNonZeroWithOneLine) {
    TempDir scratch;
    fs::create_directories(scratch.path / "folder.wav");
    // A small file system that fills up, where mounting is allowed (as root); a file size limit
    // has the same effect on the file everywhere.
    struct SmallDisk {
        fs::path path;
        bool mounted = false;
        explicit SmallDisk(fs::path p) : path(std::move(p)) {
            fs::create_directories(path);
            mounted = ::mount("none", path.c_str(), "tmpfs", 0, "size=64k") == 0;
        }
        ~SmallDisk() {
            if (mounted) ::umount(path.c_str());
        }
    } disk(scratch.path / "small");
    const fs::path& small = disk.path;
    const bool mounted = disk.mounted;
    struct Case {
        std::string what;
        std::vector<std::string> args;
        std::string env, out;
        std::string says;     // the one line
        std::string wav = {};  // a cut WAV to check, if any
        bool needsMount = false;
    };
    const std::vector<std::string> match = {"--headless", "--scene", "GameScene", "--seed", "4", "--bot"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = match;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const std::string missing = (scratch.path / "no" / "such" / "m.wav").string();
    const std::string folder = (scratch.path / "folder.wav").string();
    const std::string limited = (scratch.path / "limited.wav").string();
    const std::string full = (small / "m.wav").string();
    const Case cases[] = {
        {"report into a full device", with({"--report", "json"}), "", "/dev/full",
         "suitstorm: the match report could not be written to standard output (No space left on device)"},
        {"mix into a missing folder", with({"--audio-out", missing}), "", "",
         "[error] audio: cannot write the mix to \"" + missing + "\": No such file or directory"},
        {"mix into a folder", with({"--audio-out", folder}), "", "",
         "[error] audio: cannot write the mix to \"" + folder + "\": Is a directory"},
        {"mix into a full device", with({"--audio-out", "/dev/full"}), "", "",
         "[error] audio: cannot write the mix to \"/dev/full\": No space left on device"},
        {"mix past a file size limit", with({"--audio-out", limited}), "trap '' XFSZ; ulimit -f 100;", "",
         "[error] audio: writing the mix to \"" + limited + "\" failed (File too large); the file holds its first", limited},
        {"mix onto a full disk", with({"--audio-out", full}), "", "",
         "[error] audio: writing the mix to \"" + full + "\" failed (No space left on device); the file holds its first", full,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsMount && !mounted) continue;  // the file size limit stands for it
        TempDir dir;
        Outcome r = run(c.args, dir, c.env, c.out);
        EXPECT_EQ(r.code, 1) << r.err;
        const std::vector<std::string> problems = problemLines(r.err);
        ASSERT_EQ(problems.size(), 1u) << joined(problems);
        EXPECT_EQ(problems[0].rfind(c.says, 0), 0u) << problems[0];
        if (c.wav.empty()) continue;
        const std::string b = slurp(c.wav);
        ASSERT_GT(b.size(), 44u + 48000u * 4 / 10) << "the run got some way before the file filled up";
        EXPECT_EQ(u32At(b, 4), b.size() - 8) << "RIFF size";
        EXPECT_EQ(u32At(b, 40), b.size() - 44) << "data size: the header claims what the file holds";
        std::string error;
        EXPECT_TRUE(engine::AudioClip::decode(reinterpret_cast<const uint8_t*>(b.data()), b.size(), "cut", &error)) << error;
    }
}

// A run that does not reach what it was asked for fails; a folder option given nothing, or given
// the next option, is refused before anything is written.
TEST(ProgramTest, RunsThatFallShortAndFolderOptionsThatSayNothingFail) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {{"--headless", "--matches", "2", "--frames", "300"}, 1, "suitstorm: stopped after 0 of 2 matches"},
        {{"--headless", "--data-dir", "", "--frames", "10"}, 2, "suitstorm: --data-dir needs a folder, not an empty text"},
        {{"--data-dir", "--headless", "--frames", "10"}, 2, "suitstorm: --data-dir needs a folder, not the option \"--headless\""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Outcome r = run(c.args, dir);
        EXPECT_EQ(r.code, c.code) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// A stored soldier skin this build does not have: the first skin, one warning naming the value
// (escaped, as everything from outside is on the terminal), and a crowd to play with.
TEST(ProgramTest, AnUnknownStoredSoldierSkinFallsBackToTheFirst) {
    struct Case {
        std::string stored, named;
    };
    const Case cases[] = {{"999", "999"}, {"5", "5"}, {"abc", "abc"}, {"\x1b[2J7", "\\x1b[2J7"}};
    for (const Case& c : cases) {
        TempDir dir;
        storeSettings(dir, {{"SoldierSkinNo", c.stored}});
        Outcome r = run({"--headless", "--scene", "GameScene", "--seed", "2", "--bot", "--frames", "400", "--verbose"}, dir);
        EXPECT_EQ(r.code, 0) << r.err;
        const std::vector<std::string> problems = problemLines(r.err);
        EXPECT_EQ(problems, std::vector<std::string>{"[warning] GameSceneMgr: the stored soldier skin \"" + c.named +
                                                     "\" does not exist; the player plays soldier skin 1"})
            << joined(problems);
        EXPECT_EQ(r.err.find("match: Player left"), std::string::npos) << "the player has a crowd\n" << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no raw escape reaches the terminal";
    }
}

// Missing music and loops are told as missing pictures and effects are: one line each.
TEST(ProgramTest, EveryMissingSoundIsOneLine) {
    TempDir dir;
    const fs::path copy = dir.path / "copy";
    copyData(copy);
    for (const char* f : {"Audio/bg1.ogg", "Audio/home_bg.ogg", "Audio/walk.ogg"}) fs::remove(copy / f);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "300"}, {"[warning] Sound not found: Audio/home_bg"}},
        {{"--headless", "--scene", "GameScene", "--bot", "--frames", "300"},
         {"[warning] Sound not found: Audio/bg1", "[warning] Sound not found: Audio/walk"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--assets", copy.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = run(args, dir);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(problemLines(r.err), c.lines) << r.err;
    }
}

// A stored name longer than the field allows is cut on load, between characters; control
// characters in names reach the terminal escaped.
TEST(ProgramTest, AStoredNameIsCutAndEscaped) {
    TempDir dir;
    std::string name;
    for (int i = 0; i < 100000; ++i) name += "名";
    storeSettings(dir, {{"userName", "\x1b[31m" + name}});
    Outcome r = run({"--headless", "--scene", "GameScene", "--seed", "6", "--bot", "--report", "json", "--verbose"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
    std::string shown;
    for (auto& row : j["ranking"])
        if (!row["ai"].get<bool>()) shown = row["name"];
    std::string want = "\x1b[31m";
    for (int i = 0; i < 11; ++i) want += "名";
    EXPECT_EQ(shown, want) << "16 characters: the five of the escape sequence and eleven letters";
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no raw escape reaches the terminal";
}

}  // namespace
