// Selectables, buttons and toggles.
#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Turns pointer events and the interactable state into a tint on a target graphic, and clicks into
// events. Pointer handlers change pressed_ and then call refreshTint, which derives the colour
// afresh from the current state. A toggle routes clicks through setIsOn, so its mark is updated
// before its listeners hear of the change.
void Selectable::setInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
    refreshTint();
}

bool Selectable::isInteractable() const { return interactable_ && CanvasGroup::effectOn(transform()).interactable; }

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = target_.get()) return g;
    return object().getComponent<Graphic>();
}

void Selectable::refreshTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    if (!isInteractable())
        g->setTint(tints.disabled);
    else
        g->setTint(pressed_ ? tints.pressed : tints.normal);
}

void Selectable::onPointerDown(PointerEventData&) {
    if (!isInteractable()) return;
    pressed_ = true;
    refreshTint();
}

// No interactable check here: a release clears the press even if the element was switched off
// while held.
void Selectable::onPointerUp(PointerEventData&) {
    pressed_ = false;
    refreshTint();
}

void Selectable::onDisable() {
    pressed_ = false;
    // Bypasses refreshTint, which would pick the disabled tint for an element that is not
    // interactable.
    if (Graphic* g = targetGraphic()) g->setTint(tints.normal);
}

// Groups above can switch interactability without telling us, so the tint is kept in step here.
void Selectable::lateUpdate() { refreshTint(); }

void Button::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    onClick.emit();
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = g;
    refreshGraphic();
}

void Toggle::refreshGraphic() {
    if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    refreshGraphic();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) {
        // An unchanged value still reapplies the mark's enabled state, but raises no event.
        refreshGraphic();
        return;
    }
    setIsOnWithoutNotify(on);
    onValueChanged.emit(on);
}

void Toggle::start() { refreshGraphic(); }

void Toggle::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    setIsOn(!isOn_);
}

}  // namespace engine
