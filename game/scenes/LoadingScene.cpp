// The scene a change passes through while the cover is closed: nothing but a camera, so the old
// scene's assets can be released before the next scene is built. Also the empty scene, the floor
// a frame of the game is measured against.
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/scenes/ScreenScenes.h"

void BuildLoadingScene(engine::World& w, engine::Scene&) {
    engine::Object* cam = w.createObject("Main Camera");
    cam->addComponent<engine::Camera>()->setBackgroundColor(engine::Color::rgb(0x14301f));
    cam->transform().setPosition({0, 0, -10});
}

void BuildEmptyScene(engine::World& w, engine::Scene&) {
    // A camera and nothing to draw: each frame is the world step, a clear and the present, through
    // the same loop and frame log as a match, so a window run of it is what the program costs
    // before it draws anything.
    engine::Object* cam = w.createObject("Main Camera");
    cam->addComponent<engine::Camera>()->setBackgroundColor(engine::Color::rgb(0x14301f));
    cam->transform().setPosition({0, 0, -10});
}
