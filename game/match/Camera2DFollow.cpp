#include "game/match/Camera2DFollow.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/foundation/GameTypes.h"
#include "game/match/GameSceneMgr.h"

engine::Vec2 Camera2DFollow::Interpolate(engine::Vec2 a, engine::Vec2 b, float t) {
    t = engine::clampf(t, 0.f, 1.f);
    return a + (b - a) * t;
}

void Camera2DFollow::start() { SetUp(); }

void Camera2DFollow::SetUp() {
    if (_setUp) return;
    _setUp = true;
    trans = &transform();
    // The view the match is seen through: the main camera, else the one on this object.
    engine::Camera* cam = world().service<engine::Renderer>().mainCamera();
    if (!cam) cam = object().getComponent<engine::Camera>();
    if (!cam) {
        engine::logWarning("Camera2DFollow: no camera in the scene; maxWidth stays " + std::to_string(maxWidth));
        return;
    }
    // The view's left and right edges never pass the map's edges; a view wider than the whole map
    // (a landscape window) stays centred instead of clamping to an inverted range.
    maxWidth = std::max(0.f, GameConsts::MAP_SIZE * 0.5f - cam->orthographicSize() * cam->aspect());
}

engine::Vec2 Camera2DFollow::Clamped(engine::Vec2 p) const {
    return {engine::clampf(p.x, -maxWidth, maxWidth), engine::clampf(p.y, -maxHeight, maxHeight)};
}

void Camera2DFollow::lateUpdate() {
    if (!_setUp) SetUp();
    engine::Vec3 here = trans->position();
    float dt = world().deltaTime();
    float circle = GameSceneMgr::Circle;
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (mgr && circle > 0 && circle <= mgr->minZoneRadius + 1) {
        engine::Vec2 p = Interpolate(here.xy(), {0, 0}, dt * damp * 0.1f);
        trans->setPosition({p.x, p.y, here.z});
    } else if (target) {
        engine::Vec2 p = Clamped(Interpolate(here.xy(), target->position().xy(), dt * damp));
        trans->setPosition({p.x, p.y, here.z});
    }
}

void Camera2DFollow::InstantFollow() {
    if (!_setUp) SetUp();
    if (!target) return;
    engine::Vec2 p = Clamped(target->position().xy());
    trans->setPosition({p.x, p.y, trans->position().z});
}
