// The touch feedback's press, release and click.
#include "game/screens/UITouchScale.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/foundation/GameUtil.h"

void UITouchScale::start() {
    _scale = transform().localScale();
    started_ = true;
}

void UITouchScale::onPointerDown(engine::PointerEventData&) {
    if (!started_) start();
    world().tweens().scale(transform(), _scale * changeScale, during);
}

void UITouchScale::onPointerUp(engine::PointerEventData&) {
    if (!started_) start();
    world().tweens().scale(transform(), _scale, during);
}

void UITouchScale::onPointerClick(engine::PointerEventData&) {
    // A copy: an action may rebind the list (or close the screen this element is on).
    std::vector<std::function<void()>> actions = onClick;
    for (auto& a : actions)
        if (a) a();
    if (playClickSound) GameUtil::PlayClickBtnSound();
}
