// The replays folder keeps the last 20 matches and the 5 best, and nothing else of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayShelf.h"

namespace fs = std::filesystem;
using namespace replay;

namespace {

struct Dir {
    fs::path path;
    Dir() {
        char tmpl[] = "/tmp/suitstorm-shelf-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Dir() { fs::remove_all(path); }
};

// A match of the player's: place 1 and alive is a win.
std::string Report(int place, int soldiers) {
    std::string rows;
    for (int i = 1; i <= 4; ++i) {
        bool me = i == place;
        rows += std::string(i > 1 ? "," : "") + "{\"name\":\"" + (me ? "Me" : "Bot") + "\",\"ai\":" + (me ? "false" : "true") +
                ",\"soldiers\":" + std::to_string(me ? soldiers : 1) + ",\"dead\":" + (me && place > 1 ? "true" : "false") + "}";
    }
    return "{\"ending\":\"None\",\"kills\":1,\"ranking\":[" + rows + "]}";
}

std::string Bytes(int64_t at, int place, int soldiers) {
    Replay r;
    r.header.recordedAt = at;
    r.report = Report(place, soldiers);
    return Encode(r);
}

TEST(ReplayShelfTest, KeepsTheLastTwentyAndTheFiveBest) {
    Dir dir;
    std::string error;
    // 40 matches, one a minute: the old ones include six wins with growing crowds, all else lost.
    std::set<int64_t> wins{1, 3, 5, 7, 9, 11};
    for (int64_t m = 0; m < 40; ++m) {
        bool won = wins.count(m) > 0;
        ASSERT_FALSE(Shelve(dir.path.string(), 1767139200 + 60 * m, Bytes(1767139200 + 60 * m, won ? 1 : 3, won ? 10 + static_cast<int>(m) : 5), error).empty()) << error;
    }
    std::vector<ShelfEntry> kept = ListShelf(dir.path.string());
    std::set<int64_t> minutes;
    for (const ShelfEntry& e : kept) minutes.insert((e.recordedAt - 1767139200) / 60);
    std::set<int64_t> want{3, 5, 7, 9, 11};  // the five best wins (the smallest, minute 1, goes)
    for (int64_t m = 20; m < 40; ++m) want.insert(m);
    EXPECT_EQ(minutes, want);
    EXPECT_EQ(kept.front().recordedAt, 1767139200 + 60 * 39) << "newest first";
    // A replay the folder cannot read is left where it is, not counted, not removed.
    std::string stranger = (dir.path / "stranger.replay").string();
    ASSERT_TRUE(WriteWhole(stranger, "not a replay", error));
    EXPECT_EQ(PruneShelf(dir.path.string()), 0);
    EXPECT_TRUE(fs::exists(stranger));
}

TEST(ReplayShelfTest, AFailedWriteLeavesNoTornFileAndSaysWhy) {
    Dir dir;
    std::string error;
    std::string target = (dir.path / "one.replay").string();
    ASSERT_TRUE(WriteWhole(target, "old", error));
    // Writing where a folder stands: fails whole, the old file untouched, no temporary left.
    fs::create_directories(dir.path / "blocked.replay");
    EXPECT_FALSE(WriteWhole((dir.path / "blocked.replay").string(), "new", error));
    EXPECT_FALSE(error.empty());
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

}  // namespace
