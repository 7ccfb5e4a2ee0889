// The command line: every option, and bad values refused with a line naming them.
#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

// The options share one command line, so one that took too many or too few arguments would upset
// its neighbours. Here --bot stands before --report, which it must leave alone.
TEST(OptionsTest, ReadsEveryOption) {
    std::string error;
    auto o = ParseOptions({"--headless", "--frames", "600", "--seed", "7", "--data-dir", "/tmp/x", "--scene",
                           "GameScene", "--screenshot", "s.png", "--bot", "--report", "json", "--ai-count", "0",
                           "--no-zone", "--overview", "--assets", "/tmp/copy", "--audio-out", "m.wav",
                           "--pointer", "1 down 2 3; 2 up 2 3", "--threads", "3", "--pause-at", "90"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 600);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_EQ(o->scene, "GameScene");
    EXPECT_EQ(o->screenshot, "s.png");
    EXPECT_TRUE(o->bot);
    EXPECT_EQ(o->report, "json");
    // Zero is a real choice for the number of AI players, not a sign that the option was left out.
    EXPECT_EQ(o->aiCount, 0);
    EXPECT_TRUE(o->noZone);
    EXPECT_TRUE(o->overview);
    EXPECT_EQ(o->assets, "/tmp/copy");
    EXPECT_EQ(o->audioOut, "m.wav");
    EXPECT_EQ(o->pointer, "1 down 2 3; 2 up 2 3");
    EXPECT_EQ(o->threads, 3);
    EXPECT_EQ(o->pauseAt, 90);
}

TEST(OptionsTest, RefusesBadValues) {
    // Each row begins with the option at fault, because the loop looks for args[0] in the message.
    // The rows cover missing values, trailing characters (12x), numbers just outside a range (4
    // for --ai-count, 0 and 65 for --threads) and safe areas with three, five, empty, negative,
    // oversized or non-numeric parts.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "12x"}, {"--seed", "abc"}, {"--ai-count", "4"},
        {"--report", "xml"}, {"--wat"}, {"--scene"}, {"--assets"}, {"--audio-out"},
        {"--pointer"}, {"--pointer", "10 jump 3 4"}, {"--threads", "0"}, {"--threads", "65"},
        {"--pause-at", "-3"}, {"--pause-at"},
        {"--safe-area"}, {"--safe-area", "0,80,0"}, {"--safe-area", "0,80,0,40,5"}, {"--safe-area", "0,-1,0,0"},
        {"--safe-area", "0,80,,40"}, {"--safe-area", "0,9000,0,0"}, {"--safe-area", "a,b,c,d"},
    };
    for (auto& args : bad) {
        // A fresh string for each row, so a message left by an earlier one cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(ParseOptions(args, error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(OptionsTest, SafeAreaIsFourPixelDistancesNoneByDefault) {
    std::string error;
    auto none = ParseOptions({}, error);
    ASSERT_TRUE(none) << error;
    // Distances that are not negative can add up to 0 only if each of them is 0.
    EXPECT_EQ(none->safeArea[0] + none->safeArea[1] + none->safeArea[2] + none->safeArea[3], 0);
    // Four different numbers, so that any two swapped places would show; the 0 checks that an edge
    // without an inset still holds its position in the list.
    auto o = ParseOptions({"--safe-area", "10,132,0,68"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->safeArea[0], 10);
    EXPECT_EQ(o->safeArea[1], 132);
    EXPECT_EQ(o->safeArea[2], 0);
    EXPECT_EQ(o->safeArea[3], 68);
}

// The kind after --bot is optional, so the parser has to look at the next argument before taking
// it. The rows also show that --difficulty is independent of --bot: it may come before it, after
// it or without it, and it does not turn the bot on.
TEST(OptionsTest, BotKindAndDifficulty) {
    struct Case {
        std::vector<std::string> args;
        // A fair bot sets both flags; a plain --bot sets only the first.
        bool bot, fair;
        std::string difficulty;
    };
    const Case cases[] = {
        {{"--bot"}, true, false, ""},
        {{"--bot", "fair"}, true, true, ""},
        {{"--bot", "--headless"}, true, false, ""},  // a dash after --bot is the next option, not a kind
        {{"--bot", "fair", "--difficulty", "hard"}, true, true, "hard"},
        {{"--difficulty", "easy"}, false, false, "easy"},
        {{"--difficulty", "normal", "--bot"}, true, false, "normal"},
        {{"--headless"}, false, false, ""},  // no --difficulty: the stored setting decides
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = ParseOptions(c.args, error);
        // Stops here on a refusal, since the checks below dereference the result.
        ASSERT_TRUE(o) << c.args[0] << ": " << error;
        EXPECT_EQ(o->bot, c.bot) << c.args[0];
        EXPECT_EQ(o->fairBot, c.fair) << c.args[0];
        EXPECT_EQ(o->difficulty, c.difficulty) << c.args[0];
    }
}

// Words are matched exactly, so "Fair" and "Hard" are refused for their capitals and "2" is no
// substitute for a difficulty's name. In the last row "--bot fair" is accepted first and the
// refusal comes from the option after it.
TEST(OptionsTest, RefusesBadBotKindsAndDifficulties) {
    struct Case {
        std::vector<std::string> args;
        std::string says;  // the refusal names the option and the value it did not take
    };
    const Case cases[] = {
        {{"--bot", "smart"}, "--bot knows only \"fair\" after it, not \"smart\""},
        {{"--bot", "Fair"}, "not \"Fair\""},
        {{"--difficulty"}, "--difficulty needs easy, normal or hard"},
        {{"--difficulty", "insane"}, "--difficulty needs easy, normal or hard, not \"insane\""},
        {{"--difficulty", "Hard"}, "not \"Hard\""},
        {{"--difficulty", ""}, "--difficulty needs easy, normal or hard, not an empty text"},
        {{"--bot", "fair", "--difficulty", "2"}, "not \"2\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args.back();
        // Only a part of the message is compared, so a row can quote just the words that matter to
        // it.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// An empty value would silently mean the default (the real profile for --data-dir), and a value
// left out would take the next option as a folder or file name.
TEST(OptionsTest, RefusesEmptyValuesAndOptionsTakenForValues) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Three mistakes get three wordings: an empty text, an option standing where the value
    // belongs, and a value of the wrong form. "-h" counts as an option despite its single dash,
    // while "-1" after --frames is reported as a bad number.
    const Case cases[] = {
        {{"--data-dir", ""}, "--data-dir needs a folder, not an empty text"},
        {{"--assets", ""}, "--assets needs a folder, not an empty text"},
        {{"--audio-out", "", "--headless"}, "--audio-out needs a file name, not an empty text"},
        {{"--screenshot", ""}, "--screenshot needs a file name, not an empty text"},
        {{"--scene", ""}, "--scene needs a scene name, not an empty text"},
        {{"--data-dir", "--headless"}, "--data-dir needs a folder, not the option \"--headless\" (write ./--headless"},
        {{"--headless", "--audio-out", "--verbose"}, "--audio-out needs a file name, not the option \"--verbose\""},
        {{"--screenshot", "-h"}, "--screenshot needs a file name, not the option \"-h\""},
        {{"--report", "--headless"}, "--report needs a format, not the option \"--headless\""},
        {{"--frames", "-1"}, "--frames needs a number of frames (0 or more), not \"-1\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // A name that only starts with a dash is still a name when written as a path.
    std::string error;
    // "./--headless" is stored with its prefix, not trimmed to the bare name. "-.png" passes as it
    // stands, unlike "-h" above.
    auto o = ParseOptions({"--data-dir", "./--headless", "--screenshot", "-.png"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->dataDir, "./--headless");
    EXPECT_EQ(o->screenshot, "-.png");
}

}  // namespace

// A command line that must start the game anyway (the browser page's address) loses only the
// refused option and the value it took; everything around it still counts.
TEST(OptionsTest, DroppingBadOptionsKeepsTheRest) {
    // Every row keeps --assets /data and --ai-count 1 around the bad part, so the loop can expect
    // the same surviving options from all of them.
    const struct {
        std::vector<std::string> args;
        // One entry per refused option, not per argument: "--seed x --matches 0" gives 2, although
        // four arguments go.
        size_t dropped;
        const char* said;  // in the first line about what was left out
    } cases[] = {
        {{"--assets", "/data", "--seed", "abc", "--ai-count", "1"}, 1, "--seed needs a whole number, not \"abc\""},
        {{"--assets", "/data", "--difficulty", "bogus", "--ai-count", "1"}, 1, "--difficulty"},
        {{"--assets", "/data", "--matches", "-1", "--ai-count", "1"}, 1, "--matches"},
        {{"--assets", "/data", "--ai-count", "99", "--ai-count", "1"}, 1, "--ai-count needs a number from 0 to 3, not \"99\""},
        {{"--assets", "/data", "--bot", "sideways", "--ai-count", "1"}, 1, "--bot"},
        {{"--assets", "/data", "--ai-count", "1", "--seed"}, 1, "--seed needs"},
        {{"--assets", "/data", "--seed", "x", "--matches", "0", "--ai-count", "1"}, 2, "--seed"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> dropped;
        Options o = ParseOptionsDroppingBad(c.args, dropped);
        // Has to stop the test on a mismatch, because dropped[0] is read next.
        ASSERT_EQ(dropped.size(), c.dropped) << c.args[2];
        EXPECT_NE(dropped[0].find(c.said), std::string::npos) << dropped[0];
        EXPECT_EQ(o.assets, "/data") << c.args[2];
        // In the row with "--ai-count 99" the later "--ai-count 1" still takes effect: a refusal
        // does not block the same option further on.
        EXPECT_EQ(o.aiCount, 1) << c.args[2];
        // A refused option leaves its field at the default: seed 0, matches -1, difficulty empty.
        EXPECT_EQ(o.seed, 0u) << c.args[2];
        // For the row that passes "--matches -1" the refused number equals the default, so there
        // it is the dropped count and message that prove the refusal.
        EXPECT_EQ(o.matches, -1) << c.args[2];
        EXPECT_EQ(o.difficulty, "") << c.args[2];
    }
    std::vector<std::string> dropped;
    // With nothing to refuse, the lenient parser reports no drops and reads the options as usual.
    Options o = ParseOptionsDroppingBad({"--seed", "7", "--autoplay"}, dropped);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(o.seed, 7u);
    EXPECT_TRUE(o.autoplay);
}
