// The command line: every option, and bad values refused with a line naming them.
#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

TEST(OptionsTest, ReadsEveryOption) {
    std::string error;
    auto o = ParseOptions({"--headless", "--frames", "600", "--seed", "7", "--data-dir", "/tmp/x", "--scene",
                           "GameScene", "--screenshot", "s.png", "--bot", "--report", "json", "--ai-count", "0",
                           "--no-zone", "--overview", "--assets", "/tmp/copy", "--audio-out", "m.wav",
                           "--pointer", "1 down 2 3; 2 up 2 3"},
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
    EXPECT_EQ(o->aiCount, 0);
    EXPECT_TRUE(o->noZone);
    EXPECT_TRUE(o->overview);
    EXPECT_EQ(o->assets, "/tmp/copy");
    EXPECT_EQ(o->audioOut, "m.wav");
    EXPECT_EQ(o->pointer, "1 down 2 3; 2 up 2 3");
}

TEST(OptionsTest, RefusesBadValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "12x"}, {"--seed", "abc"}, {"--ai-count", "4"},
        {"--report", "xml"}, {"--wat"}, {"--scene"}, {"--assets"}, {"--audio-out"},
        {"--pointer"}, {"--pointer", "10 jump 3 4"},
    };
    for (auto& args : bad) {
        std::string error;
        EXPECT_FALSE(ParseOptions(args, error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(OptionsTest, BotKindAndDifficulty) {
    struct Case {
        std::vector<std::string> args;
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
        ASSERT_TRUE(o) << c.args[0] << ": " << error;
        EXPECT_EQ(o->bot, c.bot) << c.args[0];
        EXPECT_EQ(o->fairBot, c.fair) << c.args[0];
        EXPECT_EQ(o->difficulty, c.difficulty) << c.args[0];
    }
}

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
        {{"--difficulty", ""}, "not \"\""},
        {{"--bot", "fair", "--difficulty", "2"}, "not \"2\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args.back();
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
