// The whole loop played by the program itself: autoplay through home, match, result and back,
// three times, with the medals carried over to a second run in the same data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using programrun::kProgram;
using programrun::slurp;

// What one run leaves behind: standard output parsed line by line, standard error kept as text for
// searches and failure messages.
struct Outcome {
    int code = -1;
    std::vector<nlohmann::json> lines;
    std::string err;
};

// Runs three matches with a fixed seed through the shell, blocking until the program ends. Both
// streams go to files in scratch, so a later call overwrites them; the returned copy stays valid.
Outcome Play(const fs::path& data, const fs::path& scratch) {
    std::string cmd = "'" + kProgram.string() + "' --headless --autoplay --seed 3 --matches 3 --data-dir '" + data.string() +
                      "' --report json >'" + (scratch / "out.txt").string() + "' 2>'" + (scratch / "err.txt").string() + "'";
    Outcome r;
    int status = std::system(cmd.c_str());
    // A run ended by a signal has no exit status and keeps -1, so it cannot pass for a success.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(slurp(scratch / "out.txt"));
    // Standard output may hold nothing but JSON, one value to a line: parse throws on anything
    // else, even a blank line.
    for (std::string line; std::getline(out, line);) r.lines.push_back(nlohmann::json::parse(line));
    r.err = slurp(scratch / "err.txt");
    return r;
}

TEST(AutoplayProgram, ThreeMatchesThenASecondRunCarriesTheMedalsOver) {
    ASSERT_TRUE(fs::exists(kProgram));
    char tmpl[] = "/tmp/suitstorm-autoplay-XXXXXX";
    // mkdtemp writes the unique name into tmpl, which therefore has to be a writable array.
    const fs::path scratch = mkdtemp(tmpl);
    const fs::path data = scratch / "player";

    Outcome first = Play(data, scratch);
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(first.lines.size(), 3u) << first.err;
    int total = 0;
    for (const nlohmann::json& j : first.lines) {
        ASSERT_TRUE(j.contains("medals") && j.contains("totalMedals")) << j.dump();
        total += j["medals"].get<int>();
        // With medals of 5, 3 and 4 the totals must read 5, 8 and 12.
        EXPECT_EQ(j["totalMedals"].get<int>(), total) << "each line's total adds its match's medals";
        EXPECT_GT(j["medals"].get<int>(), 0) << "every place pays something";
    }
    // The desktop has no rewarded videos: the offer is not made, so no alert ever says none is ready.
    EXPECT_NE(first.err.find("autoplay: no double reward offered"), std::string::npos) << first.err;
    EXPECT_EQ(first.err.find("autoplay: the alert opened"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("match 3: "), std::string::npos) << "one plain line per match\n" << first.err;

    const std::string stored = slurp(data / "settings.txt");
    // Keys are matched exactly as stored, odd spellings included.
    for (const char* key : {"Medal", "PlayTimes", "SoldierCout", "AddSolderCount", "KillHeroCount", "ContiuneWinCount"})
        EXPECT_NE(stored.find(key), std::string::npos) << key << " missing from\n" << stored;

    Outcome second = Play(data, scratch);
    ASSERT_EQ(second.code, 0) << second.err;
    ASSERT_EQ(second.lines.size(), 3u) << second.err;
    // If the first run ended at 12 and this match pays 5, the line must say 17; a fresh start
    // would say 5.
    EXPECT_EQ(second.lines[0]["totalMedals"].get<int>(), total + second.lines[0]["medals"].get<int>())
        << "the second run starts from the first run's medals";
    fs::remove_all(scratch);
}

}  // namespace
