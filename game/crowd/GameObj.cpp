/*
 * Places heroes and soldiers and takes them out of play in a hole; both work through `trans`, so
 * awake must run first.
 */
#include "game/crowd/GameObj.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

void GameObj::awake() { trans = &transform(); }

void GameObj::SetPlanePosition(float x, float y) { trans->setPosition({x, y, 0.01f * y}); }

void GameObj::PlayInHoleAnim(engine::Vec3 /*pos*/, float delay) {
    isDead = true;
    world().tweens().killTarget(&object());
    stopAllRoutines();
    cancelInvokes();
    if (delay <= 0 && !IsHero()) {
        // Moving to where it already stands is just a 0.1 s timer; the Ref yields null if the
        // object is gone by then.
        engine::World* w = &world();
        engine::Ref<engine::Object> self(&object());
        w->tweens().move(*trans, trans->position(), 0.1f).delay(delay).ease(engine::kDefaultEase).onComplete([w, self] {
            if (engine::Object* o = self.get()) w->destroy(o);
        });
    }
}
