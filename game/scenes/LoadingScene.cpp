// The scene a change passes through while the cover is closed: nothing but a camera, so the old
// scene's assets can be released before the next scene is built.
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/scenes/ScreenScenes.h"

void BuildLoadingScene(engine::World& w, engine::Scene&) {
    engine::Object* cam = w.createObject("Main Camera");
    cam->addComponent<engine::Camera>()->setBackgroundColor(engine::Color::rgb(0x14301f));
    cam->transform().setPosition({0, 0, -10});
}
