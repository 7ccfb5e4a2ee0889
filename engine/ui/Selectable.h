// Elements the player operates: the Selectable base (interactable, tinting its target graphic),
// Button (an operation bound to the click) and Toggle (an on/off switch).
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Graphic;

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    // Switched off by itself or by a canvas group above that is not interactable.
    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    bool isInteractable() const;

    // The graphic tinted to show the state (the object's own Graphic when none is set).
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g) { target_ = g; }
    struct Tints {
        Color normal = Color::white();
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };
    Tints tints;

    bool pressed() const { return pressed_; }

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onDisable() override;
    void lateUpdate() override;

protected:
    // Selectables keep their press looks while the world is paused.
    Selectable() { setRunsWhilePaused(true); }
    void refreshTint();

private:
    bool interactable_ = true;
    Ref<Graphic> target_;
    bool pressed_ = false;
};

class Button : public Selectable, public PointerClickHandler {
public:
    // Raised on a click (press and release on this button) while it is interactable.
    Event<> onClick;
    void onPointerClick(PointerEventData& e) override;
};

class Toggle : public Selectable, public PointerClickHandler {
public:
    bool isOn() const { return isOn_; }
    // Sets the state; listeners hear of it only when it actually changes.
    void setIsOn(bool on);
    // Sets the state and tells nobody (restoring a stored choice).
    void setIsOnWithoutNotify(bool on);
    // The mark shown while on (switched on and off with the state).
    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* g);

    // Raised with the new state whenever it changes through setIsOn or a click.
    Event<bool> onValueChanged;

    void onPointerClick(PointerEventData& e) override;
    void start() override;

private:
    void refreshGraphic();
    bool isOn_ = false;
    Ref<Graphic> graphic_;
};

}  // namespace engine
