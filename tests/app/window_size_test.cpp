// A seeded match is the same match in every window: only the fair bot, which plays from what the
// screen shows, may see the window's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/ProgramRun.h"

using namespace programrun;

namespace {

std::string report(const std::vector<std::string>& bot, const std::string& size) {
    TempDir dir;
    std::vector<std::string> args{"--headless", "--scene", "GameScene", "--seed", "5", "--report", "json", "--size", size};
    args.insert(args.end(), bot.begin(), bot.end());
    Outcome r = run(args, dir);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

TEST(WindowSizeTest, TheSameSeedGivesTheSameReportAtEverySize) {
    // Portrait default, landscape and a tall phone: a bot whose finger lifted at the window's edge
    // played three different matches here.
    const std::vector<std::vector<std::string>> bots{{"--bot"}, {"--bot", "--difficulty", "hard"}};
    for (const auto& bot : bots) {
        std::string base = report(bot, "720x1280");
        ASSERT_NE(base.find("\"seed\":5"), std::string::npos) << base;
        for (const char* size : {"1280x720", "1080x2340"})
            EXPECT_EQ(report(bot, size), base) << bot.back() << " at " << size;
    }
}

}  // namespace
