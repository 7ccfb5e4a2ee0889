// One texture drawn offscreen and read back, for the render tests that compare pixels.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

// `frames` offscreen frames of `w` x `h` pixels, one world unit a pixel, the texture's whole picture
// centred at the origin at `texelsPerPixel`, over a black background; the last frame's screenshot
// (test-output/`name`), or empty when this machine has no offscreen GL (the caller skips).
inline engine::Image DrawOffscreen(const engine::TexturePtr& texture, int w, int h, const std::string& name,
                                   int frames = 1, float texelsPerPixel = 1.f) {
    using namespace engine;
    World world;
    Object* camObj = world.createObject("camera");
    camObj->transform().setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->setOrthographicSize(h / 2.f);
    cam->setBackgroundColor(Color::black());
    auto* sprite = world.createObject("picture")->addComponent<SpriteRenderer>();
    sprite->setSprite(Sprite::whole(texture, {0.5f, 0.5f}, texelsPerPixel, "picture"));
    std::filesystem::path dir = std::filesystem::path(SUITSTORM_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    AppOptions o;
    o.headless = true;
    o.frames = frames;
    o.width = w;
    o.height = h;
    o.screenshotPath = (dir / name).string();
    App app(world, o);
    if (app.mode() != App::Mode::Offscreen || app.run() != 0) return {};
    return Image::load(o.screenshotPath);
}
