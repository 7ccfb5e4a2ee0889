// The launch scene: the logo fades in, the home scene follows once the configuration is in, and a
// configuration that loads slowly (behind a busy loader) is still complete before the launch
// scene goes, since replacing the scene would abandon it.
#include <filesystem>
#include <fstream>

#include "game/assets/ResManager.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "loading_screens_fixture.h"
#include "game/screens/LaunchUICtr.h"

namespace fs = std::filesystem;

namespace {

struct LaunchTest : ScreensWorld {
    fs::path shipped;
    double homeAt = -1;
    bool configInAtHome = false;
    int initMedalAtHome = -1;

    void TearDown() override {
        ScreensWorld::TearDown();
        if (!shipped.empty()) fs::remove_all(shipped);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(shipped / name) << text; }
    // A shipped folder of our own whose configuration says initMedal 77.
    void makeData() {
        shipped = fs::path(::testing::TempDir()) / ("launch-" + std::to_string(::getpid()));
        fs::remove_all(shipped);
        fs::create_directories(shipped / "UI");
        fs::copy_file(fs::path(SUITSTORM_SOURCE_DATA_DIR) / "UI/logo.png", shipped / "UI/logo.png");
        write("GameConfig.json", R"({"initMedal": 77, "heroSkins": [{"unlockMedal": 0, "heroNO": "1"}]})");
        write("aiNames.txt", "Ann\nBob\n");
        GameWorld::setDataDir(shipped.string());
    }
    void launch() {
        make(720, 1280, /*loadConfig*/ false);
        world->registerScene("LaunchScene", 0, BuildLaunchScene);
        world->registerScene("HomeStandIn", 1, [this](engine::World& w, engine::Scene&) {
            homeAt = w.time();
            configInAtHome = GameUtil::Instance().IsLoaded();
            initMedalAtHome = GameUtil::Instance().GameConfig().initMedal;
        });
        world->loadScene(0);
        world->applyPendingLoads();
    }
    // Keeps the loader busy: `n` loads queued one at a time ahead of anything asked later.
    void busyLoader(int n) {
        ResManager* res = ResManager::Instance();
        ASSERT_TRUE(res);
        res->maxLoadingCount = 1;
        for (int i = 0; i < n; ++i) {
            std::string name = "filler" + std::to_string(i) + ".txt";
            write(name, "x");
            res->LoadAsset(std::make_shared<Asset>(name, AssetType::Text, AssetPath::StreamingAssets, false));
        }
    }
};

}  // namespace

TEST_F(LaunchTest, TheLogoFadesInAndTheHomeSceneFollows) {
    makeData();
    launch();
    auto* ctr = world->findObjectOfType<LaunchUICtr>();
    ASSERT_TRUE(ctr && ctr->logo.get());
    frames(1);
    EXPECT_LT(ctr->logo.get()->alpha(), 0.1f);
    seconds(0.8f);
    EXPECT_FLOAT_EQ(ctr->logo.get()->alpha(), 1.f);
    seconds(2);
    EXPECT_EQ(sceneName(), "HomeStandIn");
    EXPECT_NEAR(homeAt, 0.75 + 0.25 + 1.2, 0.1);
    EXPECT_TRUE(configInAtHome);
    EXPECT_EQ(initMedalAtHome, 77);
}

TEST_F(LaunchTest, ASlowConfigurationIsCompleteBeforeTheLaunchSceneGoes) {
    makeData();
    launch();
    busyLoader(150);  // a few simulated seconds of loads ahead of the configuration
    seconds(12);
    ASSERT_EQ(sceneName(), "HomeStandIn");
    EXPECT_GT(homeAt, 2.5) << "the launch waited for the configuration";
    EXPECT_TRUE(configInAtHome);
    EXPECT_EQ(initMedalAtHome, 77);
    EXPECT_EQ(GameUtil::Instance().GetAINames(2).size(), 2u);
}

TEST_F(LaunchTest, AConfigurationStillLoadingAtTheBoundIsReadAtOnce) {
    makeData();
    launch();
    world->findObjectOfType<LaunchUICtr>()->configTimeout = 0.5f;
    busyLoader(400);
    engine::LogCapture log;
    seconds(4);
    ASSERT_EQ(sceneName(), "HomeStandIn");
    EXPECT_NEAR(homeAt, 2.2 + 0.5, 0.1);
    EXPECT_TRUE(configInAtHome);
    EXPECT_EQ(initMedalAtHome, 77);
    EXPECT_TRUE(log.contains("LaunchUICtr: the configuration is still loading after 0.5 s; reading it now"));
}
