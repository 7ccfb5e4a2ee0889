// Pointer and touch notifications of interface elements, selection, and the hit tests.
#include "engine/ui/EventSystem.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// The first object from `o` up through its parents with an enabled, active component of kind H.
template <class H>
Object* handlerUp(Object* o, H** handler = nullptr) {
    // A null start finds nothing. An object whose only matching components are disabled is passed
    // over and the search goes on with its parent.
    for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->object().components()) {
            if (!c->isActiveAndEnabled()) continue;
            // The handler interfaces do not derive from Component, so this casts across the
            // component's bases and yields null when it lacks the interface.
            if (auto* h = dynamic_cast<H*>(c.get())) {
                if (handler) *handler = h;
                return &t->object();
            }
        }
    }
    return nullptr;
}

// Calls the handler of kind H on every enabled component of exactly this object.
template <class H, class F>
bool sendTo(Object* o, F&& f) {
    if (!o || !o->alive()) return false;
    // Handles are gathered before the first call because a handler can change the object's
    // component list, which must not happen while it is being walked. Each is checked again just
    // before its own call.
    std::vector<Ref<Component>> targets;
    for (auto& c : o->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets)  // a handler may destroy its neighbours
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) f(*dynamic_cast<H*>(c));
    return !targets.empty();
}

}  // namespace

EventSystem* EventSystem::current(World& world) {
    UiSystem* ui = world.findService<UiSystem>();
    return ui ? ui->currentEventSystem() : nullptr;
}

void EventSystem::onEnable() { world().service<UiSystem>().addEventSystem(this); }

void EventSystem::onDisable() {
    // Nothing is half pressed or being edited while the system is off.
    pointers_.clear();
    // Deselecting runs onDeselect(), so it comes after the pointers are forgotten and before this
    // system leaves the UiSystem.
    setSelected(nullptr);
    if (UiSystem* ui = world().findService<UiSystem>()) ui->removeEventSystem(this);
}

void EventSystem::raycastAll(Vec2 p, std::vector<RaycastResult>& out) { world().service<UiSystem>().raycastAll(p, out); }

void EventSystem::raycastCanvas(const Canvas& canvas, Vec2 p, std::vector<RaycastResult>& out) {
    world().service<UiSystem>().raycastAll(p, out, &canvas);
}

Object* EventSystem::topmostAt(Vec2 p) {
    raycastAll(p, hits_);
    // Relies on the hits being ordered topmost first.
    return hits_.empty() ? nullptr : hits_.front().object;
}

bool EventSystem::pointerPosition(int pointerId, Vec2& out) const {
    Input& in = world().service<Input>();
    if (pointerId == PointerEventData::kMousePointer) {
        out = in.mousePosition();
        return true;
    }
    for (int i = 0; i < in.touchCount(); ++i) {
        auto t = in.getTouch(i);
        if (t.fingerId == pointerId) {
            out = t.position;
            return true;
        }
    }
    return false;
}

bool EventSystem::isPointerOverElement(int pointerId) {
    if (!isActiveAndEnabled()) return false;
    Vec2 p;
    if (!pointerPosition(pointerId, p)) return false;
    return topmostAt(p) != nullptr;
}

void EventSystem::setSelected(Object* o) {
    if (selected_.get() == o) return;
    Ref<Object> old = selected_;
    // Changed before any handler runs, so onDeselect() already sees the new selection. If that
    // handler selects a third object, the check further down fails and `o` gets no onSelect().
    selected_ = o;
    if (Object* prev = old.get()) sendTo<SelectHandler>(prev, [](SelectHandler& h) { h.onDeselect(); });
    if (o && selected_.get() == o) sendTo<SelectHandler>(o, [](SelectHandler& h) { h.onSelect(); });
}

void EventSystem::pointerDown(int id, Vec2 p) {
    if (!isActiveAndEnabled()) return;
    if (pointers_.count(id)) release(id, p, false);  // a lost release: no click from it
    Object* hit = topmostAt(p);
    PointerState st;
    st.data.pointerId = id;
    st.data.position = st.data.pressPosition = p;
    st.data.raycastHit = hit;

    // Pressing somewhere else ends the selection (an edited field finishes).
    Object* selectable = handlerUp<SelectHandler>(hit);
    // A press only ends a selection here and never makes one. Pressing a child without a
    // SelectHandler of its own climbs to the selected parent, so the selection stays.
    if (selectable != selected_.get()) setSelected(nullptr);

    Object* press = handlerUp<PointerDownHandler>(hit);
    Object* click = handlerUp<PointerClickHandler>(hit);
    // An object that handles only clicks is still recorded as pressed; it gets no press call, but
    // release() needs the record to match the click.
    if (!press) press = click;
    st.data.pressed = press;
    st.clickTarget = click;
    // Stored before the handler is called, so that a release fed from inside the handler finds
    // this pointer.
    pointers_[id] = st;
    // Handlers get a copy: one may switch this system off, which forgets every pointer.
    if (press) sendTo<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.onPointerDown(st.data); });
}

void EventSystem::pointerUp(int id, Vec2 p) { release(id, p, true); }

void EventSystem::pointerCancel(int id, Vec2 p) { release(id, p, false); }

void EventSystem::release(int id, Vec2 p, bool allowClick) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    PointerState st = it->second;
    // The state is copied and its entry erased before any handler runs, since a handler may press
    // the same id again or clear the map. An id with no entry, such as one forgotten by
    // onDisable(), was ignored above.
    pointers_.erase(it);
    if (!isActiveAndEnabled()) return;
    st.data.position = p;
    // A cancelled pointer is not hit-tested, so its onPointerUp() sees an empty raycastHit.
    Object* hit = allowClick ? topmostAt(p) : nullptr;
    st.data.raycastHit = hit;
    Object* press = st.data.pressed.get();
    if (press) sendTo<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(st.data); });
    // onPointerUp() may have destroyed the object, hence the second look at it before the click.
    if (!allowClick || !press || !press->alive()) return;
    Object* clickHere = handlerUp<PointerClickHandler>(hit);
    // The pressed object must be the click handler both at the press and at the release. If a
    // child handles presses and its parent handles clicks, the child is the pressed object and no
    // click follows.
    if (clickHere && clickHere == press && st.clickTarget.get() == press)
        sendTo<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.onPointerClick(st.data); });
}

void EventSystem::update() { readInput(); }

// Touches when there are any (the pointer then only mirrors the first finger), else the mouse.
void EventSystem::readInput() {
    Input& in = world().service<Input>();
    if (in.touchCount() > 0) {
        // The enabled state is tested on each pass because a handler may switch this system off
        // between two fingers.
        for (int i = 0; i < in.touchCount() && isActiveAndEnabled(); ++i) {
            auto t = in.getTouch(i);
            switch (t.phase) {
                case TouchPhase::Began:
                    pointerDown(t.fingerId, t.position);
                    break;
                case TouchPhase::Ended:
                    pointerUp(t.fingerId, t.position);
                    break;
                case TouchPhase::Canceled:
                    pointerCancel(t.fingerId, t.position);
                    break;
                default:
                    // Movement sends no notification; it only keeps the position of a known
                    // pointer up to date.
                    if (auto p = pointers_.find(t.fingerId); p != pointers_.end()) p->second.data.position = t.position;
                    break;
            }
        }
        // Without this return, a finger mirrored as the mouse would press a second time under
        // kMousePointer.
        return;
    }
    Vec2 m = in.mousePosition();
    // Down is handled before up, so a press and release reported in the same update still make a
    // click.
    if (in.getMouseButtonDown(0)) pointerDown(PointerEventData::kMousePointer, m);
    if (in.getMouseButtonUp(0)) pointerUp(PointerEventData::kMousePointer, m);
}

}  // namespace engine
