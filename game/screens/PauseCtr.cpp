#include "game/screens/PauseCtr.h"

#include <cmath>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/match/GameSceneMgr.h"
#include "game/screens/ClosablePopup.h"
#include "game/screens/GameResultPopCtr.h"
#include "game/screens/Loading.h"

PauseCtr* PauseCtr::Instance = nullptr;

void PauseCtr::awake() {
    Instance = this;
    // Whatever takes the player away pauses; the app never says so in a headless run.
    interruptedSub_ = world().interrupted().subscribe([this] { Pause(); }, this);
}

void PauseCtr::onDestroy() {
    world().interrupted().unsubscribe(interruptedSub_);
    // A match left while paused must not leave the next scene's world standing still.
    if (state_ != State::Playing) world().setPaused(false);
    if (Instance == this) Instance = nullptr;
}

void PauseCtr::start() {
    ShowPanel(false);
    // Below a phone's notch, like the display's top rows.
    if (engine::Object* b = pauseButton.get(); b && GameUtil::HaveNotch())
        if (auto* rt = b->getComponent<engine::RectTransform>())
            rt->setAnchoredPosition({rt->anchoredPosition().x, rt->anchoredPosition().y - 60.f});
    if (engine::Text* t = countdown.get()) t->object().setActive(false);
    engine::SettingsStore& store = GameWorld::settings();
    engine::Toggle* music = btnMusic.get();
    engine::Toggle* sound = btnSound.get();
    // On means muted, as on the home screen; the stored choice is shown without being stored again.
    if (music) {
        music->setIsOnWithoutNotify(store.getInt(GameConsts::KEY_MUSIC, 1) == 0);
        music->onValueChanged.subscribe(
            [](bool muted) {
                if (AudioManager* a = AudioManager::Instance()) a->setBgMusicVolume(muted ? 0.f : 1.f);
                engine::SettingsStore& s = GameWorld::settings();
                s.setInt(GameConsts::KEY_MUSIC, muted ? 0 : 1);
                s.save();
            },
            this);
    }
    if (sound) {
        sound->setIsOnWithoutNotify(store.getInt(GameConsts::KEY_SOUND, 1) == 0);
        sound->onValueChanged.subscribe(
            [](bool muted) {
                if (AudioManager* a = AudioManager::Instance()) a->setSoundVolume(muted ? 0.f : 1.f);
                engine::SettingsStore& s = GameWorld::settings();
                s.setInt(GameConsts::KEY_SOUND, muted ? 0 : 1);
                s.save();
            },
            this);
    }
}

bool PauseCtr::CanPause() const {
    const GameSceneMgr* mgr = GameSceneMgr::Instance;
    return state_ == State::Playing && mgr && mgr->IsStarted() && !mgr->IsGameOver() && !world().paused();
}

bool PauseCtr::Pause() {
    if (state_ == State::CountingDown) {
        state_ = State::Paused;
        if (engine::Text* t = countdown.get()) t->object().setActive(false);
        ShowPanel(true);
        return true;
    }
    if (!CanPause()) return false;
    state_ = State::Paused;
    world().setPaused(true);
    ShowPanel(true);
    return true;
}

void PauseCtr::Resume() {
    if (state_ != State::Paused) return;
    GameUtil::PlayClickBtnSound();
    ShowPanel(false);
    state_ = State::CountingDown;
    left_ = 3 * secondsPerCount;
    ShowCount(3);
}

void PauseCtr::GoHome() {
    if (state_ != State::Paused) return;
    GameUtil::PlayClickBtnSound();
    if (GameSceneMgr* mgr = GameSceneMgr::Instance) mgr->Abandon();
    ShowPanel(false);
    state_ = State::Playing;
    // The way home is animated: the world moves again under the loading cover, the match over.
    world().setPaused(false);
    Loading::ShowLoading("HomeScene");
}

bool PauseCtr::OnBackKey() {
    switch (state_) {
        case State::Playing: return Pause();
        case State::Paused: Resume(); return true;
        case State::CountingDown: return Pause();
    }
    return false;
}

bool PauseCtr::OnConfirmKey() {
    if (state_ != State::Paused) return false;
    Resume();
    return true;
}

void PauseCtr::update() {
    auto& in = world().service<engine::Input>();
    const bool back = in.getKeyDown(engine::keys::Escape) || in.getKeyDown(engine::keys::Back);
    const bool enter = in.getKeyDown(engine::keys::Return) || in.getKeyDown(engine::keys::KeypadEnter);
    // A popup over the match (an alert) takes the keys first; on the result Enter continues as a
    // fresh tap does, and Escape is no way out of it.
    // Looked for only when a key asks: the search visits every object, 20,000 in a large match.
    GameResultPopCtr* result = enter || back ? world().findObjectOfType<GameResultPopCtr>() : nullptr;
    if (enter) {
        if (ClosablePopup::ConfirmTop(world())) {
        } else if (result) {
            if (result->phase() == GameResultPopCtr::Phase::Waiting) result->OnClickTapHome();
        } else {
            OnConfirmKey();
        }
    } else if (back) {
        if (!ClosablePopup::CloseTop(world()) && !result) OnBackKey();
    }

    if (engine::Object* b = pauseButton.get()) {
        const GameSceneMgr* mgr = GameSceneMgr::Instance;
        bool show = mgr && mgr->IsStarted() && !mgr->IsGameOver();
        if (b->activeSelf() != show) b->setActive(show);
    }

    if (state_ != State::CountingDown) return;
    left_ -= world().unscaledDeltaTime();
    // The frames' times do not add up to whole seconds exactly; a ten-thousandth is no frame.
    if (left_ > 1e-4f) {
        ShowCount(static_cast<int>(std::ceil(left_ / secondsPerCount - 1e-4f)));
        return;
    }
    if (engine::Text* t = countdown.get()) t->object().setActive(false);
    state_ = State::Playing;
    world().setPaused(false);
}

void PauseCtr::ShowPanel(bool on) {
    if (engine::Object* p = panel.get()) p->setActive(on);
}

void PauseCtr::ShowCount(int n) {
    engine::Text* t = countdown.get();
    if (!t || (n == shown_ && t->object().activeSelf())) return;
    shown_ = n;
    t->object().setActive(true);
    t->setText(std::to_string(n));
    if (AudioManager* a = AudioManager::Instance()) a->PlaySoundEffect("Audio/cont_down");
}
