// The popups' shared close entry point and the popup on top.
#include "game/screens/ClosablePopup.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

void ClosablePopup::start() { openedAt_ = ++opened_; }

void ClosablePopup::Close() {
    if (!isOpen()) return;
    closing_ = true;
    // A close while the popup is still opening (a key pressed at once) ends the opening first,
    // so its growth cannot fight the closing.
    stopAllRoutines();
    OnClose();
}

ClosablePopup* ClosablePopup::Top(engine::World& world) {
    ClosablePopup* top = nullptr;
    for (ClosablePopup* p : world.findObjectsOfType<ClosablePopup>())
        if (p->isActiveAndEnabled() && p->isOpen() && (!top || p->openedAt_ > top->openedAt_)) top = p;
    return top;
}

bool ClosablePopup::ConfirmTop(engine::World& world) {
    ClosablePopup* top = Top(world);
    if (!top) return false;
    top->OnConfirm();
    return true;
}

bool ClosablePopup::CloseTop(engine::World& world) {
    ClosablePopup* top = Top(world);
    if (!top) return false;
    top->Close();
    return true;
}
