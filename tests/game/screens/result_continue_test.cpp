// A match's medals: stored once when the result is decided (the new-skin flag's rules with them),
// nothing more on continuing, and the medal achievements, highest first and only where the
// platform has achievements.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/recording_sdk_impl.h"
#include "game/scenes/ScreenScenes.h"
#include "game/screens/GameResultPopCtr.h"
#include "game/screens/HomeUICtr.h"

namespace {

// Medals are tested without playing a match: continueWith() stores a reward and then taps on
// through a bare popup. The recording SDK keeps the platform calls, which unlocks() filters. The
// settings are declared before the world, so they outlive it.
struct ResultContinue : ::testing::Test {
    sdk_test::InstallRecordingImpl sdk;
    engine::SettingsStore settings;
    std::unique_ptr<engine::World> world;

    // haveNewSkinUnlock is static and would carry over from another test, so it is cleared both
    // here and in TearDown.
    void SetUp() override {
        GameWorld::setSettings(&settings);
        world = std::make_unique<engine::World>(engine::World::Options{1, true});
        GameWorld::set(world.get());
        GameWorld::setDataDir(SUITSTORM_SOURCE_DATA_DIR);
        RegisterScreenTemplates(*world);
        GameUtil::CreateLoaded();
        HomeUICtr::haveNewSkinUnlock = false;
    }
    // The world is destroyed while GameWorld still points to it and to the settings, so anything
    // that looks them up during destruction finds them. Clearing the pointers first would leave it
    // with null.
    void TearDown() override {
        HomeUICtr::haveNewSkinUnlock = false;
        world.reset();
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
    }
    // The table is a JSON array pasted in as it stands, so "[]" gives a valid configuration with
    // no skins.
    void skins(const std::string& table) {
        const std::string names = "Ann\nBob\n";
        GameUtil::Instance().ApplyConfiguration("{\"heroSkins\": " + table + "}", std::vector<uint8_t>(names.begin(), names.end()));
    }
    // A result that gives `reward` medals, with `before` stored: decided, then continued.
    void continueWith(int before, int reward) {
        // StoreMedals adds the reward to this count. The popup belongs to no match here, so its
        // own reward is filled in by hand before the tap that continues.
        settings.setInt("Medal", before);
        GameResultPopCtr::StoreMedals(reward);
        auto* pop = world->createObject("ResultPopup")->addComponent<GameResultPopCtr>();
        pop->_myMedalReward = reward;
        pop->OnClickTapHome();
    }
    std::vector<std::string> unlocks() const {
        std::vector<std::string> out;
        // "UnlockAchievement" has 17 characters and one separator follows it, so substr(18) leaves
        // just the achievement's id.
        for (const std::string& c : sdk.record->calls)
            if (c.rfind("UnlockAchievement", 0) == 0) out.push_back(c.substr(18));
        return out;
    }
};

// A threshold is crossed when the count was below it before and is at or above it after. 80 + 20
// reaches 100 and counts; 100 + 20 does not, since 100 was already there. A threshold of 0 can't
// be crossed, because no count starts below it.
TEST_F(ResultContinue, TheNewSkinFlagIsSetOnlyWhenThisRewardCrossesAThreshold) {
    struct Case {
        const char* what;
        const char* table;
        int before, reward;
        bool flag;
    } cases[] = {
        {"90 + 20 passes 100", R"([{"unlockMedal": 0, "heroNO": "1"}, {"unlockMedal": 100, "heroNO": "2"}])", 90, 20, true},
        {"exactly reaching 100", R"([{"unlockMedal": 100, "heroNO": "2"}])", 80, 20, true},
        {"100 before: already unlocked", R"([{"unlockMedal": 100, "heroNO": "2"}])", 100, 20, false},
        {"a reward of 0", R"([{"unlockMedal": 100, "heroNO": "2"}])", 90, 0, false},
        {"a free skin is never new", R"([{"unlockMedal": 0, "heroNO": "1"}])", 0, 30, false},
        {"no skin table: the test is skipped", "[]", 90, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag stays set once raised, so without this the first case would decide all those
        // after it.
        HomeUICtr::haveNewSkinUnlock = false;
        skins(c.table);
        continueWith(c.before, c.reward);
        EXPECT_EQ(HomeUICtr::haveNewSkinUnlock, c.flag);
        EXPECT_EQ(settings.getInt("Medal"), c.before + c.reward) << "stored once, on deciding, not again on continuing";
    }
}

TEST_F(ResultContinue, MedalsStopAtTheLargestCountInsteadOfWrapping) {
    skins("[]");
    // 2147483637 + 30 does not fit in a 32-bit int, so the sum has to be capped before it is
    // stored. The second call starts from the full count, where even 5 more would overflow.
    continueWith(2147483647 - 10, 30);
    EXPECT_EQ(settings.getInt("Medal"), 2147483647);
    GameResultPopCtr::StoreMedals(5);
    EXPECT_EQ(settings.getInt("Medal"), 2147483647);
}

TEST_F(ResultContinue, OnceSetTheFlagStaysSetWhateverLaterMatchesBring) {
    skins(R"([{"unlockMedal": 100, "heroNO": "2"}])");
    HomeUICtr::haveNewSkinUnlock = true;
    // Going from 500 to 500 crosses nothing. Code that assigned the outcome of the test, instead
    // of raising the flag when it holds, would clear it here.
    continueWith(500, 0);
    EXPECT_TRUE(HomeUICtr::haveNewSkinUnlock);
}

TEST_F(ResultContinue, MedalAchievementsAreReportedHighestFirstWhereSupported) {
    struct Case {
        int total;
        bool supported;
        std::vector<std::string> want;
    } cases[] = {
        {1200, true, {"achievement_1000", "achievement_500", "achievement_300", "achievement_100"}},
        {650, true, {"achievement_500", "achievement_300", "achievement_100"}},
        {99, true, {}},
        {1200, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + (c.supported ? " supported" : " unsupported"));
        // The record gathers calls across the whole test, so the unlocks of the previous case
        // would be counted again without this.
        sdk.record->calls.clear();
        sdk.record->supportAchievement = c.supported;
        // Achievements follow the total reached and not the step taken: 1150 + 50 was past 1000
        // beforehand and still reports all four. 600 + 50 reports the three up to 500, and 49 + 50
        // ends one medal short of the first.
        continueWith(c.total - 50, 50);
        EXPECT_EQ(unlocks(), c.want);
    }
}

}  // namespace
