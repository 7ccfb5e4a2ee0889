/*
 * Turns the frame's key presses into at most one action on the home screen. The update tries the
 * possible takers in a fixed order (a focused text field, a match being loaded, the popup on top,
 * the open drawer) and stops at the first that applies, so one press never closes two things.
 */
#include "game/screens/HomeKeys.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/screens/AlertPopCtr.h"
#include "game/screens/ClosablePopup.h"
#include "game/screens/HomeUICtr.h"
#include "game/screens/Loading.h"

AlertPopCtr* HomeKeys::AskQuit() {
    AlertPopCtr* ask = AlertPopCtr::CreateFrom("UI/QuitPopup", "");
    // The callback holds the world and not this component, so it does not need the component to
    // exist when OK is pressed.
    engine::World* w = &world();
    if (ask) ask->onOK = [w] { w->quit(); };
    return ask;
}

void HomeKeys::update() {
    engine::World& w = world();
    auto& in = w.service<engine::Input>();
    const bool back = in.getKeyDown(engine::keys::Escape) || in.getKeyDown(engine::keys::Back);
    const bool enter = in.getKeyDown(engine::keys::Return) || in.getKeyDown(engine::keys::KeypadEnter);
    if (!back && !enter) return;
    if (engine::EventSystem* es = engine::EventSystem::current(w))
        if (engine::Object* o = es->selected(); o && o->getComponent<engine::InputField>()) return;
    if (Loading::current) return;  // on the way to a match
    // With both keys down in the same frame Enter wins and the back key is dropped.
    if (enter) {
        ClosablePopup::ConfirmTop(w);
        return;
    }
    // A page opened from the drawer lies over it, so popups close first.
    if (ClosablePopup::CloseTop(w)) return;
    if (HomeUICtr* home = w.findObjectOfType<HomeUICtr>(); home && home->settingsOpen()) {
        home->CloseSettings();
        return;
    }
#ifndef __EMSCRIPTEN__
    AskQuit();
#endif
}
