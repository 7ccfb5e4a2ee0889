// The renderer's demo scene, shared by the screenshot tests, the windowed check and the benchmark:
// a row of sort-order puzzles, mirrored sprites, a mesh, a cut-out cover, a line circle, an animated
// sprite and an overlay, with the colour expected at known points.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace demo {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

inline const Color kBackground{0.1f, 0.1f, 0.1f, 1};
inline const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1};
inline const Color kMagenta{1, 0, 1, 1}, kCyan{0, 1, 1, 1}, kWhite{1, 1, 1, 1};
inline const Color kOrange{1, 0.5f, 0, 1}, kGrey{0.5f, 0.5f, 0.5f, 1}, kPurple{0.5f, 0, 1, 1};

// A 16-pixel-per-cell atlas: red, green, blue, yellow, then one cell magenta on its left half and
// cyan on its right. Point filtering keeps cell edges exact.
inline engine::SpriteAtlas MakeAtlas() {
    const Color cells[4] = {kRed, kGreen, kBlue, kYellow};
    engine::Image img;
    img.width = 80;
    img.height = 16;
    img.rgba.resize(80 * 16 * 4);
    auto put = [&](int x, int y, Color c) {
        uint8_t* p = img.pixel(x, y);
        p[0] = static_cast<uint8_t>(c.r * 255), p[1] = static_cast<uint8_t>(c.g * 255);
        p[2] = static_cast<uint8_t>(c.b * 255), p[3] = 255;
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x) put(x, y, x < 64 ? cells[x / 16] : (x < 72 ? kMagenta : kCyan));
    auto tex = engine::Texture::create(std::move(img));
    tex->setName("demo");
    tex->setFilterMode(engine::FilterMode::Point);
    engine::SpriteAtlas atlas("demo");
    const char* names[5] = {"red", "green", "blue", "yellow", "half"};
    for (int i = 0; i < 5; ++i)
        atlas.add(engine::Sprite::create(tex, {16.f * i, 0, 16, 16}, {0.5f, 0.5f}, 16.f, names[i]));
    return atlas;
}

inline engine::SpriteRenderer* AddSprite(engine::World& w, const engine::SpriteAtlas& atlas, const char* sprite,
                                         Vec3 pos, float scale, const char* layer = "Default", int order = 0) {
    engine::Object* o = w.createObject(sprite);
    o->transform().setPosition(pos);
    o->transform().setLocalScale({scale, scale, 1});
    auto* r = o->addComponent<engine::SpriteRenderer>();
    r->setSprite(atlas.getSprite(sprite));
    r->setSortingLayerName(layer);
    r->setSortingOrder(order);
    return r;
}

// A square of side `side` as a fan of four triangles round its centre, uv over the whole square.
inline engine::MeshPtr SquareMesh(float side) {
    auto m = std::make_shared<engine::Mesh>();
    float h = side / 2;
    m->vertices = {{0, 0, 0}, {-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    m->uv = {{0.5f, 0.5f}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->normals.assign(5, {0, 0, -1});
    m->triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    return m;
}

inline engine::MeshRenderer* AddMesh(engine::World& w, Vec3 pos, float side, engine::MaterialPtr mat) {
    engine::Object* o = w.createObject("mesh");
    o->transform().setPosition(pos);
    o->addComponent<engine::MeshFilter>()->sharedMesh = SquareMesh(side);
    auto* r = o->addComponent<engine::MeshRenderer>();
    r->sharedMaterial = std::move(mat);
    return r;
}

// Screen 720 x 1280, orthographic size 6.4: one world unit is 100 pixels, the origin at the centre.
inline Vec2 ToPixel(Vec2 world) { return {360 + world.x * 100, 640 + world.y * 100}; }

struct Probe {
    std::string what;
    Vec2 world;
    Color expected;
};

// The animated sprite shows red, green, blue at 10 frames per second: red for the first 0.1 s.
inline const Vec2 kAnimatedAt{1.8f, -2.5f};
inline Color AnimatedColourAfter(int frames) {
    const Color seq[3] = {kRed, kGreen, kBlue};
    return seq[(frames * 10 / 60) % 3];
}

inline std::vector<Probe> Probes(int frames) {
    return {
        {"layer beats order and depth", {-2, 4}, kRed},
        {"order within a layer", {0, 4}, kBlue},
        {"lower z in front, whatever the creation order", {2, 4}, kGreen},
        {"ties go to the later creation", {-2, 2}, kYellow},
        {"an unknown layer draws as Default", {0, 2}, kGreen},
        {"mirrored sprite, left half", {1.6f, 2}, kCyan},
        {"mirrored sprite, right half", {2.4f, 2}, kMagenta},
        {"plain sprite, left half", {-2.4f, 0}, kMagenta},
        {"plain sprite, right half", {-1.6f, 0}, kCyan},
        {"mesh", {0, 0}, kOrange},
        {"mesh corner", {0.5f, 0.5f}, kOrange},
        {"circle hole: the centre shows through", {2, 0}, kBackground},
        {"circle hole: the cover outside the disc", {2.7f, 0.7f}, kGrey},
        {"line circle, right", {-0.5f, -2.5f}, kWhite},
        {"line circle, top", {-1.5f, -1.5f}, kWhite},
        {"line circle, inside", {-1.5f, -2.5f}, kBackground},
        {"animated sprite", kAnimatedAt, AnimatedColourAfter(frames)},
        {"background", {0, -5}, kBackground},
    };
}

// The overlay's rectangle, in screen pixels (bottom-left origin), and a point inside it.
inline const engine::Rect kOverlayRect{10, 1200, 120, 60};
inline const Vec2 kOverlayProbe{70, 1230};

inline void BuildScene(engine::World& w) {
    engine::Renderer& renderer = w.service<engine::Renderer>();
    renderer.setSortingLayers({"Default", "Map", "Character", "UI"});

    engine::Object* camObj = w.createObject("Main Camera");
    camObj->transform().setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<engine::Camera>();
    cam->setOrthographicSize(6.4f);
    cam->setBackgroundColor(kBackground);

    // One atlas for every demo world: each new GL context has to upload it afresh, which the
    // screenshot tests thereby check.
    static const engine::SpriteAtlas atlas = MakeAtlas();
    // Layer beats order and depth: green is on an earlier layer however high its order.
    AddSprite(w, atlas, "green", {-2, 4, -1}, 1.2f, "Map", 50);
    AddSprite(w, atlas, "red", {-2, 4, 0}, 1.2f, "Character", 0);
    // Order within a layer.
    AddSprite(w, atlas, "blue", {0, 4, 0}, 1.2f, "Map", 2);
    AddSprite(w, atlas, "yellow", {0, 4, 0}, 1.2f, "Map", 1);
    // Depth: green (lower z) is made first yet lands in front.
    AddSprite(w, atlas, "green", {2, 4, -0.5f}, 1.2f, "Map", 0);
    AddSprite(w, atlas, "red", {2, 4, 0.5f}, 1.2f, "Map", 0);
    // Full ties: creation order.
    AddSprite(w, atlas, "blue", {-2, 2, 0}, 1.2f);
    AddSprite(w, atlas, "yellow", {-2, 2, 0}, 1.2f);
    // Unknown layer counts as Default.
    AddSprite(w, atlas, "red", {0, 2, 0}, 1.2f, "NoSuchLayer", 0);
    AddSprite(w, atlas, "green", {0, 2, 0}, 1.2f, "Default", 1);
    // Mirrored by a negative x scale, and a plain one to compare.
    auto* mirrored = AddSprite(w, atlas, "half", {2, 2, 0}, 1.5f);
    mirrored->transform().setLocalScale({-1.5f, 1.5f, 1});
    AddSprite(w, atlas, "half", {-2, 0, 0}, 1.5f);

    auto orange = engine::Material::create("Sprites/Default");
    orange->setColor(kOrange);
    AddMesh(w, {0, 0, 0}, 1.2f, orange);
    auto cover = engine::Material::create(engine::Material::kCircleHole);
    cover->setColor(kGrey);
    cover->setFloat("_Radius", 0.5f);
    AddMesh(w, {2, 0, 0}, 1.6f, cover)->setSortingLayerName("UI");

    engine::Object* ring = w.createObject("ring");
    auto* line = ring->addComponent<engine::LineRenderer>();
    line->setWidth(0.15f);
    line->setColor(kWhite);
    const int n = 36;
    line->setPositionCount(n + 1);
    for (int i = 0; i <= n; ++i) {
        float a = static_cast<float>(i) * 360.f / n * 0.017453292f;
        line->setPosition(i, {-1.5f + std::sin(a), -2.5f + std::cos(a), 0});
    }

    auto* anim = AddSprite(w, atlas, "red", {kAnimatedAt.x, kAnimatedAt.y, 0}, 1.2f);
    auto* animator = anim->object().addComponent<engine::Animator>();
    animator->addState("stand", {atlas.getSprite("yellow")}, 1, true);
    animator->addState("run", {atlas.getSprite("red"), atlas.getSprite("green"), atlas.getSprite("blue")}, 10, true);
    animator->play("run");

    renderer.addOverlay([](engine::SpriteBatch& b) { b.drawRect(kOverlayRect, kPurple); });
}

}  // namespace demo
