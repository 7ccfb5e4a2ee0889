// Working out the shipped, writable and cache folders from the environment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks how the shipped, writable and cache folders are chosen. Most tests fill a
// Paths::Environment by hand, so the answers don't depend on the machine; the last one uses the
// real surroundings of the test program. The fixture supplies a root folder per process, and mk()
// creates folders below it to stand for an installation. Folders set by hand replace the derived
// ones, and are only created when an ensure call asks for it.
class PathsTest : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / ("paths-" + std::to_string(::getpid()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string mk(const std::string& sub) {
        fs::create_directories(root / sub);
        return (root / sub).string();
    }
};

}  // namespace

TEST_F(PathsTest, ShippedDataIsTheFirstExistingCandidate) {
    // These paths are only worked out here. Which of them exist is decided per case by the folders
    // passed to mk().
    std::string program = (root / "bin").string();
    std::string install = (root / "share/suitstorm/data").string();
    std::string source = (root / "src/data").string();
    struct Case {
        const char* label;
        std::vector<std::string> existing;
        std::string expected;
    } cases[] = {
        {"next to the program wins", {"bin/data", "share/suitstorm/data", "src/data"}, program + "/data"},
        {"then the install prefix", {"share/suitstorm/data", "src/data"}, install},
        {"then the source tree", {"src/data"}, source},
        {"none: next to the program", {}, program + "/data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the folders of the case before, which would otherwise still be found and win over
        // later candidates.
        fs::remove_all(root);
        for (auto& e : c.existing) mk(e);
        Paths::Environment env;
        // The trailing slash is deliberate: the expected result is program + "/data" with a single
        // slash.
        env.programDir = program + "/";
        env.installDataDir = install;
        env.sourceDataDir = source;
        LogCapture log;
        EXPECT_EQ(Paths::findShippedDataDir(env), c.expected);
        // The message is expected only when no candidate exists. The capture is created anew for
        // each case, so an earlier message can't satisfy this.
        EXPECT_EQ(log.contains("no shipped data folder"), c.existing.empty());
    }
}

// A relative XDG value counts as unset, so "rel" falls back to the home folder, and an empty home
// falls back to /tmp. "/x/data/" also shows that a trailing slash is not doubled.
TEST(PathsResolution, WritableAndCacheFollowXdgThenHome) {
    struct Case {
        const char* label;
        const char* home;
        const char* xdgData;
        const char* xdgCache;
        const char* data;
        const char* cache;
    } cases[] = {
        {"xdg set", "/home/p", "/x/data/", "/x/cache", "/x/data/suitstorm", "/x/cache/suitstorm"},
        {"xdg unset", "/home/p", "", "", "/home/p/.local/share/suitstorm", "/home/p/.cache/suitstorm"},
        {"xdg relative is ignored", "/home/p", "rel", "rel", "/home/p/.local/share/suitstorm", "/home/p/.cache/suitstorm"},
        {"no home", "", "", "", "/tmp/.local/share/suitstorm", "/tmp/.cache/suitstorm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Paths::Environment env;
        env.home = c.home;
        env.xdgDataHome = c.xdgData;
        env.xdgCacheHome = c.xdgCache;
        EXPECT_EQ(Paths::defaultWritableDataDir(env), c.data);
        EXPECT_EQ(Paths::defaultCacheDir(env), c.cache);
        // An object built from the same environment must agree with the static functions.
        Paths paths(env);
        EXPECT_EQ(paths.writableDataDir(), c.data);
        EXPECT_EQ(paths.cacheDir(), c.cache);
    }
}

TEST_F(PathsTest, SetFoldersWinAndAreMadeOnRequest) {
    Paths paths(Paths::Environment{});
    paths.setWritableDataDir((root / "save/").string());
    EXPECT_EQ(paths.writableDataDir(), (root / "save").string());
    // Setting a folder only records it; nothing appears on disk before the ensure call.
    EXPECT_FALSE(directoryExists(paths.writableDataDir()));
    EXPECT_TRUE(paths.ensureWritableDataDir());
    EXPECT_TRUE(directoryExists(paths.writableDataDir()));
    paths.setCacheDir((root / "cache").string());
    EXPECT_TRUE(paths.ensureCacheDir());
    // A relative --data-dir is taken from the working folder: addresses need absolute paths.
    paths.setWritableDataDir("rel/dir");
    EXPECT_EQ(paths.writableDataDir(), (fs::current_path() / "rel/dir").string());
    // A folder that cannot be made is reported, not thrown.
    std::string file = (root / "plainfile").string();
    { std::ofstream(file) << "x"; }
    // A plain file stands where the parent folder should be, so creation fails whatever rights the
    // user running the test has.
    paths.setCacheDir(file + "/sub");
    LogCapture log;
    EXPECT_FALSE(paths.ensureCacheDir());
    EXPECT_TRUE(log.contains("cannot create the cache folder"));
}

TEST(PathsResolution, TheTestProgramFindsTheSourceTreeData) {
    // Nothing is installed and no data sits beside the test program, so the compiled-in source
    // folder is the answer.
    Paths paths;
    // Both sides are canonicalised, so symbolic links or ".." segments in the compiled-in path
    // don't cause a false mismatch.
    EXPECT_EQ(fs::weakly_canonical(paths.shippedDataDir()), fs::weakly_canonical(SUITSTORM_SOURCE_DATA_DIR));
    EXPECT_FALSE(Paths::programDir().empty());
}
