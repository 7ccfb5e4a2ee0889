// The launch scene: the studio's logo on the card-table green while the configuration loads.
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/scenes/ScreenScenes.h"
#include "game/scenes/SheetLoader.h"
#include "game/screens/LaunchUICtr.h"
#include "game/screens/UiKit.h"

void BuildLaunchScene(engine::World& w, engine::Scene&) {
    engine::Object* cam = w.createObject("Main Camera");
    cam->addComponent<engine::Camera>()->setBackgroundColor(engine::Color::rgb(0x14301f));
    cam->transform().setPosition({0, 0, -10});

    engine::Canvas* canvas = uikit::ScreenCanvas(w, "Canvas", 0);
    engine::Transform* root = &canvas->transform();
    uikit::Plain(w, "Background", root, uikit::Fill(), engine::Color::rgb(0x14301f))->setRaycastTarget(false);
    engine::UiImage* logo = uikit::Image(w, "Logo", root, uikit::Center(0, 60, 640, 360), LoadPicture("UI/logo"));
    logo->setRaycastTarget(false);
    logo->setPreserveAspect(true);

    auto* ctr = canvas->object().addComponent<LaunchUICtr>();
    ctr->logo = logo;
}
