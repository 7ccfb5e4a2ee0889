// The home screen's set-up, its staged appearance and its buttons.
#include "game/screens/HomeUICtr.h"

#include "game/audio/AudioManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/io/LaterData.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/ISDKImpl.h"
#include "game/platform/PlatformSDK.h"
#include "game/screens/Loading.h"
#include "game/screens/UiKit.h"

namespace {

// Can be null, so each caller tests the result before using it.
AudioManager* Audio() { return AudioManager::Instance(); }

void PlayEffect(const char* path) {
    if (AudioManager* a = Audio()) a->PlaySoundEffect(path, 1, 0, true);
}

// A copy of a popup template under the screen, at its origin and natural size.
void OpenPopup(engine::Component& screen, const char* path) {
    engine::Object* o = screen.world().instantiate(path, &screen.transform());
    if (!o) return;
    o->transform().setLocalPosition({0, 0, 0});
    o->transform().setLocalScale({1, 1, 1});
}

}  // namespace

// The order matters here: the stored values go into the controls first, the listeners are attached
// after that, and the main buttons are hidden last, to be brought in by ShowMainBtns() 1.3 seconds
// later.
void HomeUICtr::start() {
    engine::World& w = world();
    w.setTargetFrameRate(60);
    w.service<engine::Input>().setMultiTouchEnabled(false);
    GameUtil::Instance();
    if (AudioManager* a = Audio()) a->PlayBgMusic("Audio/home_bg", true, true, true);

    engine::SettingsStore& store = GameWorld::settings();
    engine::Toggle* music = btnMusic.get();
    engine::Toggle* sound = btnSound.get();
    // The store holds 1 for audible while the toggle is on for muted, so the value is turned
    // round: a stored 0 gives an on toggle and volume 0 below. With nothing stored, the default 1
    // gives an off toggle and full volume.
    if (music) music->setIsOnWithoutNotify(store.getInt(GameConsts::KEY_MUSIC, 1) == 0);
    if (sound) sound->setIsOnWithoutNotify(store.getInt(GameConsts::KEY_SOUND, 1) == 0);
    if (AudioManager* a = Audio()) {
        a->setBgMusicVolume(music && music->isOn() ? 0.f : 1.f);
        a->setSoundVolume(sound && sound->isOn() ? 0.f : 1.f);
    }
    // Listening only now: restoring the stored state above must store nothing.
    if (music) music->onValueChanged.subscribe([this](bool on) { OnMusicToggleChange(on); }, this);
    if (sound) sound->onValueChanged.subscribe([this](bool on) { OnSoundToggleChange(on); }, this);

    if (engine::InputField* field = inputName.get()) {
        field->setText(store.getString(GameConsts::KEY_USERNAME, ""));
        // Saved when the editing ends, not at each letter typed.
        field->onEndEdit.subscribe(
            [](const std::string& text) {
                engine::SettingsStore& s = GameWorld::settings();
                s.setString(GameConsts::KEY_USERNAME, text);
                s.save();
            },
            this);
    }
    if (engine::Text* prize = txtPrize.get()) prize->setText(std::to_string(store.getInt(GameConsts::KEY_MEDAL, 0)));
    ShowDifficulty();

    if (engine::CanvasGroup* group = nameGroup.get()) {
        // A transparent group could still take taps, so its interaction and raycasts go off
        // together with its alpha. ShowMainBtns() gives them back once the fades are over.
        group->setAlpha(0);
        group->setInteractable(false);
        group->setBlocksRaycasts(false);
    }
    for (engine::UiImage* img : {btnSkin.get(), btnPlay.get()})
        if (img) {
            // These two are single images without a group, so the alpha goes into their colour and
            // the raycast flag alone keeps taps off them.
            img->setColor({1, 1, 1, 0});
            img->setRaycastTarget(false);
        }
    invoke([this] { ShowMainBtns(); }, 1.3f);
}

void HomeUICtr::ShowMainBtns() {
    engine::Tweens& tweens = world().tweens();
    engine::TweenHandle seq = tweens.sequence(this);
    if (engine::CanvasGroup* group = nameGroup.get())
        tweens.append(seq, uikit::FadeTo(*group, 1, 0.35f, engine::Ease::InQuad));
    if (engine::UiImage* play = btnPlay.get()) tweens.append(seq, uikit::FadeTo(*play, 1, 0.35f, engine::Ease::InQuad));
    tweens.appendCallback(seq, [this] {
        if (engine::UiImage* play = btnPlay.get()) play->setRaycastTarget(true);
        // The home screen takes taps: only now does the browser fetch the match's files, so the
        // first download holds no more than this screen needs.
        engine::fetchLaterData();
        if (engine::CanvasGroup* group = nameGroup.get()) {
            group->setInteractable(true);
            group->setBlocksRaycasts(true);
        }
        if (haveNewSkinUnlock) {
            PlayEffect("Audio/unlock_skin");
            OpenPopup(*this, "UI/NewSkinUnlockPop");
            // The flag is static and outlives this screen, so it is cleared once the popup has
            // been asked for; left set, it would announce the same skin at the next return home.
            haveNewSkinUnlock = false;
        }
    });
    if (engine::UiImage* skin = btnSkin.get()) tweens.append(seq, uikit::FadeTo(*skin, 1, 0.5f, engine::Ease::InQuad));
    seq.onComplete([this] {
        // The skin button takes taps only after its own fade, half a second later than the play
        // button.
        if (engine::UiImage* skin = btnSkin.get()) skin->setRaycastTarget(true);
        int played = GameWorld::settings().getInt(GameConsts::KEY_PLAY_TIMES, 0);
        if (played == 2 || played == 10 || played == 30)
            if (Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance()) sdk->ShowRateUsDialog(nullptr);
    });
}

// Works as a switch: each call sends the drawer to the other end of its slide.
void HomeUICtr::OnClickBtnSetting() {
    engine::RectTransform* bar = settingBar.get();
    if (!bar) return;
    // A slide still running is stopped first, so that a quick second tap does not leave two
    // animations pulling the drawer's height in opposite directions.
    uikit::StopAnims(bar->object());
    if (_btnSettingIsOn) uikit::AnchoredYTo(*bar, kDrawerClosedY, 0.3f, engine::Ease::InCubic);
    else uikit::AnchoredYTo(*bar, kDrawerOpenY, 0.3f, engine::Ease::OutCubic);
    // The state flips at the tap and not at the end of the slide. So settingsOpen() and the shield
    // already give the new state while the drawer is moving, and another tap in that time turns it
    // back.
    _btnSettingIsOn = !_btnSettingIsOn;
    if (engine::Object* shield = settingShield.get()) shield->setActive(_btnSettingIsOn);
}

void HomeUICtr::CloseSettings() {
    // The test is needed because the call below is a switch: on a closed drawer it would open it.
    if (_btnSettingIsOn) OnClickBtnSetting();
}

void HomeUICtr::OnClickSkinBtn() { OpenPopup(*this, "UI/SkinPopup"); }

std::string HomeUICtr::LocalPageUrl(const std::string& page) { return Supports::ShippedPageUrl(page); }

// The platform decides where a page is read: the system browser on a phone, the game's own page
// screen on the desktop and in the browser.
void HomeUICtr::OnClickPrivacy() {
    if (Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance()) sdk->ShowPage(GameConsts::PRIVACY);
}

void HomeUICtr::OnClickTerm() {
    if (Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance()) sdk->ShowPage(GameConsts::TERMS);
}

void HomeUICtr::OnClickLeadboard() {
    Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance();
    if (sdk && sdk->SupportLeaderboard()) sdk->ShowLeaderboard("leaderboard_won_matches");
}

void HomeUICtr::OnClickAchievement() {
    Supports::PlatformSDK* sdk = Supports::PlatformSDK::Instance();
    if (sdk && sdk->SupportAchievement()) sdk->ShowAchievement();
}

void HomeUICtr::OnClickPlay() {
    PlayEffect("Audio/play");
    // No second tap on this screen: the change of scene has begun.
    if (engine::EventSystem* events = engine::EventSystem::current(world())) events->setEnabled(false);
    Loading::ShowLoading("GameScene");
}

// The stored number is the opposite of the toggle, 0 for on (muted) and 1 for off, which is the
// form start() reads back.
void HomeUICtr::OnMusicToggleChange(bool flag) {
    if (AudioManager* a = Audio()) a->setBgMusicVolume(flag ? 0.f : 1.f);
    engine::SettingsStore& s = GameWorld::settings();
    s.setInt(GameConsts::KEY_MUSIC, flag ? 0 : 1);
    s.save();
}

void HomeUICtr::OnSoundToggleChange(bool flag) {
    if (AudioManager* a = Audio()) a->setSoundVolume(flag ? 0.f : 1.f);
    engine::SettingsStore& s = GameWorld::settings();
    s.setInt(GameConsts::KEY_SOUND, flag ? 0 : 1);
    s.save();
}

// An absent key reads as "normal" and is found at index 1. A text that is none of the three, such
// as "Hard" (the comparison minds the case), runs through the loop and gives the same index.
int HomeUICtr::StoredDifficulty() {
    std::string now = GameWorld::settings().getString(KEY_DIFFICULTY, kDifficulties[kDefaultDifficulty]);
    for (int i = 0; i < 3; ++i)
        if (now == kDifficulties[i]) return i;
    return kDefaultDifficulty;
}

void HomeUICtr::OnSelectDifficulty(int idx) {
    // An index outside 0 to 2 would read past the end of kDifficulties.
    if (idx < 0 || idx >= 3) return;
    engine::SettingsStore& s = GameWorld::settings();
    // Written only on a change, so tapping the choice already stored does not save the settings
    // again.
    if (s.getString(KEY_DIFFICULTY, "") != kDifficulties[idx]) {
        s.setString(KEY_DIFFICULTY, kDifficulties[idx]);
        s.save();
    }
    // Drawn from the store and not from idx, so the selector shows what the match will read.
    ShowDifficulty();
}

void HomeUICtr::ShowDifficulty() {
    const int now = StoredDifficulty();
    for (size_t i = 0; i < difficultyChoices.size(); ++i)
        if (engine::UiImage* img = difficultyChoices[i].get()) {
            const bool on = static_cast<int>(i) == now;
            // A look that was not set leaves the picture as it is; the label's colour still tells
            // the chosen one from the others.
            if (engine::SpritePtr look = on ? choiceOn : choiceOff) img->setSprite(look);
            if (auto* label = img->object().getComponentInChildren<engine::Text>())
                label->setColor(on ? engine::Color::rgb(0x1e2a44) : engine::Color{1, 1, 1, 0.8f});
        }
}
