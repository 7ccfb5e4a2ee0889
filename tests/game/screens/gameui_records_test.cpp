// The end of a match as the player's records and the platform see it: every ending of the table,
// the reports in order with and without achievement support, one save, and the pause before the
// result popup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "ScreensMatchFixture.h"
#include "game/foundation/PlayerRecords.h"
#include "game/screens/GameResultPopCtr.h"

namespace {

// One row of the ending table. Whether the match counts as won and which view the popup shows are
// separate columns, because running out of time, or None with the hero gone, is no win and yet
// shows the ranking.
struct Ending {
    const char* what;
    HeroDeadWay ending;
    // When true the test calls leave() before end(), so the match ends with the player's hero dead
    // and its crowd empty.
    bool playerLeft;
    bool win;
    int pause;  // seconds before the popup
    bool rankingView;
};

const Ending kEndings[] = {
    {"a win", HeroDeadWay::None, false, true, 1, true},
    {"None although the player's hero left", HeroDeadWay::None, true, false, 1, true},
    {"killed", HeroDeadWay::BeKilled, true, false, 1, false},
    {"the hero fell into a hole", HeroDeadWay::HeroFallInHole, true, false, 2, false},
    {"the last soldier fell into a hole", HeroDeadWay::AllSoldierFallInHole, true, false, 1, false},
    {"the clock ran out", HeroDeadWay::Timeout, false, false, 1, true},
};

// Gives each test a settings file of its own on disk, so a second store opened on the same path
// can tell what was really saved from what is still in memory.
struct GameUiRecords : ScreensMatch {
    std::filesystem::path dir;
    std::unique_ptr<engine::SettingsStore> file;

    void SetUp() override {
        ScreensMatch::SetUp();
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/suitstorm-records-XXXXXX";
        dir = mkdtemp(tmpl);
        file = std::make_unique<engine::SettingsStore>((dir / "settings.txt").string());
        // GameWorld gets a bare pointer while the fixture keeps ownership, so the store has to
        // outlive the match that uses it.
        GameWorld::setSettings(file.get());
    }
    void TearDown() override {
        // The match goes first, while the store it was handed still exists; the folder goes last,
        // once the store is gone.
        ScreensMatch::TearDown();
        file.reset();
        std::filesystem::remove_all(dir);
    }
    engine::SettingsStore& store() { return *file; }
    // The player's hero leaves as the match would have it: gone, with its crowd.
    void leave(HeroDeadWay way) {
        me()->isDead = true;
        // A hero that is gone needs some way of having died, so None, which stands for no death,
        // is turned into BeKilled.
        me()->deadWay = way == HeroDeadWay::None ? HeroDeadWay::BeKilled : way;
        while (me()->SoldierCount() > 0) {
            // The pointer is taken before RemoveSoldier changes the list, because the object still
            // has to be destroyed afterwards. The loop ends only because RemoveSoldier lowers
            // SoldierCount().
            Soldier* s = me()->_soldiers.back().get();
            me()->RemoveSoldier(s);
            world->destroy(&s->object());
        }
    }
};

// The counters start at unlike, non-zero values so that adding, resetting and leaving alone can be
// told apart: a win takes the streak from 2 to 3, any other ending takes it to 0, and WinCount
// goes to 8 or stays at 7.
TEST_F(GameUiRecords, EveryEndingUpdatesTheRecordsAndOpensThePopupAfterItsPause) {
    for (const Ending& e : kEndings) {
        SCOPED_TRACE(e.what);
        store().setInt("PlayTimes", 4);
        store().setInt("WinCount", 7);
        store().setInt("ContiuneWinCount", 2);
        store().setInt("SoldierCout", 100);
        store().setInt("AddSolderCount", 40);
        store().setInt("KillHeroCount", 3);
        // Puts the starting values on disk, so the store read back later differs from them only if
        // the end of the match saved its changes.
        store().save();
        play();
        // A fatal failure inside play() leaves play() alone, not this test, so the test has to
        // look for it and return by itself.
        if (HasFatalFailure()) return;
        freezeComputers();
        // Switched on by hand, so finding it inactive later shows that the end of the match hid
        // it.
        mgr()->tutorial->setActive(true);
        me()->killedHeros.push_back(ai(0));
        if (e.playerLeft) leave(e.ending);
        // Taken after leave() and before end(). Each soldier counts three; where the player left,
        // the crowd is 0 and the soldier totals must stay at 100 and 40.
        const int crowd = 3 * me()->SoldierCount();
        end(e.ending);

        EXPECT_FALSE(store().dirty()) << "everything written is saved";
        engine::SettingsStore reread(store().path());
        EXPECT_EQ(reread.getInt("PlayTimes"), 5);
        EXPECT_EQ(reread.getInt("WinCount"), e.win ? 8 : 7);
        EXPECT_EQ(reread.getInt("ContiuneWinCount"), e.win ? 3 : 0);
        EXPECT_EQ(reread.getInt("SoldierCout"), 100 + crowd);
        EXPECT_EQ(reread.getInt("AddSolderCount"), 40 + crowd);
        EXPECT_EQ(reread.getInt("KillHeroCount"), 4);
        EXPECT_FALSE(mgr()->tutorial->activeSelf());

        const int took = untilPopup(200);
        // The pause is measured in frames at 60 to the second, give or take one: 119 to 121 for
        // the hero's fall into a hole, 59 to 61 for the other endings.
        EXPECT_NEAR(took, 60 * e.pause, 1);
        frames(80);
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(!resultRows().empty(), e.rankingView);
        EXPECT_EQ(world->findObjectOfType<GameResultFailItem>() != nullptr, !e.rankingView);
        // Run by hand so that the next row gets a new match, folder and store. The SetUp after the
        // last row is the one the framework's own TearDown undoes.
        TearDown();
        SetUp();
    }
}

TEST_F(GameUiRecords, AWinReportsEveryThresholdReachedInOrderAskingOnlyWhereItMust) {
    for (bool supported : {true, false}) {
        SCOPED_TRACE(supported ? "achievements supported" : "achievements not supported");
        sdk.record->supportAchievement = supported;
        // Wins, streak and kills all stand one short of 20, so this single win with one kill
        // brings each of them to its threshold at once.
        store().setInt("WinCount", 19);
        store().setInt("ContiuneWinCount", 19);
        store().setInt("KillHeroCount", 19);
        store().setInt("SoldierCout", 5);
        store().setInt("AddSolderCount", 990);
        play(MatchOf(1, 34));
        if (HasFatalFailure()) return;
        freezeComputers();
        me()->killedHeros.push_back(ai(0));
        const int crowd = 3 * me()->SoldierCount();
        // The expected list holds only for a crowd in this range. With 990 soldiers stored, the
        // total ends between 1090 and 1289: past 1000, but short of the next threshold at 2000.
        ASSERT_GE(crowd, 100);
        ASSERT_LT(crowd, 300);
        end(HeroDeadWay::None);
        std::vector<std::string> want = {
            "SupportLeaderboard",
            "SubmitScore leaderboard_soldiers " + std::to_string(5 + crowd),
            "SupportLeaderboard",
            "SubmitScore leaderboard_won_matches 20",
            "UnlockAchievement achievement_20_2",
        };
        // A streak of 20 reaches all three thresholds, lowest first, and support is asked anew
        // before each. Without support the question remains and the unlock drops out.
        for (const char* streak : {"achievement_win_5_matches", "achievement_win_10_matches", "achievement_win_20_matches"}) {
            want.push_back("SupportAchievement");
            if (supported) want.push_back(std::string("UnlockAchievement ") + streak);
        }
        for (const char* id : {"achievement_20", "achievement_100_4", "achievement_1000_2"})
            want.push_back(std::string("UnlockAchievement ") + id);
        EXPECT_EQ(reports(), want);
        TearDown();
        SetUp();
    }
}

TEST_F(GameUiRecords, ALossReportsTheSoldiersAndTheLifetimeThresholdsOnly) {
    // Far above the win thresholds, so a loss that reported wins by mistake would add entries to
    // the list.
    store().setInt("WinCount", 600);
    store().setInt("KillHeroCount", 119);
    store().setInt("AddSolderCount", 6000);
    play();
    if (HasFatalFailure()) return;
    freezeComputers();
    me()->killedHeros.push_back(ai(0));
    leave(HeroDeadWay::BeKilled);
    end(HeroDeadWay::BeKilled);
    // The crowd is already gone here, so this is 0, and with no earlier total stored the score
    // sent is 0 as well. The kill and soldier thresholds come highest first, unlike the streaks of
    // a win.
    const int crowd = 3 * me()->SoldierCount();
    EXPECT_EQ(reports(), (std::vector<std::string>{
                             "SupportLeaderboard",
                             "SubmitScore leaderboard_soldiers " + std::to_string(crowd),
                             "UnlockAchievement achievement_100_2",
                             "UnlockAchievement achievement_50",
                             "UnlockAchievement achievement_20",
                             "UnlockAchievement achievement_5000",
                             "UnlockAchievement achievement_2000",
                             "UnlockAchievement achievement_1000_2",
                         }))
        << "120 kills reach three thresholds; a loss neither counts a win nor reports one";
}

TEST_F(GameUiRecords, TheBestsAreKeptBesideTheCounters) {
    struct Case {
        const char* what;
        bool win;
        int bestPlace, bestCrowd, longest;  // stored before
        int wantPlace, wantLongest;
        bool crowdBetter;
    } cases[] = {
        {"a first win", true, 0, 0, 0, 1, 1, true},
        {"a win that lengthens the streak past the longest", true, 3, 3, 2, 1, 3, true},
        {"a loss keeps the bests", false, 1, 9999, 7, 1, 7, false},
        {"a loss records the crowd led before the fall", false, 1, 0, 7, 1, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A place of 0 stands for no record, so the key is left out altogether rather than stored
        // as 0.
        if (c.bestPlace) store().setInt(KEY_BEST_PLACE, c.bestPlace);
        store().setInt(KEY_BEST_CROWD, c.bestCrowd);
        store().setInt(KEY_LONGEST_WIN_STREAK, c.longest);
        // The running streak starts level with the longest, so one win must raise both, as from 2
        // to 3, while a loss ends the run and leaves the longest at 7.
        store().setInt("ContiuneWinCount", c.longest);
        play();
        if (HasFatalFailure()) return;
        freezeComputers();
        if (!c.win) leave(HeroDeadWay::BeKilled);
        else mgr()->_heros = {me(), ai(0), ai(1), ai(2)};
        // The best crowd is the largest the player led, not what was left at the end.
        const int crowd = 3 * me()->PeakSoldierCount();
        // With a peak of 0, a crowd that was recorded could not be told from a stored best of 0.
        ASSERT_GT(crowd, 0);
        end(c.win ? HeroDeadWay::None : HeroDeadWay::BeKilled);
        engine::SettingsStore reread(store().path());
        EXPECT_EQ(reread.getInt(KEY_BEST_PLACE), c.wantPlace);
        EXPECT_EQ(reread.getInt(KEY_BEST_CROWD), c.crowdBetter ? crowd : c.bestCrowd);
        EXPECT_EQ(reread.getInt(KEY_LONGEST_WIN_STREAK), c.wantLongest);
        TearDown();
        SetUp();
    }
}

TEST_F(GameUiRecords, TheFootstepsStopWhenTheMatchEnds) {
    play();
    if (HasFatalFailure()) return;
    AudioManager* audio = AudioManager::Instance();
    engine::AudioSource* walk = audio->GetMusicByPath("Audio/walk");
    ASSERT_TRUE(walk) << "the footsteps play through the match";
    EXPECT_TRUE(walk->isPlaying());
    EXPECT_TRUE(walk->loop());
    end(HeroDeadWay::Timeout);
    frames(2);
    // Looked up again rather than reusing the old pointer, since the source may be gone by now.
    // Silent or gone will both do here; once the popup is up it must be gone.
    walk = audio->GetMusicByPath("Audio/walk");
    EXPECT_TRUE(!walk || !walk->isPlaying());
    untilPopup();
    EXPECT_EQ(audio->GetMusicByPath("Audio/walk"), nullptr) << "and do not come back with the result";
}

// The achievements screen lists what the game reports: every id a match and its result can
// unlock, with everything reached, is on the list, and nothing on the list is never reported.
TEST_F(GameUiRecords, EveryAchievementTheGameReportsIsListed) {
    for (auto [key, value] : {std::pair{"WinCount", 999}, {"ContiuneWinCount", 99}, {"KillHeroCount", 999},
                              {"AddSolderCount", 9999}, {"Medal", 5000}})
        store().setInt(key, value);
    play(MatchOf(1, 110));
    if (HasFatalFailure()) return;
    freezeComputers();
    // The list also holds an achievement for a very large crowd, so a smaller one would leave the
    // two sets unequal for the wrong reason.
    ASSERT_GE(3 * me()->SoldierCount(), 300);
    end(HeroDeadWay::None);
    untilWaiting();
    if (HasFatalFailure()) return;
    // Leaving through the popup lets whatever the result screen reports join what the end of the
    // match reported, before the calls are gathered.
    popup()->OnClickTapHome();
    // Sets, because neither order nor repeats matter here; comparing them for equality catches a
    // reported id that is not listed as well as a listed one that is not reported.
    std::set<std::string> reported, listed;
    for (const std::string& c : sdk.record->calls)
        if (c.rfind("UnlockAchievement ", 0) == 0) reported.insert(c.substr(18));
    for (const AchievementInfo& a : Achievements()) listed.insert(a.id);
    EXPECT_EQ(reported, listed);
}

}  // namespace
