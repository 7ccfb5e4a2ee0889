// One playing-card figure of a crowd: flocks after its hero, faces one of six ways, wobbles, meets
// enemy soldiers under the contact rule, and plays its own exits.
#pragma once

#include <memory>
#include <vector>

#include "game/crowd/GameObj.h"

namespace engine {
class Sprite;
class SpriteRenderer;
class CircleCollider2D;
}  // namespace engine

class Soldier : public GameObj {
public:
    engine::Ref<Hero> hero;
    engine::Vec3 _velocity{};
    float separationWeight = 20;
    float separationDistance = 5;
    float alignmentDistance = 6;
    static constexpr int lifeVal = 3;
    int _currLife = 0;
    engine::Vec3 _sumForce{};
    uint32_t _layerMaks = 0;
    bool _isForwardToHero = false;
    engine::Ref<engine::Object> _smoke;
    engine::SpriteRenderer* sr = nullptr;
    engine::Transform* _srTrans = nullptr;
    static constexpr float _srRotateZ = 1.5f;
    static constexpr float _srRotateRate = 0.3f;
    int _srRotateTick = 0;
    std::shared_ptr<const engine::Sprite> frontSprite, backSprite, leftUpSprite, rightUpSprite, leftBottomSprite,
        rightBottomSprite;
    DIR _dir = DIR::None;

    int currLife() const { return _currLife; }
    engine::Vec3 SumFore() const { return _sumForce; }
    void SetSumFore(engine::Vec3 f) { _sumForce = f; }
    bool IsForwardToHero() const { return _isForwardToHero; }
    DIR dir() const { return _dir; }
    void setDir(DIR d);

    void start() override;
    void CalcForce();
    void _Update() override;
    void PlayBeKilledAnim() override;
    void PlayInHoleAnim(engine::Vec3 pos, float delay) override;
    virtual void ChangeDir();

    // The crowd factor that scales separation for a crowd of k soldiers.
    static float CrowdFactor(int k);
    // The facing for an angle in degrees, or `current` when the angle sits on a boundary.
    static DIR DirForAngle(float angle, DIR current);

    void CheckEnemySoldier(Soldier* s);
    void _CalDir();
    // The same from positions already read (the hero's and this soldier's, in the world).
    void _CalDir(engine::Vec3 heroPos, engine::Vec3 pos);
    void TranslateByVec();
    // Moves to p with the wobble's depth, and rocks the picture.
    void Place(engine::Vec3 p);
    void PlayMoveAnim();
    void Wobble();  // the rocking of the picture, without placing the soldier
    engine::CircleCollider2D* Collider();
};
