// The common base of heroes and soldiers: shared state, the automatic-movement tuning, and the
// virtual steps the match calls.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "game/foundation/GameTypes.h"

class Hero;

class GameObj : public engine::Component {
public:
    engine::Transform* trans = nullptr;
    bool isDead = false;
    int deadIdx = 0;
    HeroDeadWay deadWay = HeroDeadWay::None;
    std::string beKilledName;
    float moveSpeed = 5;
    // Automatic movement (computer heroes); only moveSpeed may be changed by a template.
    float changeDirTime = 2;
    float rayCheckDis = 6;
    float checkAimTime = 0.3f;
    float chaseTime = 3;
    engine::Vec3 _aiMoveDir{};
    float _changeDirTime = -1;
    float _checkAimTime = -1;
    engine::Ref<Hero> _chaseHero;
    AIState _aiState = AIState::Free;

    void awake() override;

    virtual void _Update() = 0;
    // Falls into a hole: marks the object dead and stops its tweens and routines; a soldier with no
    // delay vanishes after 0.1 s (a hero is never destroyed this way).
    virtual void PlayInHoleAnim(engine::Vec3 pos, float delay);
    virtual void PlayBeKilledAnim() = 0;

    // Places at (x, y) with the depth that draws lower objects in front.
    void SetPlanePosition(float x, float y);

protected:
    virtual bool IsHero() const { return false; }
};
