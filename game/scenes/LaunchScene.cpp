// The launch scene: the home screen's backdrop and logo, in the places the home screen has them,
// while the configuration loads. The home screen then only adds its controls: from the first
// picture to the home screen the player sees one screen (in the browser the page's loading screen
// is this picture too, drawn from the same two files).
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
    cam->addComponent<engine::Camera>()->setBackgroundColor(kHomeBackdropColor);
    cam->transform().setPosition({0, 0, -10});

    engine::Canvas* canvas = uikit::ScreenCanvas(w, "Canvas", 0);
    engine::Transform* root = &canvas->transform();
    HomeBackdropImage(w, root);
    engine::UiImage* logo = uikit::Image(w, "Logo", root, kHomeLogoPlace, LoadPicture("UI/logo"));
    logo->setRaycastTarget(false);
    logo->setPreserveAspect(true);
    uikit::Spread(logo->object(), kHomeLogoSpread);

    auto* ctr = canvas->object().addComponent<LaunchUICtr>();
    ctr->logo = logo;
#ifdef __EMSCRIPTEN__
    // The page faded this logo in over this backdrop while the game downloaded.
    ctr->fadeLogoIn = false;
#endif
}
