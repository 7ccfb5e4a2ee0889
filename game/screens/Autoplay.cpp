// The screens' autoplayer: what it looks at after each frame and where it taps.
#include "game/screens/Autoplay.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/match/GameSceneMgr.h"
#include "game/screens/AlertPopCtr.h"
#include "game/screens/GameResultPopCtr.h"
#include "game/screens/HomeUICtr.h"
#include "game/screens/Loading.h"
#include "game/screens/NewSkinPopCtr.h"

namespace {

// Frames between taps: the press and the release take a frame each, and a screen reacts to the
// click a frame later.
constexpr int kTapGap = 20;
// How long the double-reward tap may take to bring up its alert before autoplay moves on (a video
// may have played instead).
constexpr int kAlertPatience = 180;

std::string At(engine::Vec2 p) {
    std::string at = "(";
    at += std::to_string(static_cast<int>(std::lround(p.x)));
    at += ", ";
    at += std::to_string(static_cast<int>(std::lround(p.y)));
    return at += ")";
}

bool Shown(const engine::Object* o) { return o && !o->destroyed() && o->activeInHierarchy(); }

}  // namespace

Autoplay::Autoplay(engine::World& world, int matches) : world_(world), matches_(matches) {}

bool Autoplay::afterFrame() {
    if (cooldown_ > 0) --cooldown_;
    lookAtMatch();
    lookAtHome();
    lookAtResult();
    return matches_ > 0 && finished_ >= matches_ && arrivals_ >= matches_;
}

void Autoplay::lookAtMatch() {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr || !mgr->IsGameOver() || countedMatch_ == mgr) return;
    countedMatch_ = mgr;
    ++finished_;
}

void Autoplay::lookAtHome() {
    HomeUICtr* home = world_.findObjectOfType<HomeUICtr>();
    if (!home || Loading::current) return;
    // Home is reached once the overlay has gone; an arrival counts when a match came before it.
    if (countedHome_ != home) {
        countedHome_ = home;
        if (finished_ > arrivals_) arrivals_ = finished_;
    }
    if (!tapping_ || cooldown_ > 0 || (matches_ > 0 && arrivals_ >= matches_)) return;
    // A new-skin popup lies over the screen until it is closed.
    for (NewSkinPopCtr* pop : world_.findObjectsOfType<NewSkinPopCtr>()) {
        if (!Shown(&pop->object())) continue;
        if (!Shown(pop->block.get())) tap(buttonUnder(pop->transform()), "OK on the new-skin popup");
        return;
    }
    engine::UiImage* play = home->btnPlay.get();
    if (play && Shown(&play->object()) && play->raycastTarget()) tap(play, "play");
}

void Autoplay::lookAtResult() {
    if (!tapping_) return;
    GameResultPopCtr* pop = world_.findObjectOfType<GameResultPopCtr>();
    if (!pop || pop->phase() != GameResultPopCtr::Phase::Waiting) return;

    if (AlertPopCtr* alert = alert_.get()) {
        if (!Shown(&alert->object())) {
            if (!alertClosed_) engine::logInfo("autoplay: the alert closed");
            alertClosed_ = true;
            alert_ = nullptr;
        } else {
            if (okTapped_ || Shown(alert->block.get()) || cooldown_ > 0) return;  // opening or closing
            if (!alertOpened_) engine::logInfo("autoplay: the alert opened");
            alertOpened_ = true;
            okTapped_ = tap(buttonUnder(alert->transform()), "OK on the alert");
            return;
        }
    }
    if (alertWait_ > 0) {
        for (AlertPopCtr* a : world_.findObjectsOfType<AlertPopCtr>())
            if (Shown(&a->object())) {
                alert_ = a;
                alertWait_ = 0;
                return;
            }
        --alertWait_;
        return;
    }
    if (cooldown_ > 0) return;
    if (!doubleTried_) {
        engine::UiImage* button = pop->DoubleRewardButton();
        doubleTried_ = true;
        if (!pop->DoubleRewardOffered()) engine::logInfo("autoplay: no double reward offered (no rewarded videos here)");
        if (button && button->raycastTarget() && tap(button, "double reward")) {
            alertWait_ = kAlertPatience;
            return;
        }
    }
    tap(pop->tapToContainer.get(), "continue");
}

engine::Graphic* Autoplay::buttonUnder(engine::Transform& root) const {
    // Whatever takes clicks counts as a button: the toolkit's own and the touch-feedback ones.
    std::vector<engine::Graphic*> graphics;
    root.object().getComponentsInChildren(graphics);
    for (engine::Graphic* g : graphics) {
        if (!g->isActiveAndEnabled() || !g->raycastTarget()) continue;
        for (const auto& c : g->object().components()) {
            if (!c->isActiveAndEnabled() || !dynamic_cast<engine::PointerClickHandler*>(c.get())) continue;
            auto* sel = dynamic_cast<engine::Selectable*>(c.get());
            if (!sel || sel->isInteractable()) return g;
        }
    }
    return nullptr;
}

bool Autoplay::tap(engine::Graphic* target, const std::string& what) {
    if (!target || !Shown(&target->object())) return false;
    world_.service<engine::UiSystem>().layout();  // places read as the screen will be hit tested
    engine::Rect r = target->rectTransform().worldRect();
    engine::Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    auto& input = world_.service<engine::Input>();
    input.feedPointerDown(at);
    input.feedPointerUp(at);
    cooldown_ = kTapGap;
    engine::EventSystem* events = engine::EventSystem::current(world_);
    engine::Object* top = events ? events->topmostAt(at) : nullptr;
    engine::logDebug("autoplay: tap " + what + " at " + At(at) + " (" + (top ? top->name() : std::string("nothing")) + ")");
    return true;
}
