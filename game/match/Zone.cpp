// The shrinking safe zone: when it appears, how it closes, and its border and mask following it.
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "game/audio/AudioManager.h"
#include "game/foundation/GameTypes.h"
#include "game/match/GameSceneMgr.h"
#include "game/match/LIneRenderCircle.h"

namespace {
// The zone opens at three quarters of the map, computed in single precision: just below 27.45.
constexpr float kZoneStart = GameConsts::MAP_SIZE * 0.75f;
static_assert(std::bit_cast<uint32_t>(kZoneStart) == 0x41DB9999u);

// The mask's shade: one quad over exactly the table, drawn with the hole material, so outside the
// zone the table darkens evenly, inside it shows untouched, and nothing beyond the table darkens.
// The quad is laid in the mask's own units (its scale follows the zone) and the disc is sized in
// the material's units, half-diagonals of the quad.
void shadeTable(engine::Transform& mask, float circle) {
    auto* filter = mask.object().getComponent<engine::MeshFilter>();
    auto* shade = mask.object().getComponent<engine::MeshRenderer>();
    if (!filter || !shade || !shade->sharedMaterial || !(circle > 0)) return;
    if (!filter->sharedMesh) filter->sharedMesh = std::make_shared<engine::Mesh>();
    constexpr float kHalfTable = GameConsts::MAP_SIZE / 2;
    const float h = kHalfTable / (circle / 2);
    engine::Mesh& m = *filter->sharedMesh;
    m.vertices = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    shade->sharedMaterial->setFloat("_Radius", circle / (kHalfTable * std::sqrt(2.f)));
}

void follow(LIneRenderCircle* line, engine::Transform* mask, float circle) {
    if (line) line->r = circle;
    if (mask) {
        mask->setLocalScale({circle / 2, circle / 2, circle / 2});  // the mask's hole has radius 2
        shadeTable(*mask, circle);
    }
}
}  // namespace

engine::Routine GameSceneMgr::LimitZone() {
    co_await engine::WaitSeconds{afterTimeLimit};
    Circle = kZoneStart;
    if (!line) engine::logError("GameSceneMgr: the zone has no border (line); it closes undrawn");
    if (!circleMask) engine::logError("GameSceneMgr: the zone has no mask (circleMask); it closes undrawn");
    if (!(limitSpeed > 0))
        engine::logWarning("GameSceneMgr: limitSpeed " + std::to_string(limitSpeed) +
                           " never closes the zone; it stays open until the clock ends the match");
    if (line) line->object().setActive(true);
    if (circleMask) circleMask->object().setActive(true);
    if (AudioManager* a = AudioManager::Instance()) a->PlaySoundEffect("Audio/zone_close", 1, 0, true);
    follow(line, circleMask, Circle);
    // Shrinks from this very frame on; the last step may take it up to one frame's shrink below
    // the minimum, which is how the zone has always settled.
    while (Circle > minZoneRadius) {
        Circle -= world().deltaTime() * limitSpeed;
        follow(line, circleMask, Circle);
        co_await engine::NextFrame{};
    }
    // Frozen: the border keeps its last circle on screen (drawn here too, for a zone that settled in
    // the frame it appeared, before the border ever drew).
    if (line) {
        line->Redraw();
        line->setEnabled(false);
    }
}
