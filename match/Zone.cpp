// The shrinking safe zone: when it appears, how it closes, and its border and mask following it.
#include <bit>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "foundation/GameTypes.h"
#include "match/GameSceneMgr.h"
#include "match/LIneRenderCircle.h"

namespace {
// The zone opens at three quarters of the map, computed in single precision: just below 27.45.
constexpr float kZoneStart = GameConsts::MAP_SIZE * 0.75f;
static_assert(std::bit_cast<uint32_t>(kZoneStart) == 0x41DB9999u);

void follow(LIneRenderCircle* line, engine::Transform* mask, float circle) {
    if (line) line->r = circle;
    if (mask) mask->setLocalScale({circle / 2, circle / 2, circle / 2});  // the mask's hole has radius 2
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
