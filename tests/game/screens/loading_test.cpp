// The loading overlay: its timings with and without an icon, the pass through "LoadingScene",
// game input held off for the whole change, a second request dropped, an empty target.
#include <vector>

#include "engine/resources/Resources.h"
#include "loading_screens_fixture.h"

namespace {

// Moments of one change, in world seconds counted from the request. Each stays at -1 until its
// callback comes, so a negative `removed` also tells the frame loop that the overlay is still
// there.
struct Timeline {
    double start = -1, loading = -1, end = -1, removed = -1;
    std::string sceneAtLoading;
};

using LoadingTest = ScreensWorld;

}  // namespace

TEST_F(LoadingTest, TimingsWithAndWithoutAnIcon) {
    struct Case {
        bool icon;
        // The stages add up to 1.3 s with the icon and 0.6 s without; `afterLoad` likewise comes
        // to 1.1 s and 0.5 s.
        double start;      // cover closed, loading begins
        double afterLoad;  // from the next scene's request to the overlay's end
    } cases[] = {
        {true, 0.1 + 0.5 + 0.5 + 0.2, 0.4 + 0.2 + 0.5},
        {false, 0.1 + 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon ? "with an icon" : "without an icon");
        make();
        stubScene("Target", 3);
        Timeline t;
        Loading* l = Loading::ShowLoading("Target");
        ASSERT_TRUE(l);
        // Cleared before the first frame runs, so the whole sequence plays without the icon.
        if (!c.icon) l->icon = nullptr;
        const double t0 = world->time();
        l->OnLoadStart.subscribe([&](Loading*) { t.start = world->time() - t0; });
        // The scene's name has to be taken inside the callback: by the time the checks run, the
        // active scene is already the target.
        l->OnLoading.subscribe([&](Loading*) {
            t.loading = world->time() - t0;
            t.sceneAtLoading = sceneName();
        });
        l->OnLoadEnd.subscribe([&](Loading*) { t.end = world->time() - t0; });
        l->OnRemoved.subscribe([&](Loading*) { t.removed = world->time() - t0; });

        bool inputOffThroughout = true;
        // At most 240 frames, 4 s, so an overlay that never goes fails the checks below instead of
        // hanging the test; the longer case needs about 2.4 s plus the load.
        for (int i = 0; i < 240 && t.removed < 0; ++i) {
            frames(1);
            // The frame that removes the overlay is exempt, as input may be handed back within it.
            if (t.removed < 0 && !InputUtil::CheckMouseOnUI()) inputOffThroughout = false;
        }
        frames(1);
        const double frame = 1.0 / 60.0;
        // The tolerance of 2.5 frames is about 0.04 s, since stages can only end on whole frames.
        EXPECT_NEAR(t.start, c.start, 2.5 * frame);
        EXPECT_EQ(t.sceneAtLoading, "LoadingScene");
        EXPECT_GT(t.end, t.loading);
        EXPECT_NEAR(t.removed - t.end, c.afterLoad, 2.5 * frame);
        EXPECT_TRUE(inputOffThroughout) << "touches reached the game during the change";
        EXPECT_FALSE(InputUtil::isOnUI);
        EXPECT_EQ(Loading::current, nullptr);
        EXPECT_EQ(sceneName(), "Target");
        EXPECT_TRUE(world->find("in Target"));
        EXPECT_EQ(world->findObjectOfType<Loading>(true), nullptr);
        world.reset();
    }
}

TEST_F(LoadingTest, ASecondRequestIsDroppedAndTheFirstTargetKept) {
    make();
    stubScene("Target", 3);
    stubScene("Other", 4);
    Loading* first = Loading::ShowLoading("Target");
    // Half a second in, short of the 1.3 s at which loading begins, so the second request meets a
    // cover that is still closing.
    frames(30);
    Loading* second = Loading::ShowLoading("Other");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->nextScene, "Target");
    EXPECT_EQ(world->findObjectsOfType<Loading>(true).size(), 1u);
    seconds(4);
    EXPECT_EQ(sceneName(), "Target");
    EXPECT_FALSE(world->find("in Other"));
    EXPECT_FALSE(InputUtil::isOnUI);
}

TEST_F(LoadingTest, AnEmptyTargetClosesTheCoverAndWaitsForRemove) {
    make();
    stubScene("Here", 3);
    world->loadScene("Here");
    world->applyPendingLoads();
    Loading* l = Loading::ShowLoading("");
    int starts = 0;
    l->OnLoadStart.subscribe([&](Loading*) { ++starts; });
    // Far longer than a full change takes, so an overlay that went on or removed itself would show
    // in the checks below.
    seconds(5);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(sceneName(), "Here");
    EXPECT_EQ(Loading::current, l);
    EXPECT_TRUE(InputUtil::CheckMouseOnUI());
    EXPECT_FLOAT_EQ(l->holeMat->getFloat("_Radius"), 0.f) << "the cover stays closed";
    l->Remove();
    seconds(2);
    EXPECT_EQ(Loading::current, nullptr);
    EXPECT_FALSE(InputUtil::isOnUI);
    EXPECT_TRUE(world->find("in Here"));
}

// The pass through "LoadingScene" is where what the old scene loaded and nothing holds any more is
// let go, before the next scene loads its own; what someone still holds stays.
TEST_F(LoadingTest, PassingThroughTheLoadingSceneReleasesWhatNothingHolds) {
    make();
    stubScene("Target", 3);
    auto& store = world->service<engine::Resources>();
    ASSERT_TRUE(store.loadSprite("UI/logo"));  // dropped at once: only the store has it
    engine::SpritePtr held = store.loadSprite("UI/home_bg");
    ASSERT_TRUE(held);
    // Without this the later check would prove nothing: the sprite must outlive its dropped
    // pointer until the change begins.
    ASSERT_TRUE(store.isLoaded("UI/logo", engine::ResourceKind::Sprite));
    // Both flags start opposite to what is expected, so a callback that never comes fails the
    // test.
    bool logoAtLoading = true, heldAtLoading = false;
    std::string scene;
    Loading* l = Loading::ShowLoading("Target");
    ASSERT_TRUE(l);
    l->OnLoading.subscribe([&](Loading*) {
        scene = sceneName();
        logoAtLoading = store.isLoaded("UI/logo", engine::ResourceKind::Sprite);
        heldAtLoading = store.isLoaded("UI/home_bg", engine::ResourceKind::Sprite);
    });
    seconds(4);
    EXPECT_EQ(scene, "LoadingScene");
    EXPECT_FALSE(logoAtLoading) << "an asset nothing holds is released on the way";
    EXPECT_TRUE(heldAtLoading) << "one still held is kept";
    EXPECT_EQ(sceneName(), "Target");
}
