// The screens at the shapes players use: the corner controls of the home screen and the match
// display stay on screen, a margin clear of every edge and of the display's safe area, and a tall
// phone that reports no safe area still keeps room at the top for its status bar and corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "ScreensMatchFixture.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/screens/PauseCtr.h"
#include "game/screens/TurnPhoneHint.h"
#include "game/screens/UiKit.h"
#include "loading_screens_fixture.h"

namespace {

using Insets = engine::Screen::Insets;

struct Shape {
    const char* name;
    int w, h;
    Insets safe;
};
const Shape kShapes[] = {
    {"reference phone", 720, 1280, {}},
    {"tall phone", 1080, 2340, {}},
    {"tall phone with a notch", 1080, 2340, {0, 140, 0, 100}},
    {"tablet", 768, 1024, {}},
    {"desktop landscape", 1280, 720, {}},
    {"full HD window", 1920, 1080, {}},
    {"phone held sideways", 844, 390, {}},
    {"phone held sideways, notch on the left", 844, 390, {47, 0, 47, 21}},
    {"small browser phone", 390, 844, {}},
    {"small phone", 360, 640, {}},
};

// Pixels per canvas unit: the whole reference layout fits.
float ScaleOf(const Shape& s) { return std::min(s.w / uikit::kRefWidth, s.h / uikit::kRefHeight); }

// How far the rectangle keeps from the edges of the screen's safe part, in pixels; negative means
// over them.
Insets ClearOf(const engine::Rect& r, const Shape& s) {
    return {r.x - s.safe.left, s.h - s.safe.top - (r.y + r.height), s.w - s.safe.right - (r.x + r.width),
            r.y - s.safe.bottom};
}

// `margin` in canvas units; half a pixel is rounding.
void ExpectClear(const std::string& what, const engine::Rect& r, const Shape& s, float margin) {
    const Insets c = ClearOf(r, s);
    const float px = margin * ScaleOf(s) - 0.5f;
    EXPECT_GE(c.left, px) << what;
    EXPECT_GE(c.top, px) << what;
    EXPECT_GE(c.right, px) << what;
    EXPECT_GE(c.bottom, px) << what;
    if (s.h > 2 * s.w && s.safe.top == 0) {
        EXPECT_GE(c.top, 0.03f * s.h) << what << ": room for a status bar";
    }
}

engine::Rect RectOf(engine::World& w, const char* name) {
    engine::Object* o = w.find(name);
    if (!o) {
        ADD_FAILURE() << "no " << name;
        return {};
    }
    return o->getComponent<engine::RectTransform>()->worldRect();
}

struct HomeLayout : ScreensWorld {};
struct MatchLayout : ScreensMatch {};

}  // namespace

TEST(SafeAreaEdges, InsetsBecomeCanvasUnitsPlusTheMargin) {
    struct Case {
        const char* what;
        engine::Vec2 screen;
        Insets in;
        float scale, margin;
        Insets want;
    };
    const Case cases[] = {
        {"no insets", {720, 1280}, {}, 1, 12, {12, 12, 12, 12}},
        {"insets in pixels at twice the scale", {1440, 2560}, {20, 80, 40, 60}, 2, 0, {10, 40, 20, 30}},
        {"a sideways phone's notch on the left", {2532, 1170}, {141, 0, 141, 63}, 0.914f, 6,
         {141 / 0.914f + 6, 6, 141 / 0.914f + 6, 63 / 0.914f + 6}},
        {"a tall phone telling nothing keeps a status bar's room", {1080, 2340}, {}, 1.5f, 0,
         {0, 2340 * 0.035f / 1.5f, 0, 2340 * 0.015f / 1.5f}},
        {"a tall phone's own larger notch wins", {1080, 2340}, {0, 150, 0, 0}, 1.5f, 0, {0, 100, 0, 2340 * 0.015f / 1.5f}},
        {"a broken scale counts as 1", {720, 1280}, {10, 10, 10, 10}, 0, 2, {12, 12, 12, 12}},
    };
    for (const Case& c : cases) {
        const Insets got = uikit::SafeArea::Edges(c.screen, c.in, c.scale, c.margin);
        EXPECT_NEAR(got.left, c.want.left, 1e-3) << c.what;
        EXPECT_NEAR(got.top, c.want.top, 1e-3) << c.what;
        EXPECT_NEAR(got.right, c.want.right, 1e-3) << c.what;
        EXPECT_NEAR(got.bottom, c.want.bottom, 1e-3) << c.what;
    }
}

TEST(ScreenSafeArea, NegativeOrNonFiniteDistancesCountAsNone) {
    engine::World world(engine::World::Options{1, true});
    engine::Screen& screen = world.service<engine::Screen>();
    EXPECT_EQ(screen.safeArea(), Insets{}) << "a desktop window has none";
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    screen.setSafeArea({-5, nan, inf, 30});
    EXPECT_EQ(screen.safeArea(), (Insets{0, 0, 0, 30}));
    screen.setSafeArea({1, 2, 3, 4});
    EXPECT_EQ(screen.safeArea(), (Insets{1, 2, 3, 4}));
}

TEST_F(HomeLayout, CornerControlsKeepClearOfEdgesAndSafeArea) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        make(s.w, s.h);
        world->service<engine::Screen>().setSafeArea(s.safe);
        world->registerScene("HomeScene", 1, BuildHomeScene);
        world->loadScene("HomeScene");
        world->applyPendingLoads();
        seconds(2.7f);  // past the staged appearance
        world->service<engine::UiSystem>().layout();
        for (const char* name : {"Medals", "Achievements", "Leaderboard", "Terms", "Privacy", "BtnSetting"})
            ExpectClear(name, RectOf(*world, name), s, 20);
        world.reset();
    }
}

TEST_F(MatchLayout, PlatesPauseAndEveryRankingRowKeepClearOfEdgesAndSafeArea) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        start(MatchOf(3));
        world->service<engine::Screen>().set(s.w, s.h);
        world->service<engine::Screen>().setSafeArea(s.safe);
        RegisterScreenTemplates(*world);
        untilPlay();
        frames(60);  // every row has slid in, the last one 0.4 s after the first
        world->service<engine::UiSystem>().layout();
        ExpectClear("clock", ui()->timeBar->worldRect(), s, 12);
        ExpectClear("kills", ui()->killBar->worldRect(), s, 12);
        ExpectClear("pause", RectOf(*world, "BtnPause"), s, 12);
        ASSERT_EQ(ui()->_gameLeadItems.size(), 4u);
        for (size_t i = 0; i < ui()->_gameLeadItems.size(); ++i)
            ExpectClear("row " + std::to_string(i), ui()->_gameLeadItems[i]->object().getComponent<engine::RectTransform>()->worldRect(), s, 12);
        world.reset();
    }
}

// Before play the rows and bars wait off the screen: not a sliver of them shows, whatever the
// margin and the safe area push the corners in by.
TEST_F(MatchLayout, RowsAndBarsWaitWhollyOffTheScreen) {
    for (const Shape& s : {kShapes[0], kShapes[2], kShapes[7]}) {
        SCOPED_TRACE(s.name);
        start(MatchOf(3));
        world->service<engine::Screen>().set(s.w, s.h);
        world->service<engine::Screen>().setSafeArea(s.safe);
        frames(2);  // the display sets itself up on its first frame, for this screen
        ASSERT_FALSE(mgr()->IsStarted());
        world->service<engine::UiSystem>().layout();
        ASSERT_EQ(ui()->_gameLeadItems.size(), 4u);
        for (size_t i = 0; i < ui()->_gameLeadItems.size(); ++i)
            EXPECT_GE(ui()->_gameLeadItems[i]->object().getComponent<engine::RectTransform>()->worldRect().x, s.w)
                << "row " << i;
        for (engine::RectTransform* bar : {ui()->timeBar.get(), ui()->killBar.get(), ui()->coutDownBar.get()}) {
            const engine::Rect r = bar->worldRect();
            EXPECT_LE(r.x + r.width, 0) << bar->object().name();
        }
        world.reset();
    }
}

// A taller screen's extra height is shared through the home layout: the gap under the title grows
// no more than the others, and PLAY stays above the table's rim, which the backdrop raises as it
// grows to cover the screen (the rim's top is 180 of the picture's 1280 rows above its bottom).
TEST_F(HomeLayout, ATallScreensExtraHeightIsSharedAndPlayClearsTheRim) {
    struct Gaps {
        float underTitle, underName, playOverRim;
    };
    auto measure = [&](int w, int h) {
        make(w, h);
        world->registerScene("HomeScene", 1, BuildHomeScene);
        world->loadScene("HomeScene");
        world->applyPendingLoads();
        seconds(2.7f);
        // As the program's frames do: laid out, then a frame that places by that layout.
        world->service<engine::UiSystem>().layout();
        frames(1);
        world->service<engine::UiSystem>().layout();
        const float scale = std::min(w / uikit::kRefWidth, h / uikit::kRefHeight);
        const engine::Rect logo = RectOf(*world, "Logo"), name = RectOf(*world, "NameGroup"), skin = RectOf(*world, "BtnSkin"),
                           play = RectOf(*world, "BtnPlay"), bg = RectOf(*world, "Background");
        Gaps g{(logo.y - (name.y + name.height)) / scale, (name.y - (skin.y + skin.height)) / scale,
               (play.y - (bg.y + bg.height * 180.f / 1280.f)) / scale};
        world.reset();
        return g;
    };
    const Gaps ref = measure(720, 1280);
    EXPECT_GT(ref.playOverRim, 0) << "PLAY above the rim at the reference shape";
    for (auto [w, h] : {std::pair{1080, 2340}, {390, 844}, {1440, 3120}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Gaps tall = measure(w, h);
        const float extra = h / std::min(w / uikit::kRefWidth, h / uikit::kRefHeight) - uikit::kRefHeight;
        EXPECT_GT(tall.playOverRim, 10) << "PLAY clear of the rim";
        EXPECT_LT(tall.underTitle - ref.underTitle, 0.5f * extra + 1) << "not all the room under the title";
        EXPECT_GE(tall.underName, ref.underName - 1) << "the buttons do not crowd the name field";
        EXPECT_GT(tall.underName - ref.underName + (tall.underTitle - ref.underTitle), 0.3f * extra)
            << "the room goes to the layout's gaps, not off its ends";
    }
}

// On a landscape window the portrait layout is scaled to the height; its smallest text must still
// read at 12 pixels or more on the shapes a desktop or tablet has (a phone held sideways gets the
// turn-your-phone cover instead).
namespace {
const Shape kLegibleShapes[] = {kShapes[0], kShapes[3], kShapes[4], kShapes[5]};
void ExpectLegible(engine::World& w, const Shape& s) {
    size_t seen = 0;
    for (engine::Text* t : w.findObjectsOfType<engine::Text>(true)) {
        ++seen;
        EXPECT_GE(t->fontSize() * ScaleOf(s), 12.f) << t->object().name() << " \"" << t->text() << "\"";
    }
    EXPECT_GT(seen, 4u);
}
}  // namespace

TEST_F(HomeLayout, EveryTextOfHomeAndItsDrawerReadsAtTwelvePixelsOrMore) {
    for (const Shape& s : kLegibleShapes) {
        SCOPED_TRACE(s.name);
        make(s.w, s.h);
        world->registerScene("HomeScene", 1, BuildHomeScene);
        world->loadScene("HomeScene");
        world->applyPendingLoads();
        seconds(1);
        ExpectLegible(*world, s);
        world.reset();
    }
}

TEST_F(MatchLayout, EveryTextOfTheMatchDisplayReadsAtTwelvePixelsOrMore) {
    for (const Shape& s : kLegibleShapes) {
        SCOPED_TRACE(s.name);
        start(MatchOf(3));
        world->service<engine::Screen>().set(s.w, s.h);
        untilPlay();
        ExpectLegible(*world, s);
        world.reset();
    }
}

TEST(TurnPhoneHintShape, OnlyAPhoneHeldSidewaysAsksToBeTurned) {
    struct Case {
        engine::Vec2 px;
        float dpi;
        bool sideways;
    };
    const Case cases[] = {
        {{844, 390}, 96, true},     // a page's own pixels
        {{2532, 1170}, 288, true},  // the same phone at its device pixel ratio of 3
        {{2340, 1080}, 432, true},
        {{390, 844}, 96, false},  // upright
        {{1280, 720}, 96, false},  {{1920, 1080}, 96, false}, {{1024, 768}, 96, false},  // windows, tablets
        {{2560, 1440}, 192, false}, {{500, 500}, 96, false}, {{0, 0}, 96, false}, {{844, 390}, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurnPhoneHint::IsSidewaysPhone(c.px, c.dpi), c.sideways) << c.px.x << "x" << c.px.y << " at " << c.dpi;
}

TEST_F(MatchLayout, TheTurnYourPhoneCoverPausesTheMatchAndGoesWhenUpright) {
    start(MatchOf(3));
    RegisterScreenTemplates(*world);
    TurnPhoneHint* hint = TurnPhoneHint::Install(*world, false);
    untilPlay();
    frames(2);
    EXPECT_FALSE(hint->showing()) << "upright";
    ASSERT_TRUE(PauseCtr::Instance);
    EXPECT_EQ(PauseCtr::Instance->state(), PauseCtr::State::Playing);

    world->service<engine::Screen>().set(844, 390);
    frames(2);
    EXPECT_TRUE(hint->showing());
    EXPECT_EQ(PauseCtr::Instance->state(), PauseCtr::State::Paused) << "the match waits under the cover";

    world->service<engine::Screen>().set(390, 844);
    frames(2);
    EXPECT_FALSE(hint->showing()) << "gone once upright";

    // The page keeps the canvas a portrait column on a wide screen: the page's shape decides.
    world->service<engine::Screen>().set(180, 390);
    world->service<engine::Screen>().setPageSize({844, 390});
    frames(2);
    EXPECT_TRUE(hint->showing()) << "a sideways page around a portrait canvas";
    EXPECT_EQ(PauseCtr::Instance->state(), PauseCtr::State::Paused) << "the player resumes from the panel";
}

TEST_F(MatchLayout, AMatchStartedUnderTheTurnYourPhoneCoverWaitsPausedAsSoonAsItsPlayBegins) {
    start(MatchOf(3));
    RegisterScreenTemplates(*world);
    world->service<engine::Screen>().set(844, 390);
    TurnPhoneHint* hint = TurnPhoneHint::Install(*world, false);
    frames(2);
    EXPECT_TRUE(hint->showing());
    for (int i = 0; i < 400 && PauseCtr::Instance->state() == PauseCtr::State::Playing && !mgr()->IsStarted(); ++i) frames(1);
    frames(2);
    EXPECT_EQ(PauseCtr::Instance->state(), PauseCtr::State::Paused);
}
