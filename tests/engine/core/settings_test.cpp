// The settings store: exact texts, defaults, garbage files and saves cut short by a kill.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Owns a fresh folder for one scope and deletes it with everything inside. Copying it would let
// the first copy destroyed remove the folder under the other.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp() overwrites the X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/suitstorm-settings-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

void writeRaw(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a store opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SettingsTest, ValuesSurviveASaveExactly) {
    TempDir dir;
    // Each text could upset a line-based format: empty, padded, quoted, multi-line, multi-byte,
    // holding a NUL (hence the explicit length of 10), or resembling the file's own end line.
    const std::string texts[] = {"", " spaced  out ", "quote \" and 'single'", "line\nbreak\r\n", "名前 éàü 🃏",
                                 std::string("nul\0inside", 10), "end 3 12345\n"};
    {
        SettingsStore s(dir.file("settings.txt"));
        int i = 0;
        for (auto& t : texts) s.setString("k" + std::to_string(i++), t);
        s.setString("key with spaces\nand lines", "v");
        s.setInt("Medal", -42);
        ASSERT_TRUE(s.save());
    }
    // A second store on the same path has nothing but the file to go by, so the values below were
    // really written and read back.
    SettingsStore s(dir.file("settings.txt"));
    int i = 0;
    for (auto& t : texts) EXPECT_EQ(s.getString("k" + std::to_string(i++)), t);
    EXPECT_EQ(s.getString("key with spaces\nand lines"), "v");
    EXPECT_EQ(s.getInt("Medal"), -42);
    EXPECT_EQ(s.getInt("missing", 1), 1);
    EXPECT_EQ(s.getString("missing", "Player"), "Player");
    EXPECT_EQ(s.getInt("k1", 9), 9) << "a text read as an integer gives the default";
}

TEST(SettingsTest, GarbageFilesAreSetAsideAndDefaultsUsed) {
    std::string good;
    {
        std::map<std::string, std::variant<int, std::string>, std::less<>> v{{"music", 0}, {"userName", std::string("Ann")}};
        good = SettingsStore::serialize(v);
    }
    // Each case breaks a different check. Changing "Ann" to "Bnn" keeps every length right, so
    // only the checksum can reveal it, while the 999999 length must be refused instead of read
    // past the end.
    const std::string cases[] = {
        "",                                   // empty
        std::string("\x89PNG\r\n\x1a\n\0\0", 10),  // binary
        good.substr(0, good.size() / 2),      // truncated
        good.substr(0, good.size() - 3),      // end line cut
        "suitstorm-settings 1\ni 5 music x\nend 1 0\n",  // hand-edited
        [&] { std::string g = good; g[g.find("Ann")] = 'B'; return g; }(),  // checksum no longer matches
        "suitstorm-settings 1\ns 999999 k 1 v\nend 1 0\n",  // length past the end
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A new folder for each case, so the ".bad" name is free every time.
        TempDir dir;
        std::string path = dir.file("settings.txt");
        writeRaw(path, cases[i]);
        LogCapture logs;
        SettingsStore s(path);
        // The good text holds music = 0, so getting the default of 1 shows that nothing was taken
        // from the damaged file.
        EXPECT_EQ(s.getInt("music", 1), 1) << "case " << i;
        EXPECT_TRUE(logs.contains("set aside")) << "case " << i;
        EXPECT_TRUE(fs::exists(path + ".bad")) << "case " << i;
        // 0 differs from the default used when reading back, so the last check can pass only if
        // the new save worked.
        s.setInt("music", 0);
        EXPECT_TRUE(s.save());
        EXPECT_EQ(SettingsStore(path).getInt("music", 1), 0) << "case " << i;
    }
    TempDir dir;
    // The undamaged text must load, or the cases above could be failing for some unrelated reason.
    writeRaw(dir.file("ok.txt"), good);
    EXPECT_EQ(SettingsStore(dir.file("ok.txt")).getString("userName"), "Ann");
}

TEST(SettingsTest, KillingTheWriterMidSaveLeavesOldOrNewValues) {
    TempDir dir;
    std::string path = dir.file("settings.txt");
    // Two complete states, each internally consistent; a torn write would mix or lose them.
    auto fill = [](SettingsStore& s, int generation) {
        // The letter follows from the generation, for example 27 % 26 = 1 gives 'b'. Twenty such
        // texts make about 400,000 bytes, which gives the kill a good chance to land during a
        // write.
        std::string big(20000, static_cast<char>('a' + generation % 26));
        for (int k = 0; k < 20; ++k) {
            s.setInt("gen" + std::to_string(k), generation);
            s.setString("blob" + std::to_string(k), big);
        }
    };
    {
        SettingsStore s(path);
        fill(s, 0);
        ASSERT_TRUE(s.save());
    }
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on timing.
    std::mt19937 rng(1234);
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore s(path);
            // Never leaves the loop. The child ends only by the signal and so cannot return into
            // the test runner.
            for (int g = 1;; ++g) {
                fill(s, g);
                s.save();
            }
        }
        // Waits 1 to 30 ms, so kills fall at different points of the child's work, even before its
        // first save.
        usleep(std::uniform_int_distribution<int>(1000, 30000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing is writing when the store below opens
        // the file.
        waitpid(child, &status, 0);
        LogCapture logs;
        SettingsStore s(path);
        EXPECT_FALSE(logs.contains("set aside")) << "round " << round;
        // Any generation from 0 up is acceptable, since the child may have finished many saves or
        // none. -1 means that the value was lost.
        int g = s.getInt("gen0", -1);
        ASSERT_GE(g, 0) << "round " << round << ": the values are gone";
        // All forty entries must belong to the generation just read; a single one from another
        // would mean that two saves were mixed.
        for (int k = 0; k < 20; ++k) {
            EXPECT_EQ(s.getInt("gen" + std::to_string(k), -1), g);
            EXPECT_EQ(s.getString("blob" + std::to_string(k)), std::string(20000, static_cast<char>('a' + g % 26)));
        }
    }
}

TEST(SettingsTest, UnwritableFolderReportsFailure) {
    LogCapture logs;
    // No folder can be created under /proc, so save() fails even for root.
    SettingsStore s("/proc/definitely/not/here/settings.txt");
    s.setInt("a", 1);
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(logs.contains("settings"));
    EXPECT_EQ(s.getInt("a"), 1) << "the values stay in memory";
}

TEST(SettingsTest, EveryBadFileIsKeptAndALeftoverTemporaryRemoved) {
    TempDir dir;
    std::string path = dir.file("settings.txt");
    for (const char* junk : {"first junk", "second junk", "third junk"}) {
        writeRaw(path, junk);
        // A new capture for each round, so the count covers just this one file.
        LogCapture logs;
        // Opening the store moves the junk away, which leaves the path free for the next round.
        SettingsStore s(path);
        EXPECT_EQ(logs.count("set aside as"), 1) << junk;
    }
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        // Stream buffer iterators copy every byte, whitespace included.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(path + ".bad"), "first junk");
    // Later bad files get a number, starting at 2, so an earlier one is not overwritten.
    EXPECT_EQ(read(path + ".bad.2"), "second junk");
    EXPECT_EQ(read(path + ".bad.3"), "third junk");

    SettingsStore good(path);
    good.setInt("music", 0);
    ASSERT_TRUE(good.save());
    // Imitates a save that stopped before its temporary file replaced the real one. Opening must
    // read the real file and delete this one.
    writeRaw(path + ".tmp", "half a save");
    SettingsStore again(path);
    EXPECT_EQ(again.getInt("music", 1), 0);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(SettingsTest, ABadFileThatCannotBeMovedIsReportedAsLeftInPlace) {
    // Nothing under /proc can be renamed, even by root: the honest line says the file stayed.
    LogCapture logs;
    SettingsStore s("/proc/version");
    EXPECT_TRUE(logs.contains("could not be set aside"));
    // The failure message contains "set aside" as well, so the success wording is matched with its
    // leading semicolon.
    EXPECT_FALSE(logs.contains("; set aside as"));
    EXPECT_TRUE(fs::exists("/proc/version"));
}

}  // namespace
