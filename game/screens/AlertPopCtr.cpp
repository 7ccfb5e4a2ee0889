// The alert popup's creation, opening and closing.
#include "game/screens/AlertPopCtr.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameWorld.h"
#include "game/screens/PopupAnim.h"

// Creates an alert from a template, animates it in on start(), and animates it out in OnClose().
// OK goes through OnClickOK(), which closes the popup before running the caller's callback.
AlertPopCtr* AlertPopCtr::CreateAlert(const std::string& info) { return CreateFrom("UI/AlertPopup", info); }

AlertPopCtr* AlertPopCtr::CreateFrom(const std::string& templatePath, const std::string& info) {
    engine::World* w = GameWorld::current();
    if (!w) return nullptr;
    engine::Object* o = w->instantiate(templatePath);
    AlertPopCtr* alert = o ? o->getComponent<AlertPopCtr>() : nullptr;
    if (!alert) {
        engine::logError("AlertPopCtr: the template \"" + templatePath + "\" holds no alert");
        // The instance was already made, so it is destroyed rather than left in the scene without
        // a controller.
        if (o) w->destroy(o);
        return nullptr;
    }
    o->transform().setLocalScale({1, 1, 1});
    o->transform().setLocalPosition({0, 0, 0});
    if (!info.empty())
        if (engine::Text* t = alert->text.get()) t->setText(info);
    return alert;
}

void AlertPopCtr::start() {
    ClosablePopup::start();
    engine::Graphic* m = mask.get();
    engine::RectTransform* c = container.get();
    if (m && c) startRoutine(popup::Open(m, c, block.get(), true));
}

void AlertPopCtr::OnClickOK() {
    // A second tap during the closing animation does nothing.
    if (!isOpen()) return;
    Close();
    // onOK is emptied before the call, so the callback runs at most once and may set a new one.
    if (std::function<void()> then = std::exchange(onOK, nullptr)) then();
}

void AlertPopCtr::OnClose() {
    engine::Graphic* m = mask.get();
    engine::RectTransform* c = container.get();
    // Unlike the skin popups, nothing blocks the alert while it closes.
    if (m && c) popup::Close(object(), *m, *c, nullptr);
}
