// The event system: turns the pointer and touches into press, release and click notifications of
// interface elements, keeps the selected element (the one being edited), and answers hit tests.
// One is current per world (UiSystem::currentEventSystem); switching it off (setEnabled(false))
// stops every notification and makes it no longer current.
//
// A press goes to the nearest object, from the topmost element under the pointer up through its
// parents, that handles presses (or, failing that, clicks); its release goes to the same object;
// a click follows only when the release lands where the same object handles clicks.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/UiSystem.h"

namespace engine {

class Canvas;
class Object;

// The pointer (id kMousePointer) or one finger.
struct PointerEventData {
    static constexpr int kMousePointer = -1;
    int pointerId = kMousePointer;
    Vec2 position{};
    Vec2 pressPosition{};
    Ref<Object> pressed;     // the object that received the press
    Ref<Object> raycastHit;  // the topmost element under the pointer at this event
};

// Interfaces a component implements to be told; a component may implement several.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
// Told when it becomes, or stops being, the event system's selected object.
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void onSelect() = 0;
    virtual void onDeselect() = 0;
};

// A component that forwards the notifications of its object to listeners, for game code that
// reacts to presses without a class of its own.
class PointerListener : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    Event<PointerEventData&> onDown, onUp, onClick;
    void onPointerDown(PointerEventData& e) override { onDown.emit(e); }
    void onPointerUp(PointerEventData& e) override { onUp.emit(e); }
    void onPointerClick(PointerEventData& e) override { onClick.emit(e); }
};

// Runs while the world is paused: a pause menu must still be pressable.
class EventSystem : public Component {
public:
    EventSystem() { setRunsWhilePaused(true); }
    // The current event system of a world; nullptr when none exists or it is switched off.
    static EventSystem* current(World& world);

    // --- hit tests ------------------------------------------------------------------------
    // Every element at a screen position, topmost first (see UiSystem::raycastAll).
    void raycastAll(Vec2 screenPosition, std::vector<RaycastResult>& out);
    // Only the elements whose nearest canvas is `canvas`.
    void raycastCanvas(const Canvas& canvas, Vec2 screenPosition, std::vector<RaycastResult>& out);
    // The topmost element object at a screen position; nullptr over nothing.
    Object* topmostAt(Vec2 screenPosition);
    // Whether the mouse pointer (kMousePointer) or the touch with that finger id is over an
    // element now. A finger that is not down is over nothing.
    bool isPointerOverElement(int pointerId = PointerEventData::kMousePointer);

    // --- feeding pointers -----------------------------------------------------------------
    // update() reads the Input service; tests and other sources can feed pointers directly.
    void pointerDown(int pointerId, Vec2 screenPosition);
    void pointerUp(int pointerId, Vec2 screenPosition);
    // A pointer that vanished without a release (a cancelled touch): released where it is, with
    // no click.
    void pointerCancel(int pointerId, Vec2 screenPosition);

    // --- selection ------------------------------------------------------------------------
    Object* selected() const { return selected_.get(); }
    void setSelected(Object* object);

    void update() override;
    void onEnable() override;
    void onDisable() override;

private:
    struct PointerState {
        PointerEventData data;
        Ref<Object> clickTarget;  // what handled clicks under the press, for the click test
    };
    void release(int pointerId, Vec2 position, bool allowClick);
    // The position of a pointer if it is down (or is the mouse), read from Input.
    bool pointerPosition(int pointerId, Vec2& out) const;
    void readInput();

    std::map<int, PointerState> pointers_;
    Ref<Object> selected_;
    std::vector<RaycastResult> hits_;
};

}  // namespace engine
