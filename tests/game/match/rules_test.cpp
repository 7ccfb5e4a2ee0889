// Rule tables of the match core that need no scene: the clock's texts, the computer heroes' skins,
// the crowd factor and the facing table.
#include <gtest/gtest.h>

#include "game/crowd/Soldier.h"
#include "game/match/GameSceneMgr.h"

namespace {

// Feeds tables of inputs and expected results to static functions of GameSceneMgr and Soldier,
// with no world built, so a failing row points straight at one rule. The rows cluster round the
// limits where a rule changes, and each check prints its input on failure. Zero and negative
// durations give a spaced text unlike the other times, and minutes run past 99, so 6000 reads
// 100:00.
TEST(ClockRules, FormatTime) {
    const std::pair<int, const char*> cases[] = {{0, "00 : 00"}, {-5, "00 : 00"}, {59, "00:59"}, {60, "01:00"},
                                                 {75, "01:15"},  {6000, "100:00"}, {1, "00:01"}};
    for (auto& [dur, text] : cases) EXPECT_EQ(GameSceneMgr::FormatTime(dur), text) << dur;
}

// Hero and soldier numbers are counted up separately, each passing over the player's own: with
// hero 2 and soldier 1, three computers get heroes 1, 3, 4 and soldiers 2, 3, 4.
TEST(SetupRules, ComputerHeroesPassOverThePlayersSkins) {
    struct Case {
        int ai;
        const char* hero;
        const char* soldier;
        std::vector<std::pair<std::string, std::string>> want;
    };
    const Case cases[] = {
        {1, "1", "1", {{"Hero2", "2"}}},
        {2, "3", "2", {{"Hero1", "1"}, {"Hero2", "3"}}},
        {3, "2", "1", {{"Hero1", "2"}, {"Hero3", "3"}, {"Hero4", "4"}}},
        {3, "6", "4", {{"Hero1", "1"}, {"Hero2", "2"}, {"Hero3", "3"}}},
        {0, "1", "1", {}},
        {3, "01", "1", {{"Hero1", "2"}, {"Hero2", "3"}, {"Hero3", "4"}}},  // skins compare as text
    };
    for (const Case& c : cases) {
        auto got = GameSceneMgr::PickAISkins(c.ai, c.hero, c.soldier);
        // Must stop the test on a mismatch, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].heroTemplate, c.want[i].first) << c.hero << "/" << c.soldier << " #" << i;
            EXPECT_EQ(got[i].soldierNo, c.want[i].second) << c.hero << "/" << c.soldier << " #" << i;
        }
    }
}

// The factor is a step's cap divided by the count, and the cap jumps just past a limit: 50 gives
// 20/50 = 0.4, while 51 gives 50/51, about 0.98.
TEST(FlockRules, CrowdFactor) {
    const std::pair<int, float> cases[] = {{1, 1.f},          {20, 1.f},         {21, 20.f / 21}, {50, 20.f / 50},
                                           {51, 50.f / 51},   {100, 0.5f},       {101, 120.f / 101},
                                           {200, 120.f / 200}, {201, 240.f / 201}, {260, 240.f / 260},
                                           {261, 300.f / 261}, {310, 300.f / 310}, {311, 350.f / 311}};
    for (auto& [k, f] : cases) EXPECT_FLOAT_EQ(Soldier::CrowdFactor(k), f) << k;
}

TEST(FlockRules, FacingTableWithItsEdges) {
    const std::pair<float, DIR> cases[] = {
        {0.f, DIR::RightUp},     {67.4f, DIR::RightUp},    {67.5f, DIR::None},       {67.6f, DIR::Down},
        {90.f, DIR::Down},       {112.4f, DIR::Down},      {112.5f, DIR::None},      {112.6f, DIR::LeftUp},
        {179.9f, DIR::LeftUp},   {180.f, DIR::None},       {180.1f, DIR::LeftDown},  {190.f, DIR::LeftDown},
        {247.5f, DIR::None},     {247.6f, DIR::Up},        {270.f, DIR::Up},         {292.5f, DIR::None},
        {292.6f, DIR::RightDown}, {359.f, DIR::RightDown},
    };
    // None goes in as the current facing, so a None result shows that the angle fell on a
    // boundary.
    for (auto& [angle, want] : cases) EXPECT_EQ(Soldier::DirForAngle(angle, DIR::None), want) << angle;
    EXPECT_EQ(Soldier::DirForAngle(180.f, DIR::Up), DIR::Up) << "a boundary keeps the current facing";
}

}  // namespace
