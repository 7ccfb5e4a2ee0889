// The home screen: first-run state, the switches and the name stored, the staged appearance, the
// rate-us counts, the new-skin popup once per unlock, play starting one change of scene, the
// settings panel's slide, the difficulty, and the local privacy and terms pages.
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "loading_screens_fixture.h"
#include "game/screens/AlertPopCtr.h"
#include "game/screens/NewSkinPopCtr.h"

namespace {

// Opens the home screen over a world that lasts from call to call, so a second openHome() in one
// test is the player's next visit. Tests that want a new start reset the world first.
struct HomeTest : ScreensWorld {
    HomeUICtr* home = nullptr;
    void openHome() {
        // Scenes are registered once per world. GameScene is a stub, so that Play has somewhere to
        // go without a real match being built.
        if (!world) {
            make();
            world->registerScene("HomeScene", 1, BuildHomeScene);
            stubScene("GameScene", 3);
        }
        world->loadScene("HomeScene");
        // loadScene only asks for the change; this carries it out now, and the frame after it lets
        // the new screen start before it is searched for.
        world->applyPendingLoads();
        frames(1);
        // Each visit builds a new screen, so this pointer, and any widget taken from it earlier,
        // must be fetched again after openHome().
        home = world->findObjectOfType<HomeUICtr>();
        ASSERT_TRUE(home);
    }
    // Past the staged appearance (1.3 s + 0.35 + 0.35 + 0.5).
    void appeared() { seconds(2.7f); }
};

}  // namespace

TEST_F(HomeTest, AFirstRunShowsNothingMutedAnEmptyNameAndNoMedals) {
    openHome();
    // The switches are on when muted, so off goes together with full volume below.
    EXPECT_FALSE(home->btnMusic.get()->isOn());
    EXPECT_FALSE(home->btnSound.get()->isOn());
    EXPECT_FLOAT_EQ(AudioManager::Instance()->bgMusicVolume(), 1.f);
    EXPECT_FLOAT_EQ(AudioManager::Instance()->soundVolume(), 1.f);
    EXPECT_EQ(home->inputName.get()->text(), "");
    EXPECT_EQ(home->txtPrize.get()->text(), "0");
    appeared();
    // Looked at only after the whole appearance has run, so that a value written late, during a
    // stage, would be caught too.
    for (const char* key : {GameConsts::KEY_MUSIC, GameConsts::KEY_SOUND, GameConsts::KEY_USERNAME})
        EXPECT_FALSE(settings.hasKey(key)) << key << " stored by merely opening the screen";
}

TEST_F(HomeTest, TheSwitchesMuteAtOnceAndAreStoredForTheNextVisit) {
    struct Case {
        bool music;  // else sound
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music ? "music" : "sound");
        // Each switch starts with nothing stored and a new world, so the first case cannot leave
        // its mark on the second.
        settings = engine::SettingsStore();
        world.reset();
        openHome();
        engine::Toggle* sw = c.music ? home->btnMusic.get() : home->btnSound.get();
        const char* key = c.music ? GameConsts::KEY_MUSIC : GameConsts::KEY_SOUND;
        auto volume = [&] { return c.music ? AudioManager::Instance()->bgMusicVolume() : AudioManager::Instance()->soundVolume(); };
        sw->setIsOn(true);
        // The stored value is the reverse of the switch: on stores 0, off stores 1. The fallback
        // is the opposite of the value expected, here and below, so a key that was not stored at
        // all fails the check.
        EXPECT_EQ(settings.getInt(key, 1), 0);
        EXPECT_FLOAT_EQ(volume(), 0.f);
        openHome();  // the next visit
        // The switch of the first visit went with its screen; this one must take its state from
        // the settings.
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
    // The name group takes no input until its stage of the appearance is over.
    appeared();
    std::string before = "Old";
    // The first name has a leading space, a letter beyond ASCII and a tag, all to be kept as
    // typed. The second is empty and must replace the first; the fallback "unset" tells an empty
    // name that was stored from none at all.
    for (const char* typed : {" Zoë <b>", ""}) {
        field->activate();
        field->setText(typed);
        EXPECT_EQ(settings.getString(GameConsts::KEY_USERNAME, "unset"), before) << "stored before editing ended";
        field->deactivate();
        before = typed;
        EXPECT_EQ(settings.getString(GameConsts::KEY_USERNAME, "unset"), typed);
    }
}

// The checks fall between the stages: 1.2 s is before the first fade at 1.3, 2.05 s is just after
// name and play are done at 2.0, and 2.65 s is after the last stage ends at 2.5.
TEST_F(HomeTest, TheMainButtonsAppearInStages) {
    openHome();
    seconds(1.2f);
    EXPECT_FLOAT_EQ(home->btnPlay.get()->alpha(), 0.f);
    // Being invisible is not enough: a button that still took taps at alpha 0 could be pressed
    // before the player sees it.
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
    // Each count that brings the offer is tried with its neighbours on both sides, so a test for
    // "at least" or for multiples of ten would fail here.
    for (int played : {0, 1, 2, 3, 9, 10, 11, 29, 30, 31}) {
        SCOPED_TRACE(played);
        settings = engine::SettingsStore();
        settings.setInt(GameConsts::KEY_PLAY_TIMES, played);
        world.reset();
        openHome();
        // The appearance ends at 2.5 s, so 2.3 s is still before the offer and the further 0.4 s
        // is past it.
        seconds(2.3f);
        EXPECT_EQ(sdk.record->count("ShowRateUsDialog"), 0) << "offered before the screen finished appearing";
        seconds(0.4f);
        EXPECT_EQ(sdk.record->count("ShowRateUsDialog"), played == 2 || played == 10 || played == 30 ? 1 : 0);
        // The recorded calls outlast the world, so they are emptied or the next count would
        // include this one.
        sdk.record->calls.clear();
    }
}

TEST_F(HomeTest, TheNewSkinPopupOpensOncePerUnlock) {
    // The flag is static and so outlives the screen. Showing the popup has to clear it, or the
    // second visit below would open the popup again.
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
    // Calls the handler directly, past the input that is now off, so the guard against a second
    // change of scene must be in the loading itself or the handler. The sound still plays both
    // times.
    home->OnClickPlay();
    EXPECT_EQ(effects["Audio/play"], 2);
    EXPECT_EQ(world->findObjectsOfType<Loading>(true).size(), 1u);
    ASSERT_TRUE(Loading::current);
    EXPECT_EQ(Loading::current->nextScene, "GameScene");
    seconds(4);
    EXPECT_EQ(sceneName(), "GameScene");
    // This flag is static too; left set by the tap on Play, it would carry over into the game
    // scene.
    EXPECT_FALSE(InputUtil::isOnUI);
}

TEST_F(HomeTest, TheSettingsDrawerSlidesAndASecondTapSendsItBack) {
    openHome();
    engine::RectTransform* bar = home->settingBar.get();
    const float closed = bar->anchoredPosition().y;
    home->OnClickBtnSetting();
    seconds(0.4f);
    EXPECT_FLOAT_EQ(bar->anchoredPosition().y, HomeUICtr::kDrawerOpenY);
    EXPECT_TRUE(home->settingsOpen());
    home->OnClickBtnSetting();
    // Six frames are enough to be under way but not finished, so the next tap meets the drawer in
    // the middle of its slide.
    frames(6);
    const float midway = bar->anchoredPosition().y;
    home->OnClickBtnSetting();  // interrupts the slide away
    frames(2);
    // The drawer turns round from where it is. Had the tap been ignored, it would have gone on
    // down and be below the midway height.
    EXPECT_GT(bar->anchoredPosition().y, midway);
    seconds(0.4f);
    EXPECT_FLOAT_EQ(bar->anchoredPosition().y, HomeUICtr::kDrawerOpenY);
    home->OnClickBtnSetting();
    seconds(0.4f);
    EXPECT_FLOAT_EQ(bar->anchoredPosition().y, HomeUICtr::kDrawerClosedY);
    EXPECT_FLOAT_EQ(closed, HomeUICtr::kDrawerClosedY);
}

// Escape takes back what is open before it asks to quit: the drawer first, then the question.
TEST_F(HomeTest, EscapeClosesTheSettingsDrawerBeforeAskingToQuit) {
    openHome();
    // Holds the key for one frame and then lets half a second pass, enough for the drawer to
    // finish sliding before the checks.
    auto key = [&](int code) {
        auto& in = world->service<engine::Input>();
        in.feedKey(code, true);
        frames(1);
        in.feedKey(code, false);
        seconds(0.5f);
    };
    auto asked = [&] {
        for (AlertPopCtr* a : world->findObjectsOfType<AlertPopCtr>())
            if (a->object().name().rfind("QuitPopup", 0) == 0) return true;
        return false;
    };
    home->OnClickBtnSetting();
    seconds(0.4f);
    ASSERT_TRUE(home->settingsOpen());
    key(engine::keys::Escape);
    EXPECT_FALSE(home->settingsOpen());
    EXPECT_FLOAT_EQ(home->settingBar->anchoredPosition().y, HomeUICtr::kDrawerClosedY);
    EXPECT_FALSE(asked()) << "closing the drawer is all the first Escape does";
    key(engine::keys::Escape);
    EXPECT_TRUE(asked());
}

// Tapped where it stood, the settings button opens the drawer and, tapped there again, closes it:
// nothing of the drawer comes to lie under it, so the difficulty stays as it was.
TEST_F(HomeTest, TheSettingsButtonStaysPutAndATapOutsideClosesTheDrawer) {
    openHome();
    appeared();
    engine::Object* gear = world->find("BtnSetting");
    ASSERT_TRUE(gear);
    auto* gearImage = gear->getComponent<engine::UiImage>();
    // Measured once while the drawer is closed. The later taps use this same point, so anything
    // that came to lie over the button would take the tap in its place.
    const engine::Vec2 at = centreOf(*gearImage);
    const engine::Vec2 screen = world->service<engine::Input>().screenSize();
    EXPECT_LT(at.x, screen.x * 0.25f);
    EXPECT_LT(at.y, screen.y * 0.15f) << "bottom left";

    // The second round shows that the button works again after a full opening and closing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tapAt(at);
        seconds(0.4f);
        ASSERT_TRUE(home->settingsOpen());
        EXPECT_EQ(centreOf(*gearImage), at) << "the button did not move with the drawer";
        tapAt(at);
        seconds(0.4f);
        EXPECT_FALSE(home->settingsOpen());
    }
    EXPECT_FALSE(settings.hasKey(std::string(HomeUICtr::KEY_DIFFICULTY))) << "opening and closing picked a difficulty";

    tapAt(at);
    seconds(0.4f);
    ASSERT_TRUE(home->settingsOpen());
    // The point is chosen over a field that would take the focus if the closing tap were passed on
    // to what lies beneath.
    tapAt({screen.x * 0.7f, screen.y * 0.5f});  // beside the drawer, over the name field
    seconds(0.4f);
    EXPECT_FALSE(home->settingsOpen());
    EXPECT_FALSE(home->inputName.get()->isFocused()) << "the tap that closed the drawer went no further";
}

TEST_F(HomeTest, TheDifficultySelectorShowsEasyNormalHardAndStoresThePick) {
    openHome();
    ASSERT_EQ(home->difficultyChoices.size(), 3u);
    // Writes the selector as one line, each label followed by a star if it wears the chosen sprite
    // and then a space, so one comparison covers the labels, their order and that exactly one is
    // chosen.
    auto shown = [&] {
        std::string out;
        for (auto& ref : home->difficultyChoices) {
            engine::UiImage* img = ref.get();
            out += img->object().getComponentInChildren<engine::Text>()->text();
            out += img->sprite() == home->choiceOn ? "* " : " ";
        }
        return out;
    };
    EXPECT_EQ(shown(), "EASY NORMAL* HARD ");
    EXPECT_FALSE(settings.hasKey(std::string(HomeUICtr::KEY_DIFFICULTY))) << "showing stores nothing";
    home->OnClickBtnSetting();
    seconds(0.4f);
    // Goes through real input, which is why the drawer was opened first; the pick of index 0
    // further down calls the handler directly.
    tap(*home->difficultyChoices[2].get());
    EXPECT_EQ(settings.getString(HomeUICtr::KEY_DIFFICULTY), "hard");
    EXPECT_EQ(shown(), "EASY NORMAL HARD* ");
    tap(*home->difficultyChoices[2].get());
    EXPECT_EQ(settings.getString(HomeUICtr::KEY_DIFFICULTY), "hard") << "the same choice again stays";
    home->OnSelectDifficulty(0);
    EXPECT_EQ(settings.getString(HomeUICtr::KEY_DIFFICULTY), "easy");

    settings.setString(HomeUICtr::KEY_DIFFICULTY, "bogus");
    openHome();
    EXPECT_EQ(shown(), "EASY NORMAL* HARD ") << "an unknown stored value shows the default";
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
    // In turn: a file that exists but is no page, the folder itself, a page that does not exist, a
    // relative path, and a page's name with an encoded zero byte and another ending after it.
    for (std::string bad : {"file://" + data + "/GameConfig.json", "file://" + data, "file://" + data + "/nothere.html",
                            std::string("file://privacy.html"), "file://" + data + "/privacy.html%00.json"})
        EXPECT_FALSE(engine::isOpenableUrl(bad)) << bad;
}

TEST_F(HomeTest, TheHomeMusicLoopsFromTheStartAndGoesOnFromOneVisitToTheNext) {
    openHome();
    AudioManager* audio = AudioManager::Instance();
    engine::AudioSource* bg = audio->BgmAudioSource();
    ASSERT_TRUE(bg);
    ASSERT_TRUE(bg->clip());
    EXPECT_EQ(bg->clip()->name(), "home_bg");
    EXPECT_TRUE(bg->loop());
    EXPECT_TRUE(bg->isPlaying());
    int started = 0;
    // Subscribed after the first visit has started its music, so the count covers only what starts
    // from here on, and the second visit must leave it at 0.
    audio->soundStarted().subscribe([&](const AudioManager::SoundStarted& s) {
        if (s.kind == AudioManager::SoundKind::BgMusic) ++started;
    });
    seconds(1);
    openHome();  // back home: the same tune goes on rather than starting again
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(audio->BgmAudioSource()->isPlaying());
}

// The two platform buttons ask before they show: without the service they do nothing, with it
// they show the won-matches leaderboard and the achievements.
TEST_F(HomeTest, TheLeaderboardAndTrophyButtonsShowThePlatformsViewsOnlyWhereSupported) {
    struct Case {
        bool supported;
        std::vector<std::string> want;
    } cases[] = {
        {true, {"SupportLeaderboard", "ShowLeaderboard leaderboard_won_matches", "SupportAchievement", "ShowAchievement"}},
        {false, {"SupportLeaderboard", "SupportAchievement"}},
    };
    openHome();
    appeared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supported ? "supported" : "not supported");
        sdk.record->supportLeaderboard = sdk.record->supportAchievement = c.supported;
        // Drops whatever opening the screen, or the case before, had recorded, so the list holds
        // only what the two taps cause.
        sdk.record->calls.clear();
        for (const char* name : {"Leaderboard", "Achievements"}) tap(*world->find(name)->getComponent<engine::UiImage>());
        EXPECT_EQ(sdk.record->calls, c.want);
    }
}
