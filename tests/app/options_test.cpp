// The command line: every option, and bad values refused with a line naming them.
#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

TEST(OptionsTest, ReadsEveryOption) {
    std::string error;
    auto o = ParseOptions({"--headless", "--frames", "600", "--seed", "7", "--data-dir", "/tmp/x", "--scene",
                           "GameScene", "--screenshot", "s.png", "--bot", "--report", "json", "--ai-count", "0",
                           "--no-zone", "--overview", "--assets", "/tmp/copy", "--audio-out", "m.wav"},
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
}

TEST(OptionsTest, RefusesBadValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "12x"}, {"--seed", "abc"}, {"--ai-count", "4"},
        {"--report", "xml"}, {"--wat"}, {"--scene"}, {"--assets"}, {"--audio-out"},
    };
    for (auto& args : bad) {
        std::string error;
        EXPECT_FALSE(ParseOptions(args, error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

}  // namespace
