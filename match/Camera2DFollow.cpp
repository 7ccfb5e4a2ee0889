/*
 * Copies the target's x and y but keeps the camera's own z.
 */
#include "match/Camera2DFollow.h"

#include "engine/core/Object.h"

void Camera2DFollow::InstantFollow() {
    if (!target) return;
    engine::Vec3 t = target->position();
    engine::Vec3 p = transform().position();
    transform().setPosition({t.x, t.y, p.z});
}
