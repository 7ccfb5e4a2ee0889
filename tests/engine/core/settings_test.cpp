// The settings store: exact texts, defaults, garbage files and saves cut short by a kill.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test or case, removed with all its contents when the object goes
// out of scope, so leftovers of one case cannot affect the next.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the unique name over the X's, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/suitstorm-settings-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

// Replaces the whole file. The stream is a temporary, closed at the end of the statement, so the
// bytes are in place before a store opens the path. Binary mode keeps line ends as given.
void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SettingsTest, ValuesSurviveASaveExactly) {
    TempDir dir;
    // Texts that would break a format split at lines or spaces: the last one imitates the file's
    // own closing line. The length 10 counts the embedded nul (3 + 1 + 6), which a plain literal
    // would end at.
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
    // A second store on the same path has nothing in memory, so what it returns must have come
    // from the file.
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
        // A valid file as the starting point: the damaged cases below are cut or altered from it,
        // so each fails for its own defect. It stores music as 0, while the checks ask with a
        // default of 1, which tells a default from a value that was read after all.
        good = SettingsStore::serialize(v);
    }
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
        TempDir dir;
        std::string path = dir.file("settings.txt");
        writeRaw(path, cases[i]);
        LogCapture logs;
        SettingsStore s(path);
        EXPECT_EQ(s.getInt("music", 1), 1) << "case " << i;
        EXPECT_TRUE(logs.contains("set aside")) << "case " << i;
        EXPECT_TRUE(fs::exists(path + ".bad")) << "case " << i;
        // Setting a bad file aside must not block saving: the path is free again, and a new store
        // reads back the 0.
        s.setInt("music", 0);
        EXPECT_TRUE(s.save());
        EXPECT_EQ(SettingsStore(path).getInt("music", 1), 0) << "case " << i;
    }
    // The counter-check: the undamaged text loads, so the cases above were rejected for their
    // damage and not for the way they were made.
    TempDir dir;
    writeRaw(dir.file("ok.txt"), good);
    EXPECT_EQ(SettingsStore(dir.file("ok.txt")).getString("userName"), "Ann");
}

TEST(SettingsTest, KillingTheWriterMidSaveLeavesOldOrNewValues) {
    TempDir dir;
    std::string path = dir.file("settings.txt");
    // Two complete states, each internally consistent; a torn write would mix or lose them.
    auto fill = [](SettingsStore& s, int generation) {
        // Each generation has its own letter, 0 giving 'a', 3 giving 'd' and 26 giving 'a' again.
        // Twenty texts of 20000 bytes make a file of about 400 kB, so a save takes long enough for
        // the kill to land inside it.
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
    std::mt19937 rng(1234);
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child saves without end and leaves this loop only through SIGKILL, so it never
        // returns into the test framework.
        if (child == 0) {
            SettingsStore s(path);
            for (int g = 1;; ++g) {
                fill(s, g);
                s.save();
            }
        }
        // Between 1 and 30 ms, so that the rounds interrupt the writer at different points: before
        // its first save, inside one or between two.
        usleep(std::uniform_int_distribution<int>(1000, 30000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting here makes sure the writer is gone before the file is read; otherwise a save
        // could still be under way.
        waitpid(child, &status, 0);
        LogCapture logs;
        SettingsStore s(path);
        EXPECT_FALSE(logs.contains("set aside")) << "round " << round;
        // Any complete generation will do. A child killed before its first save leaves the file of
        // the round before, and each child counts from 1 again, so g may also be lower than last
        // time. What counts is that all forty values belong to the same g.
        int g = s.getInt("gen0", -1);
        ASSERT_GE(g, 0) << "round " << round << ": the values are gone";
        for (int k = 0; k < 20; ++k) {
            EXPECT_EQ(s.getInt("gen" + std::to_string(k), -1), g);
            EXPECT_EQ(s.getString("blob" + std::to_string(k)), std::string(20000, static_cast<char>('a' + g % 26)));
        }
    }
}

TEST(SettingsTest, UnwritableFolderReportsFailure) {
    LogCapture logs;
    // No folder can be created under /proc, not even by root, so the failure does not depend on
    // who runs the test.
    SettingsStore s("/proc/definitely/not/here/settings.txt");
    s.setInt("a", 1);
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(logs.contains("settings"));
    EXPECT_EQ(s.getInt("a"), 1) << "the values stay in memory";
}

TEST(SettingsTest, EveryBadFileIsKeptAndALeftoverTemporaryRemoved) {
    TempDir dir;
    std::string path = dir.file("settings.txt");
    // The same path goes bad three times. Each file must get a free name of its own, .bad, then
    // .bad.2, then .bad.3, since reusing one would lose the earlier contents.
    for (const char* junk : {"first junk", "second junk", "third junk"}) {
        writeRaw(path, junk);
        LogCapture logs;
        SettingsStore s(path);
        EXPECT_EQ(logs.count("set aside as"), 1) << junk;
    }
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(path + ".bad"), "first junk");
    EXPECT_EQ(read(path + ".bad.2"), "second junk");
    EXPECT_EQ(read(path + ".bad.3"), "third junk");

    SettingsStore good(path);
    good.setInt("music", 0);
    ASSERT_TRUE(good.save());
    // The owner of the folder clears what interrupted saves left, whatever their suffix; a guest
    // (a second copy) leaves them, as they may be the owner's save in progress.
    const std::string leftovers[] = {path + ".tmp", path + ".tmp.4242"};
    for (const std::string& l : leftovers) writeRaw(l, "half a save");
    // The name begins like a temporary but has no dot after ".tmp", so it does not fit the pattern
    // of the store's own files and must survive the clearing.
    writeRaw(path + ".tmpfoo", "someone else's");
    SettingsStore guest(path, SettingsStore::Access::Guest);
    for (const std::string& l : leftovers) EXPECT_TRUE(fs::exists(l)) << l;
    // Opened with the default access, which is the owner's: this is the store that clears the
    // leftovers, and it must still read the saved 0.
    SettingsStore again(path);
    EXPECT_EQ(again.getInt("music", 1), 0);
    for (const std::string& l : leftovers) EXPECT_FALSE(fs::exists(l)) << l;
    EXPECT_TRUE(fs::exists(path + ".tmpfoo"));
}

TEST(SettingsTest, ABadFileThatCannotBeMovedIsReportedAsLeftInPlace) {
    // Nothing under /proc can be renamed, even by root: the honest line says the file stayed.
    LogCapture logs;
    // This file can be read but does not hold settings, so the store gets as far as trying to move
    // it, unlike the unreadable files of the next test.
    SettingsStore s("/proc/version");
    EXPECT_TRUE(logs.contains("could not be set aside"));
    EXPECT_FALSE(logs.contains("; set aside as"));
    EXPECT_TRUE(fs::exists("/proc/version"));
}

// What the file looked like, to prove it was left alone.
std::string describe(const std::string& path) {
    struct stat st {};
    // lstat describes a link itself and not its target, so the links to devices compare as links
    // and are not followed.
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    std::string d = std::to_string(st.st_mode) + " " + std::to_string(static_cast<long long>(st.st_size));
    // Only small regular files are read: opening a FIFO would block with no writer, and the sparse
    // file is 8 GiB long. For those the mode and size have to do.
    if (S_ISREG(st.st_mode) && st.st_size < (1 << 16)) {
        std::ifstream in(path, std::ios::binary);
        d += " " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return d;
}

TEST(SettingsTest, AFileThatCannotBeReadIsLeftAloneAndNothingIsSaved) {
    // Ways in which a path can exist and yet yield no usable bytes. Unlike garbage, whose content
    // was seen and can be set aside, these must stay where they are.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
        {"a FIFO (must not hang)", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a link to an endless device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"a huge sparse file", [](const std::string& p) { writeRaw(p, ""); fs::resize_file(p, 8ull << 30); }},
        {"a file one byte over the limit", [](const std::string& p) { writeRaw(p, std::string(SettingsStore::kMaxFileBytes + 1, 'x')); }},
        {"an I/O error on read", [](const std::string& p) { fs::create_symlink("/proc/self/mem", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.file("settings.txt");
        c.make(path);
        const std::string before = describe(path);
        LogCapture logs;
        SettingsStore s(path);
        EXPECT_EQ(logs.count("cannot be read"), 1);
        EXPECT_FALSE(logs.contains("set aside"));
        // The refusal is known as soon as the store is built, before anything is saved. The values
        // still work in memory, but save() must fail and leave the path as it was.
        EXPECT_FALSE(s.refusal().empty());
        s.setInt("Medal", 5);
        EXPECT_FALSE(s.save()) << "a save would replace records this run never saw";
        EXPECT_FALSE(s.lastSaveOk());
        EXPECT_NE(s.saveProblem().find("cannot be read"), std::string::npos);
        EXPECT_EQ(s.savesWritten(), 0);
        EXPECT_EQ(describe(path), before);
        EXPECT_FALSE(fs::exists(path + ".bad"));
    }
}

// Runs `body` in a child process (for limits and identities a test must not keep), with its
// exit status as the answer: 0 when every check in it held, else the number of the first failed.
int inChild(const std::function<int()>& body) {
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    // The child ends with _exit, which skips the exit handlers and the rest of the test run. Its
    // failures reach the parent as a number alone, and 100 stands for a child that did not exit by
    // itself.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// As root the permission bits stop nothing: the child gives up root for nobody (group too).
bool becomeNobody() {
    if (getuid() != 0) return true;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. An ordinary user needs no change, hence the early true.
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// The bytes only: the tests below change the modes themselves.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsTest, AFailedWriteIsReportedAndTheOldFileKept) {
    TempDir dir;
    std::string path = dir.file("settings.txt");
    {
        SettingsStore s(path);
        s.setInt("Medal", 40);
        ASSERT_TRUE(s.save());
    }
    const std::string before = contents(path);
    // A disk that fills up: every file this process writes stops at 16 bytes.
    EXPECT_EQ(inChild([&] {
                  SettingsStore s(path);
                  s.setInt("Medal", 80);
                  // Writing past the size limit raises SIGXFSZ, which by default ends the process.
                  // Ignored, it lets the write fail with an error that the store can report.
                  signal(SIGXFSZ, SIG_IGN);
                  // Set after the store has loaded the old file, and in the child, because a
                  // lowered hard limit cannot be raised again without privilege.
                  rlimit small{16, 16};
                  setrlimit(RLIMIT_FSIZE, &small);
                  if (s.save()) return 1;
                  if (s.lastSaveOk() || s.saveProblem().empty()) return 2;
                  if (s.savesTried() != 1 || s.savesWritten() != 0) return 3;
                  return 0;
              }),
              0);
    EXPECT_EQ(contents(path), before);
    for (auto& e : fs::directory_iterator(dir.path)) EXPECT_EQ(e.path().filename(), "settings.txt") << "no temporary left";

    // A folder this user may not write, and a file it may not read (the test may run as root,
    // which the permission bits do not stop: the child becomes nobody).
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(inChild([&] {
                  if (!becomeNobody()) return 10;
                  LogCapture logs;
                  SettingsStore s(path);
                  if (!logs.contains("cannot be read") || s.saveProblem().find("Permission denied") == std::string::npos) return 11;
                  return 0;
              }),
              0);
    // Now the file can be read but the folder still cannot be written: loading gives 40, and the
    // failure moves to save(). The separate return codes, 10 and 11 against 20 to 22, show which
    // step went wrong.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(inChild([&] {
                  if (!becomeNobody()) return 20;
                  SettingsStore s(path);
                  if (s.getInt("Medal") != 40) return 21;
                  s.setInt("Medal", 41);
                  if (s.save() || s.saveProblem().find("Permission denied") == std::string::npos) return 22;
                  return 0;
              }),
              0);
    EXPECT_EQ(contents(path), before);
}

TEST(SettingsTest, RefusedSavesFailWithTheReason) {
    TempDir dir;
    std::string path = dir.file("settings.txt");
    SettingsStore s(path);
    // With no save tried yet, the last one counts as good; it is the refused save that brings the
    // reason into saveProblem().
    EXPECT_TRUE(s.lastSaveOk());
    s.refuseSaves("another copy owns the folder");
    s.setInt("Medal", 1);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.saveProblem(), "another copy owns the folder");
    EXPECT_FALSE(fs::exists(path));
}

// A file written by hand with the right checksum, as an older or tampered build might leave it.
std::string signedFile(const std::string& body, size_t entries) {
    // This is 32-bit FNV-1a over the body alone, without the header or the end line. The bytes are
    // taken as unsigned char so that those above 127 are not sign-extended, and the product wraps
    // at 32 bits.
    uint32_t h = 2166136261u;
    for (unsigned char c : body) h = (h ^ c) * 16777619u;
    return "suitstorm-settings 1\n" + body + "end " + std::to_string(entries) + " " + std::to_string(h) + "\n";
}

TEST(SettingsTest, IntegersBeyondTheRangeAreReadAsTheNearestWithOneWarning) {
    struct Case {
        const char* stored;
        int read;            // as the store reads it
        int clamped;         // after holding it to [0, INT_MAX]
        int warnings;
    } cases[] = {
        {"42", 42, 42, 0},
        {"2147483647", INT_MAX, INT_MAX, 0},
        {"2147483648", INT_MAX, INT_MAX, 1},
        {"99999999999999999999999", INT_MAX, INT_MAX, 1},
        {"-5", -5, 0, 1},
        {"-2147483648", INT_MIN, 0, 1},
        {"-99999999999", INT_MIN, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir dir;
        std::string path = dir.file("settings.txt");
        // The 5 is the length of the key, the same for Medal and music, and the 2 is the number of
        // entries in the end line.
        writeRaw(path, signedFile(std::string("i 5 Medal ") + c.stored + "\ni 5 music 0\n", 2));
        LogCapture logs;
        SettingsStore s(path);
        EXPECT_EQ(s.getInt("Medal"), c.read);
        EXPECT_EQ(s.getInt("music", 1), 0) << "the rest of the file is kept";
        // clampInt answers whether it changed the value. A stored -5 is read as it is, then raised
        // to 0: true, with one warning. 2147483648 is already read as INT_MAX, with its warning,
        // so the clamp changes nothing and answers false. For -99999999999 both steps alter the
        // value, yet one warning is all there may be.
        EXPECT_EQ(s.clampInt("Medal", 0, INT_MAX), c.read != c.clamped);
        EXPECT_EQ(s.getInt("Medal"), c.clamped);
        EXPECT_EQ(logs.count("Medal"), c.warnings);
        // A number out of range is no reason to reject the file, so it must not have been set
        // aside.
        EXPECT_FALSE(fs::exists(path + ".bad"));
    }
}

}  // namespace
