// The game's own records, achievements and page screens: the desktop services open them over the
// home screen once installed, each shows what is stored, the page reads as text and scrolls, and
// every achievement the end of a match can report is listed.
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "engine/io/Paths.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/PlayerRecords.h"
#include "game/platform/DefaultSDKImpl.h"
#include "game/platform/LocalViews.h"
#include "game/screens/InfoPopups.h"
#include "loading_screens_fixture.h"

namespace {

// Opens the home screen in a new world on each call and waits out its appearance, so the popups
// come up over a finished screen.
struct InfoScreens : ScreensWorld {
    void TearDown() override {
        // The installed views are static and would otherwise still be there for the next test,
        // which may count on starting without them.
        Supports::LocalViews::Current() = {};
        ScreensWorld::TearDown();
    }
    void openHome() {
        make();
        world->registerScene("HomeScene", 1, BuildHomeScene);
        world->loadScene("HomeScene");
        world->applyPendingLoads();
        seconds(2.7f);
    }
    template <class T>
    T* shown() const {
        return world->findObjectOfType<T>();
    }
};

}  // namespace

TEST_F(InfoScreens, TheDesktopServicesOpenTheGamesOwnScreensOnceInstalled) {
    openHome();
    // Made before the screens are installed and kept in use afterwards: its answers must change
    // with the installation, so they cannot be settled when it is constructed.
    Supports::DefaultSDKImpl desktop;
    EXPECT_FALSE(desktop.SupportLeaderboard());
    EXPECT_FALSE(desktop.SupportAchievement());
    EXPECT_FALSE(desktop.HasRewardedVideo());
    desktop.ShowLeaderboard("leaderboard_won_matches");
    EXPECT_EQ(shown<RecordsPopCtr>(), nullptr) << "nothing to show before the screens are installed";

    InstallLocalScreens();
    EXPECT_TRUE(desktop.SupportLeaderboard());
    EXPECT_TRUE(desktop.SupportAchievement());
    desktop.ShowLeaderboard("leaderboard_won_matches");
    frames(40);
    RecordsPopCtr* records = shown<RecordsPopCtr>();
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->isOpen());
    // The popup hangs under the home screen's own transform, so it belongs to that screen and not
    // to the world at large.
    EXPECT_EQ(records->transform().parent(), &world->findObjectOfType<HomeUICtr>()->transform());
    EXPECT_TRUE(ClosablePopup::CloseTop(*world));
    // Closing takes a moment, and the object is gone only after it.
    seconds(0.6f);
    EXPECT_EQ(shown<RecordsPopCtr>(), nullptr) << "closed";

    desktop.ShowAchievement();
    frames(40);
    EXPECT_TRUE(shown<AchievementsPopCtr>());
    // Opened while the achievements are still up, so there are two popups for Top() to choose
    // between.
    EXPECT_TRUE(desktop.ShowPage(GameConsts::PRIVACY));
    frames(40);
    ASSERT_TRUE(shown<PagePopCtr>());
    EXPECT_EQ(ClosablePopup::Top(*world), shown<PagePopCtr>()) << "the newest on top";
}

// The rows come in a set order: matches, wins, kills, best place, best crowd, longest streak.
// Counts that were not stored read 0, but a place or crowd without a record reads "-". A place
// gets its ordinal, so 2 is "2nd", and a crowd its sign, so 96 is "x96".
TEST_F(InfoScreens, TheRecordsScreenShowsTheStoredStatistics) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;
        std::vector<std::string> shown;
    } cases[] = {
        {"a first run", {}, {"0", "0", "0", "-", "-", "0"}},
        {"a player's history",
         {{"PlayTimes", 12}, {"WinCount", 5}, {"KillHeroCount", 9}, {KEY_BEST_PLACE, 2}, {KEY_BEST_CROWD, 96}, {KEY_LONGEST_WIN_STREAK, 3}},
         {"12", "5", "9", "2nd", "x96", "3"}},
        {"records from before the bests were kept: the present streak counts",
         {{"PlayTimes", 3}, {"WinCount", 3}, {"ContiuneWinCount", 3}},
         {"3", "3", "0", "-", "-", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings = engine::SettingsStore();
        // Stored before the screens open, with the keys a case does not name left out, since an
        // absent key is part of what is tested. In the last case the running streak of 3 stands in
        // for the longest.
        for (auto [key, value] : c.stored) settings.setInt(key, value);
        openHome();
        InstallLocalScreens();
        Supports::DefaultSDKImpl().ShowLeaderboard("leaderboard_won_matches");
        frames(40);
        RecordsPopCtr* records = shown<RecordsPopCtr>();
        ASSERT_TRUE(records);
        ASSERT_EQ(records->rows.size(), 6u);
        std::vector<std::string> texts;
        for (auto& row : records->rows) texts.push_back(row.value.get()->text());
        EXPECT_EQ(texts, c.shown);
        // The next pass makes a new world, so the views installed for this one are dropped before
        // it.
        Supports::LocalViews::Current() = {};
    }
}

TEST_F(InfoScreens, TheAchievementsScreenShowsEachWithItsProgressAndWhetherItIsUnlocked) {
    // 25 wins are past the goal of 20 and exactly half of 50, which gives a finished row and a
    // half-filled bar from one value.
    settings.setInt("WinCount", 25);
    settings.setInt("Medal", 1200);
    openHome();
    InstallLocalScreens();
    Supports::DefaultSDKImpl().ShowAchievement();
    frames(40);
    AchievementsPopCtr* pop = shown<AchievementsPopCtr>();
    ASSERT_TRUE(pop);
    const std::vector<AchievementInfo>& all = Achievements();
    // The rows follow the order of the list, and the lookup below finds a row by its achievement's
    // index, so the sizes must agree before any row is touched.
    ASSERT_EQ(pop->rows.size(), all.size());
    auto row = [&](const std::string& id) -> AchievementsPopCtr::Row& {
        for (size_t i = 0; i < all.size(); ++i)
            if (id == all[i].id) return pop->rows[i];
        // An unknown id is recorded as a failure, and the first row is returned only so that the
        // reference refers to something.
        ADD_FAILURE() << id;
        return pop->rows[0];
    };
    EXPECT_EQ(row("achievement_20_2").title.get()->text(), "Win 20 matches");
    EXPECT_EQ(row("achievement_20_2").progress.get()->text(), "DONE");
    EXPECT_EQ(row("achievement_20_2").icon.get()->sprite(), pop->unlockedIcon);
    EXPECT_EQ(row("achievement_50_2").progress.get()->text(), "25 / 50");
    EXPECT_EQ(row("achievement_50_2").icon.get()->sprite(), pop->lockedIcon);
    EXPECT_FLOAT_EQ(row("achievement_50_2").bar.get()->sizeDelta().x, pop->barWidth * 0.5f);
    // 25 of 20 would be a bar one and a quarter times as wide; it has to stop at the full width.
    EXPECT_FLOAT_EQ(row("achievement_20_2").bar.get()->sizeDelta().x, pop->barWidth) << "at most full";
    EXPECT_EQ(row("achievement_20").progress.get()->text(), "0 / 20");
    EXPECT_EQ(row("achievement_1000").progress.get()->text(), "DONE");
}

TEST_F(InfoScreens, HtmlBecomesParagraphsOfPlainText) {
    // One page with every case at once: style, script and comment vanish with their contents, runs
    // of white space shrink to one space, known entities are decoded and the unknown &bogus; stays
    // as written. A line break splits a list item without a second bullet, and a paragraph that is
    // not closed still counts.
    PageText p = ReadPageText(
        "<html><head><title>A &amp; B</title><style>p{color:red}</style></head><body><h1>A &amp; B</h1>"
        "<p>One\n   two&nbsp;three &lt;4&gt; &#8212; &#x41;&bogus;</p><!-- <p>hidden</p> --><ul><li>first</li><li>second<br>line</li></ul>"
        "<script>var x = '<p>no</p>';</script><p>last");
    EXPECT_EQ(p.title, "A & B");
    EXPECT_EQ(p.paragraphs, (std::vector<std::string>{"One two three <4> \u2014 A&bogus;", "\u2022 first", "\u2022 second", "line", "last"}));
    EXPECT_EQ(p.headings, (std::vector<bool>{false, false, false, false, false})) << "the title's heading is not repeated";
    // One flag for each paragraph, in step with it. This heading differs from the title, so it is
    // kept and marked.
    EXPECT_EQ(ReadPageText("<title>T</title><h2>What</h2><p>Text</p>").headings, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ReadPageText("").paragraphs.empty());
    EXPECT_EQ(ReadPageText("<p>cut <b").paragraphs, (std::vector<std::string>{"cut"})) << "a cut tag ends the text";
}

TEST_F(InfoScreens, APageIsShownAsTextThatScrollsByDraggingAndStaysWithinThePage) {
    openHome();
    InstallLocalScreens();
    // A long page of our own in place of the shipped data folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("suitstorm-page-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The stream has a block of its own so that the file is closed, and its text written out,
        // before the page is opened.
        std::ofstream f(dir / "long.html");
        f << "<title>Long</title>";
        for (int i = 1; i <= 80; ++i) f << "<p>Paragraph " << i << " of the long page.</p>";
    }
    const std::string shipped = world->service<engine::Paths>().shippedDataDir();
    world->service<engine::Paths>().setShippedDataDir(dir.string());
    Supports::DefaultSDKImpl().ShowPage("long.html");
    frames(40);
    // The page has been read by now, so the real folder can be put back and the temporary one
    // removed; the scrolling below works from the text the popup holds.
    world->service<engine::Paths>().setShippedDataDir(shipped);
    std::filesystem::remove_all(dir);
    PagePopCtr* page = shown<PagePopCtr>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title.get()->text(), "Long");
    const int total = static_cast<int>(page->Lines().size());
    // If everything fitted there would be nowhere to scroll, and the checks below would prove
    // nothing.
    ASSERT_GT(total, page->VisibleLines());
    EXPECT_EQ(page->Lines().front(), "Paragraph 1 of the long page.");
    // The space after the 1 matters: without it, "Paragraph 10" would pass as the first line too.
    EXPECT_EQ(page->body.get()->text().rfind("Paragraph 1 ", 0), 0u);
    EXPECT_EQ(page->body.get()->text().find('<'), std::string::npos) << "no heading, no markup";

    // A drag upwards, with the mouse or a finger, moves on through the page.
    auto& input = world->service<engine::Input>();
    const engine::Vec2 at = centreOf(*page->bodyArea.get()->object().getComponent<engine::Graphic>());
    for (bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "a finger" : "the mouse");
        // Far more than the page is long, so it returns to the top whatever the pass before left
        // behind.
        page->ScrollBy(-1000);
        // Each step is 30 further up than the last, so ten of them drag the text 300 in all; y
        // grows upwards.
        auto step = [&](int i) { return engine::Vec2{at.x, at.y + 30.f * static_cast<float>(i)}; };
        finger ? input.feedTouchDown(1, at) : input.feedPointerDown(at);
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            finger ? input.feedTouchMove(1, step(i)) : input.feedPointerMove(step(i));
            frames(1);
        }
        finger ? input.feedTouchUp(1, step(10)) : input.feedPointerUp(step(10));
        frames(2);
        const int after = page->FirstLine();
        EXPECT_GT(after, 3);
        // The body shows the text from the first visible line on, so it must begin with exactly
        // the line that FirstLine() names.
        EXPECT_EQ(page->body.get()->text().rfind(page->Lines()[static_cast<size_t>(after)], 0), 0u);
        input.feedPointerMove(step(20));  // the drag is over: moving on moves nothing
        frames(2);
        EXPECT_EQ(page->FirstLine(), after);
    }

    page->ScrollBy(-1000);
    EXPECT_EQ(page->FirstLine(), 0);
    page->ScrollBy(1000);
    // The furthest first line is the total less what fits: 80 lines with 20 visible would stop at
    // 60.
    EXPECT_EQ(page->FirstLine(), total - page->VisibleLines()) << "the last line at the bottom, no further";
}

TEST_F(InfoScreens, APageNameThatIsAPathIsNotRead) {
    openHome();
    InstallLocalScreens();
    // A step up, an absolute path, a file in a subfolder and a hidden name: each must end at the
    // same notice instead of the file's contents.
    for (const char* bad : {"../GameConfig.json", "/etc/passwd", "UI/screens.xml", ".hidden"}) {
        SCOPED_TRACE(bad);
        Supports::DefaultSDKImpl().ShowPage(bad);
        frames(40);
        PagePopCtr* page = shown<PagePopCtr>();
        ASSERT_TRUE(page);
        std::string said;
        // The notice may be wrapped over several lines, so they are joined with spaces before
        // comparing.
        for (const std::string& line : page->Lines()) said += (said.empty() ? "" : " ") + line;
        EXPECT_EQ(said, "This page is missing from the game's data.");
        page->Close();
        // Waits until the closed page is gone, or the next pass could find this one and check the
        // wrong popup.
        seconds(0.6f);
    }
}
