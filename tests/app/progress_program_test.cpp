// The player's progress as the program keeps it: one copy owns a data folder, a match's medals are
// kept even when the run ends on the result screen, a save that failed is never reported as
// saved, and a settings file written before these rules loads as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/io/DataLock.h"
#include "tests/app/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using programrun::kProgram;
using programrun::slurp;

// A scratch folder of its own for each instance, deleted with everything in it when the instance
// goes out of scope, so data must be read before then.
struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/suitstorm-progress-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a string literal.
        path = mkdtemp(tmpl);
        fs::permissions(path, fs::perms::all, fs::perm_options::add);  // others may look, for the nobody runs
    }
    ~TempDir() {
        std::error_code ec;
        // The read-only folder case leaves a folder whose entries its owner may not delete, so the
        // owner's rights are given back first. Each entry gets them before the iterator steps into
        // it. The error_code forms keep a failure here from throwing out of the destructor.
        for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

struct Outcome {
    // Stays -1 when the command did not exit normally, a value no exit status (0 to 255) can
    // equal.
    int code = -1;
    std::vector<nlohmann::json> reports;
    std::string err;
    int count(const std::string& s) const {
        int n = 0;
        // The search goes on one character after each hit, so overlapping matches count too: "aa"
        // is found twice in "aaa".
        for (size_t at = err.find(s); at != std::string::npos; at = err.find(s, at + 1)) ++n;
        return n;
    }
};

// The program with `data` as its data folder, `prefix` before it on the command line.
Outcome run(const fs::path& scratch, const std::string& data, const std::vector<std::string>& args,
            const std::string& prefix = "") {
    // The prefix stands after the two variables, so it has to be a command that starts the
    // program, and it passes the variables on. They keep the sound off real devices. Everything is
    // wrapped in single quotes, so no path or argument may contain one.
    std::string cmd = "ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy " + prefix + " '" + kProgram.string() +
                      "' --data-dir '" + data + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    // The shell opens both files as the test's own user before the prefix changes the user, so
    // user nobody needs no right to write in the scratch folder. The next run there overwrites
    // them, which is why both are read into the Outcome below.
    cmd += " >'" + (scratch / "out.txt").string() + "' 2>'" + (scratch / "err.txt").string() + "'";
    Outcome r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(slurp(scratch / "out.txt"));
    // Standard output may hold nothing but reports, one JSON object a line: parse throws on
    // anything else, and the test fails.
    for (std::string line; std::getline(out, line);) r.reports.push_back(nlohmann::json::parse(line));
    r.err = slurp(scratch / "err.txt");
    return r;
}

// The seed is fixed so that each test plays the same match; the tests add their own options at the
// end.
const std::vector<std::string> kMatch = {"--headless", "--scene", "GameScene", "--bot", "--seed", "4", "--report", "json"};

// Opens the file afresh, so it sees what the program left on disk. The fallback of -1 tells a
// missing entry from a stored 0.
int storedMedals(const fs::path& data) { return engine::SettingsStore((data / "settings.txt").string()).getInt("Medal", -1); }

TEST(ProgressProgram, AMatchEndingOnTheResultScreenKeepsItsMedals) {
    ASSERT_TRUE(fs::exists(kProgram));
    TempDir dir;
    const fs::path data = dir.path / "player";
    // Carried over both runs, which share one data folder: if the first earned 10 medals and the
    // second 12, the second has to report a total of 22.
    int total = 0;
    // Stopping at the match's end (as a window closed on the result would) and stopping a few
    // frames into the popup: either way the medals shown are stored.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"--autoplay", "--frames", "5000"}}) {
        std::vector<std::string> args = kMatch;
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome r = run(dir.path, data.string(), args);
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_FALSE(r.reports.empty()) << r.err;
        for (const nlohmann::json& j : r.reports) {
            EXPECT_GT(j["medals"].get<int>(), 0) << j.dump();
            total += j["medals"].get<int>();
            EXPECT_EQ(j["totalMedals"].get<int>(), total) << j.dump();
            EXPECT_EQ(j["saved"], true) << j.dump();
        }
        EXPECT_EQ(storedMedals(data), total);
    }
}

TEST(ProgressProgram, ASecondCopyNeverSavesOverTheFolderOwner) {
    TempDir dir;
    const fs::path data = dir.path / "player";
    // An undisturbed run first, so that there is a real settings file to compare with later.
    ASSERT_EQ(run(dir.path, data.string(), kMatch).code, 0);
    const std::string before = slurp(data / "settings.txt");
    {
        // The test process holds the lock itself, and the program started below is another process
        // that finds the folder taken. The closing brace releases it, which the last run depends
        // on.
        engine::DataDirLock owner(data.string());  // another copy, still running
        ASSERT_EQ(owner.state(), engine::DataDirLock::State::Owned);

        Outcome window = run(dir.path, data.string(), {"--autoplay", "--matches", "1"});
        EXPECT_EQ(window.code, 1);
        EXPECT_EQ(window.count("Suitstorm is already running with this data folder"), 1) << window.err;
        EXPECT_TRUE(window.reports.empty());

        Outcome headless = run(dir.path, data.string(), kMatch);
        EXPECT_NE(headless.code, 0) << "a headless run that could keep nothing has failed";
        // rfind from position 0 compares only the start, so the refusal must be the very first
        // thing on standard error.
        EXPECT_EQ(headless.err.rfind("suitstorm: Suitstorm is already running with this data folder", 0), 0) << headless.err;
        EXPECT_EQ(headless.count("without saving"), 1) << headless.err;
        ASSERT_EQ(headless.reports.size(), 1u) << headless.err;
        EXPECT_EQ(headless.reports[0]["saved"], false);
        EXPECT_EQ(slurp(data / "settings.txt"), before);
    }
    Outcome after = run(dir.path, data.string(), kMatch);
    EXPECT_EQ(after.code, 0) << after.err;
    ASSERT_EQ(after.reports.size(), 1u);
    EXPECT_EQ(after.reports[0]["saved"], true) << "the folder is free once its owner has gone";
}

TEST(ProgressProgram, AFailedSaveIsReportedNeverAsSuccess) {
    struct Case {
        const char* what;
        // Gets the scratch folder, sets up the obstacle in it and returns the path to pass as the
        // data folder. The path too long uses names of 300 letters, over the 255 bytes Linux file
        // systems commonly allow for one name.
        std::function<std::string(const fs::path&)> make;  // the data folder's name
        std::string prefix = "";
        bool settingsUntouched = false;
    } cases[] = {
        {"a data folder that is a file", [](const fs::path& d) {
             std::ofstream(d / "file") << "x";
             return (d / "file").string();
         }},
        {"a path too long", [](const fs::path& d) { return (d / std::string(300, 'p') / std::string(300, 'q')).string(); }},
        {"a settings file that is a folder", [](const fs::path& d) {
             fs::create_directories(d / "player" / "settings.txt");
             return (d / "player").string();
         }, "", true},
        {"a read-only folder", [](const fs::path& d) {
             // Reading and entering stay allowed, so only writing fails. Root is not held back by
             // these bits, so a test run as root starts the program as user 65534 instead.
             fs::create_directories(d / "player");
             fs::permissions(d / "player", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             return (d / "player").string();
         }, getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case run as nobody needs a checkout nobody may read (not one under a private folder).
        if (!c.prefix.empty() &&
            std::system((c.prefix + " test -r '" + std::string(SUITSTORM_SOURCE_DATA_DIR) + "/GameConfig.json'").c_str()) != 0) {
            // Printed by hand because GTEST_SKIP would return from the whole test and drop the
            // cases still to come.
            std::cout << "[ skipped  ] " << c.what << ": user nobody cannot read " << SUITSTORM_SOURCE_DATA_DIR << "\n";
            continue;
        }
        TempDir dir;
        const std::string data = c.make(dir.path);
        Outcome r = run(dir.path, data, kMatch, c.prefix);
        EXPECT_NE(r.code, 0) << r.err;
        ASSERT_EQ(r.reports.size(), 1u) << r.err;
        EXPECT_EQ(r.reports[0]["saved"], false);
        // Either wording will do, but the two counts must add up to one, so saying both fails as
        // surely as saying neither.
        EXPECT_EQ(r.count("progress cannot be saved") + r.count("without saving"), 1) << "said once\n" << r.err;
        EXPECT_EQ(r.count("nothing of this run could be saved"), 1) << r.err;
        // The folder in the file's place must not have been removed or replaced by the attempt to
        // save.
        if (c.settingsUntouched) {
            EXPECT_TRUE(fs::is_directory(fs::path(data) / "settings.txt"));
        }
    }
}

// The number before each key is its length, as is the one before a text value: "userName" is 8 and
// "Ann" is 3. The last line counts the nine entries.
TEST(ProgressProgram, ASettingsFileFromAnEarlierBuildLoadsUnchanged) {
    // Written by the build before the data-folder lock, byte for byte.
    const std::string earlier =
        "suitstorm-settings 1\n"
        "i 14 AddSolderCount 57\n"
        "i 16 ContiuneWinCount 1\n"
        "s 10 HeroSkinNo 1 2\n"
        "i 13 KillHeroCount 3\n"
        "i 5 Medal 145\n"
        "i 9 PlayTimes 2\n"
        "i 11 SoldierCout 57\n"
        "i 8 WinCount 1\n"
        "s 8 userName 3 Ann\n"
        "end 9 3041192926\n";
    TempDir dir;
    const fs::path data = dir.path / "player";
    fs::create_directories(data);
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the store opens it.
    std::ofstream(data / "settings.txt", std::ios::binary) << earlier;
    engine::SettingsStore store((data / "settings.txt").string());
    EXPECT_EQ(store.getInt("Medal"), 145);
    EXPECT_EQ(store.getString("userName"), "Ann");
    Outcome r = run(dir.path, data.string(), {"--headless", "--frames", "200"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("settings:"), std::string::npos) << r.err;
    // A run without a match must leave the file the same to the byte, whether or not it was
    // written again.
    EXPECT_EQ(slurp(data / "settings.txt"), earlier);
    Outcome played = run(dir.path, data.string(), kMatch);
    ASSERT_EQ(played.reports.size(), 1u) << played.err;
    // The old medals are the base the match adds to: a match worth 12 has to report 157.
    EXPECT_EQ(played.reports[0]["totalMedals"].get<int>(), 145 + played.reports[0]["medals"].get<int>());
}

}  // namespace
