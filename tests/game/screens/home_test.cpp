// The home screen: first-run state, the switches and the name stored, the staged appearance, the
// rate-us counts, the new-skin popup once per unlock, play starting one change of scene, the
// settings panel's slide, the difficulty, and the local privacy and terms pages.
#include <filesystem>

#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "loading_screens_fixture.h"
#include "game/screens/NewSkinPopCtr.h"

namespace {

struct HomeTest : ScreensWorld {
    HomeUICtr* home = nullptr;
    void openHome() {
        if (!world) {
            make();
            world->registerScene("HomeScene", 1, BuildHomeScene);
            stubScene("GameScene", 3);
        }
        world->loadScene("HomeScene");
        world->applyPendingLoads();
        frames(1);
        home = world->findObjectOfType<HomeUICtr>();
        ASSERT_TRUE(home);
    }
    // Past the staged appearance (1.3 s + 0.35 + 0.35 + 0.5).
    void appeared() { seconds(2.7f); }
};

}  // namespace

TEST_F(HomeTest, AFirstRunShowsNothingMutedAnEmptyNameAndNoMedals) {
    openHome();
    EXPECT_FALSE(home->btnMusic.get()->isOn());
    EXPECT_FALSE(home->btnSound.get()->isOn());
    EXPECT_FLOAT_EQ(AudioManager::Instance()->bgMusicVolume(), 1.f);
    EXPECT_FLOAT_EQ(AudioManager::Instance()->soundVolume(), 1.f);
    EXPECT_EQ(home->inputName.get()->text(), "");
    EXPECT_EQ(home->txtPrize.get()->text(), "0");
    appeared();
    for (const char* key : {GameConsts::KEY_MUSIC, GameConsts::KEY_SOUND, GameConsts::KEY_USERNAME})
        EXPECT_FALSE(settings.hasKey(key)) << key << " stored by merely opening the screen";
}

TEST_F(HomeTest, TheSwitchesMuteAtOnceAndAreStoredForTheNextVisit) {
    struct Case {
        bool music;  // else sound
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music ? "music" : "sound");
        settings = engine::SettingsStore();
        world.reset();
        openHome();
        engine::Toggle* sw = c.music ? home->btnMusic.get() : home->btnSound.get();
        const char* key = c.music ? GameConsts::KEY_MUSIC : GameConsts::KEY_SOUND;
        auto volume = [&] { return c.music ? AudioManager::Instance()->bgMusicVolume() : AudioManager::Instance()->soundVolume(); };
        sw->setIsOn(true);
        EXPECT_EQ(settings.getInt(key, 1), 0);
        EXPECT_FLOAT_EQ(volume(), 0.f);
        openHome();  // the next visit
        sw = c.music ? home->btnMusic.get() : home->btnSound.get();
        EXPECT_TRUE(sw->isOn());
        EXPECT_FLOAT_EQ(volume(), 0.f);
        sw->setIsOn(false);
        EXPECT_EQ(settings.getInt(key, 0), 1);
        EXPECT_FLOAT_EQ(volume(), 1.f);
    }
}

TEST_F(HomeTest, TheNameIsStoredWhenEditingEndsAsTyped) {
    settings.setString(GameConsts::KEY_USERNAME, "Old");
    openHome();
    engine::InputField* field = home->inputName.get();
    EXPECT_EQ(field->text(), "Old");
    appeared();
    std::string before = "Old";
    for (const char* typed : {" Zoë <b>", ""}) {
        field->activate();
        field->setText(typed);
        EXPECT_EQ(settings.getString(GameConsts::KEY_USERNAME, "unset"), before) << "stored before editing ended";
        field->deactivate();
        before = typed;
        EXPECT_EQ(settings.getString(GameConsts::KEY_USERNAME, "unset"), typed);
    }
}

TEST_F(HomeTest, TheMainButtonsAppearInStages) {
    openHome();
    seconds(1.2f);
    EXPECT_FLOAT_EQ(home->btnPlay.get()->alpha(), 0.f);
    EXPECT_FALSE(home->btnPlay.get()->raycastTarget());
    EXPECT_FALSE(home->btnSkin.get()->raycastTarget());
    EXPECT_FALSE(home->nameGroup.get()->interactable());
    seconds(0.85f);  // name and play faded in
    EXPECT_TRUE(home->btnPlay.get()->raycastTarget());
    EXPECT_TRUE(home->nameGroup.get()->interactable());
    EXPECT_FALSE(home->btnSkin.get()->raycastTarget());
    seconds(0.6f);
    EXPECT_TRUE(home->btnSkin.get()->raycastTarget());
    EXPECT_FLOAT_EQ(home->btnSkin.get()->alpha(), 1.f);
}

TEST_F(HomeTest, RateUsIsOfferedAfterExactly2_10Or30Matches) {
    for (int played : {0, 1, 2, 3, 9, 10, 11, 29, 30, 31}) {
        SCOPED_TRACE(played);
        settings = engine::SettingsStore();
        settings.setInt(GameConsts::KEY_PLAY_TIMES, played);
        world.reset();
        openHome();
        seconds(2.3f);
        EXPECT_EQ(sdk.record->count("ShowRateUsDialog"), 0) << "offered before the screen finished appearing";
        seconds(0.4f);
        EXPECT_EQ(sdk.record->count("ShowRateUsDialog"), played == 2 || played == 10 || played == 30 ? 1 : 0);
        sdk.record->calls.clear();
    }
}

TEST_F(HomeTest, TheNewSkinPopupOpensOncePerUnlock) {
    HomeUICtr::haveNewSkinUnlock = true;
    openHome();
    appeared();
    EXPECT_EQ(world->findObjectsOfType<NewSkinPopCtr>(true).size(), 1u);
    EXPECT_EQ(effects["Audio/unlock_skin"], 1);
    EXPECT_FALSE(HomeUICtr::haveNewSkinUnlock);
    openHome();
    appeared();
    EXPECT_EQ(world->findObjectsOfType<NewSkinPopCtr>(true).size(), 0u);
}

TEST_F(HomeTest, PlayTappedTwiceStartsOneChangeOfScene) {
    openHome();
    appeared();
    home->OnClickPlay();
    EXPECT_EQ(engine::EventSystem::current(*world), nullptr) << "the screen's input is off";
    home->OnClickPlay();
    EXPECT_EQ(effects["Audio/play"], 2);
    EXPECT_EQ(world->findObjectsOfType<Loading>(true).size(), 1u);
    ASSERT_TRUE(Loading::current);
    EXPECT_EQ(Loading::current->nextScene, "GameScene");
    seconds(4);
    EXPECT_EQ(sceneName(), "GameScene");
    EXPECT_FALSE(InputUtil::isOnUI);
}

TEST_F(HomeTest, TheSettingsPanelSlidesAndASecondTapSendsItBack) {
    openHome();
    engine::RectTransform* bar = home->settingBar.get();
    const float closed = bar->anchoredPosition().y;
    home->OnClickBtnSetting();
    seconds(0.4f);
    EXPECT_FLOAT_EQ(bar->anchoredPosition().y, 20.f);
    EXPECT_TRUE(home->settingsOpen());
    home->OnClickBtnSetting();
    frames(6);
    const float midway = bar->anchoredPosition().y;
    home->OnClickBtnSetting();  // interrupts the slide away
    frames(2);
    EXPECT_GT(bar->anchoredPosition().y, midway);
    seconds(0.4f);
    EXPECT_FLOAT_EQ(bar->anchoredPosition().y, 20.f);
    home->OnClickBtnSetting();
    seconds(0.4f);
    EXPECT_FLOAT_EQ(bar->anchoredPosition().y, -352.f);
    EXPECT_FLOAT_EQ(closed, -352.f);
}

TEST_F(HomeTest, TheDifficultyCyclesAndIsStored) {
    openHome();
    EXPECT_EQ(home->txtDifficulty.get()->text(), "NORMAL");
    const char* expected[] = {"hard", "easy", "normal"};
    for (const char* e : expected) {
        home->OnClickDifficulty();
        EXPECT_EQ(settings.getString(HomeUICtr::KEY_DIFFICULTY), e);
    }
    settings.setString(HomeUICtr::KEY_DIFFICULTY, "hard");
    openHome();
    EXPECT_EQ(home->txtDifficulty.get()->text(), "HARD");
}

TEST_F(HomeTest, PrivacyAndTermsAreShippedLocalPagesTheBrowserMayOpen) {
    make();
    for (const char* page : {GameConsts::PRIVACY, GameConsts::TERMS}) {
        SCOPED_TRACE(page);
        std::string url = HomeUICtr::LocalPageUrl(page);
        ASSERT_EQ(url.rfind("file:///", 0), 0u) << url;
        EXPECT_TRUE(engine::isOpenableUrl(url));
    }
    EXPECT_EQ(HomeUICtr::LocalPageUrl("missing.html"), "");
    // Only existing local pages: no other file, no folder, nothing missing, no relative path.
    const std::string data = std::filesystem::absolute(SUITSTORM_SOURCE_DATA_DIR).string();
    for (std::string bad : {"file://" + data + "/GameConfig.json", "file://" + data, "file://" + data + "/nothere.html",
                            std::string("file://privacy.html"), "file://" + data + "/privacy.html%00.json"})
        EXPECT_FALSE(engine::isOpenableUrl(bad)) << bad;
}
