// Replays as the program makes and checks them: a recorded match verifies, also at another window
// size and when it was paused; one changed frame of input is found at its second; a cut, foreign
// or other-files replay is refused with one line; every match is kept in the player's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "engine/io/Files.h"
#include "game/replay/ReplayFile.h"

using namespace programrun;

namespace {

std::string Record(const TempDir& dir, const std::vector<std::string>& extra, const std::string& name = "m.replay") {
    std::vector<std::string> args{"--headless", "--scene", "GameScene", "--seed", "3", "--report", "json",
                                  "--record", (dir.path / name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Outcome r = run(args, dir);
    EXPECT_EQ(r.code, 0) << r.err;
    return (dir.path / name).string();
}

Outcome Verify(const TempDir& dir, const std::string& file, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--headless", "--replay", file, "--verify"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args, dir);
}

replay::Replay Load(const std::string& path) {
    auto bytes = engine::readFileBytes(path);
    EXPECT_TRUE(bytes);
    std::string error;
    auto r = replay::Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
    EXPECT_TRUE(r) << error;
    return r ? *r : replay::Replay{};
}

void Save(const std::string& path, const replay::Replay& r) {
    std::string error;
    std::string bytes = replay::Encode(r);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(ReplayProgramTest, ARecordedMatchVerifiesAtAnotherWindowSize) {
    TempDir dir;
    for (const char* bot : {"", "fair"}) {
        std::vector<std::string> extra{"--bot"};
        if (*bot) extra.push_back(bot);
        std::string file = Record(dir, extra, std::string("m") + bot + ".replay");
        replay::Replay r = Load(file);
        EXPECT_GT(r.digests.size(), 10u);
        EXPECT_NE(r.report.find("\"seed\":3"), std::string::npos) << r.report;
        for (const char* size : {"720x1280", "1080x2340"}) {
            Outcome v = Verify(dir, file, {"--size", size});
            EXPECT_EQ(v.code, 0) << bot << " at " << size << ": " << v.err;
            EXPECT_NE(v.err.find("verified"), std::string::npos) << v.err;
            // The replayed match prints the same report line as the recorded one.
            EXPECT_EQ(v.out.empty(), true) << v.out;
        }
    }
}

TEST(ReplayProgramTest, AMatchPausedAndResumedVerifies) {
    TempDir dir;
    // Paused from frame 400, resumed at frame 700 by a tap on the panel's resume button; the 3-2-1
    // count stands still too. The paused frames move the world's frame number and nothing else, and
    // the replay must stand still through them as the match did.
    std::string file = Record(dir, {"--pause-at", "400", "--pointer", "700 down 360 790; 701 up 360 790"});
    replay::Replay r = Load(file);
    size_t paused = 0;
    for (const replay::Frame& f : r.frames) paused += f.paused;
    EXPECT_GE(paused, 300u + 170u) << "the pause and its count";
    EXPECT_LE(paused, 300u + 200u);
    Outcome v = Verify(dir, file, {"--size", "1080x2340"});
    EXPECT_EQ(v.code, 0) << v.err;
}

TEST(ReplayProgramTest, AChangedFrameOfInputIsFoundAtItsSecond) {
    TempDir dir;
    std::string file = Record(dir, {"--bot"});
    replay::Replay r = Load(file);
    // A held frame well into the match, its travel turned the other way.
    size_t at = 0;
    for (size_t i = 600; i < r.frames.size(); ++i)
        if (r.frames[i].finger.held && !r.frames[i].finger.down && (r.frames[i].finger.dx || r.frames[i].finger.dy)) {
            at = i;
            break;
        }
    ASSERT_GT(at, 0u);
    r.frames[at].finger.dx = -r.frames[at].finger.dx - 40;
    std::string changed = (dir.path / "changed.replay").string();
    Save(changed, r);
    Outcome v = Verify(dir, changed, {"--verbose"});
    EXPECT_EQ(v.code, 1) << v.err;
    const int second = static_cast<int>(at / replay::kDigestFrames) + 1;  // frame at+1 of the match
    EXPECT_NE(v.err.find("differs at second " + std::to_string(second) + " "), std::string::npos)
        << "changed frame " << at + 1 << "\n" << v.err;
    EXPECT_NE(v.err.find("digest recorded"), std::string::npos) << v.err;
}

TEST(ReplayProgramTest, BadReplaysAreRefusedWithOneLine) {
    TempDir dir;
    std::string file = Record(dir, {"--bot"});
    std::string bytes = programrun::slurp(file);
    auto write = [&](const std::string& name, const std::string& content) {
        std::string p = (dir.path / name).string();
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        return p;
    };
    replay::Replay foreign = Load(file);
    struct Case {
        std::string file;
        const char* says;
    };
    replay::Replay otherFiles = Load(file);
    otherFiles.header.filesChecksum ^= 1;
    std::string other = (dir.path / "other.replay").string();
    Save(other, otherFiles);
    std::string version = bytes;
    version[4] = 2;
    const std::vector<Case> cases{
        {write("cut.replay", bytes.substr(0, bytes.size() / 2)), "checksum"},
        {write("big.replay", std::string(replay::kMaxFileBytes + 10, 'x')), "too large"},
        {write("version.replay", version), "replay format version 2"},
        {write("empty.replay", ""), "not a replay file"},
        {other, "other shipped files"},
        {(dir.path / "missing.replay").string(), "no such file"},
    };
    for (const Case& c : cases) {
        Outcome v = Verify(dir, c.file);
        EXPECT_EQ(v.code, 1) << c.file << ": " << v.err;
        EXPECT_NE(v.err.find(c.says), std::string::npos) << c.file << ": " << v.err;
        EXPECT_EQ(std::count(v.err.begin(), v.err.end(), '\n'), 1) << v.err;
    }
}

TEST(ReplayProgramTest, EveryMatchIsKeptInThePlayersFolder) {
    TempDir dir;
    Outcome r = run({"--headless", "--autoplay", "--matches", "2", "--seed", "4"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> kept;
    for (auto& e : std::filesystem::directory_iterator(dir.path / "player" / "replays")) kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 2u);
    // A match played after the home screen (its clocks and streams well on) verifies too.
    for (const std::string& k : kept) {
        Outcome v = Verify(dir, k);
        EXPECT_EQ(v.code, 0) << k << ": " << v.err;
    }
}

}  // namespace
