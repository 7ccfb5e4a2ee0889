// Plain file reads, relative-address checks and file:// addresses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/Files.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks the file helpers against real files, and the two address functions against tables of
// strings. The fixture gives each test a folder named after the process id, so test programs
// running at once don't collide, and deletes it afterwards. Its write() makes any parent folders
// and returns the path to hand to the code under test. The address tests need no folder, so they
// don't use the fixture.
class FilesTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("files-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& content) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the content is complete before the path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
};

}  // namespace

TEST_F(FilesTest, ReadsWholeRegularFilesOnly) {
    // The length 4 is needed because the literal holds a NUL: without it the string would stop
    // after "a".
    std::string binary("a\0b\xff", 4);
    std::string path = write("x.bin", binary);
    EXPECT_TRUE(fileExists(path));
    auto bytes = readFileBytes(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);
    EXPECT_EQ(readFileText(write("empty.txt", "")), std::string());

    std::string fifo = (dir / "pipe").string();
    // Opening a pipe that has no writer blocks, so a reader that opened first and checked the file
    // type later would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* label;
        std::string path;
        const char* why;
    } cases[] = {
        {"missing", (dir / "nope").string(), "not found"},
        {"directory", dir.string(), "not a regular file"},
        {"pipe (would block)", fifo, "not a regular file"},
        {"empty path", "", "no path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(fileExists(c.path));
        std::string error;
        EXPECT_FALSE(readFileBytes(c.path, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    EXPECT_TRUE(directoryExists(dir.string()));
    EXPECT_TRUE(createDirectories((dir / "a/b/c").string()));
    EXPECT_TRUE(directoryExists((dir / "a/b/c").string()));
}

// Only a segment that is exactly ".." counts as climbing, so "..hidden/x" and "x.." pass, while
// "a/../b" is refused although it would resolve to "b".
TEST(RelativeAddress, OnlyAddressesInsideTheFolderPass) {
    struct Case {
        std::string address;
        bool safe;
    } cases[] = {
        {"UI/logo", true},        {"Audio/pickup.wav", true}, {"a/./b", true},      {"..hidden/x", true},
        {"x..", true},            {"", false},                {"/etc/passwd", false}, {"..", false},
        {"../x", false},          {"a/../b", false},          {"a/..", false},      {"UI\\logo", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string why;
        EXPECT_EQ(isSafeRelativePath(c.address, &why), c.safe) << why;
        // A reason must be given exactly when the address is refused.
        EXPECT_EQ(why.empty(), c.safe);
    }
}

TEST(FileUrl, AddressesMapToAbsolutePathsAndNeverClimb) {
    struct Case {
        const char* url;
        const char* path;  // nullptr: refused
    } cases[] = {
        {"file:///data/GameConfig.json", "/data/GameConfig.json"},
        {"file://localhost/data/a.txt", "/data/a.txt"},
        {"file:///my%20folder/%E5%90%8D.txt", "/my folder/\xE5\x90\x8D.txt"},
        {"file:///a/b.png?v=2#top", "/a/b.png"},
        {"file:///a/../etc/passwd", nullptr},
        {"file:///a/%2e%2e/etc/passwd", nullptr},
        {"file:///a/%2E%2E", nullptr},
        {"file:///a/b%00.txt", nullptr},
        {"file:///a/%zz", nullptr},
        {"file:///a/%4", nullptr},
        {"file://example.com/a", nullptr},
        {"file://relative/path", nullptr},
        {"file:relative", nullptr},
        {"http://example.com/a", nullptr},
        {"jar:file:///a!/b", nullptr},
        {"/plain/path", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string error;
        auto path = filePathOfUrl(c.url, &error);
        if (c.path) {
            ASSERT_TRUE(path) << error;
            EXPECT_EQ(*path, c.path);
        } else {
            EXPECT_FALSE(path);
            EXPECT_FALSE(error.empty());
        }
    }
    // Any path survives the trip through an address.
    for (std::string p : {"/a b/c#d?e%f.txt", "/x/\xE5\x90\x8D", "/plain/x.png"}) {
        // An unescaped "#" or "?" would cut the path short on the way back, so fileUrl has to
        // escape them, and "%" too.
        auto back = filePathOfUrl(fileUrl(p));
        ASSERT_TRUE(back) << fileUrl(p);
        EXPECT_EQ(*back, p);
    }
}
