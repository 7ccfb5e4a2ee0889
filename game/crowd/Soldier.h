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
class OverlapScratch;
struct OverlapHit;
class World;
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
    // The force steps of a batch of one crowd's soldiers (the hero's 80 a frame): what each finds
    // around it is worked out on the world's worker threads from the grid as it stands, and then
    // applied one soldier after another in the batch's order, so the outcome is CalcForce() on
    // each in turn, whatever the number of threads.
    static void CalcForceBatch(engine::World& world, const std::vector<Soldier*>& batch);

    // The two halves of the force step. FindForce only reads (the soldier, its hero, the grid and
    // the soldiers it finds) and writes `found`; ApplyForce does the rest. Nothing a soldier of
    // one crowd applies changes what another of the same crowd finds: contacts are with other
    // crowds, and they are told apart in ApplyForce by whether they are dead by then.
    struct ForceFound {
        bool active = false;     // not dead, with a hero
        bool separated = false;  // some neighbour of the own crowd within reach
        engine::Vec3 pos;        // the soldier's world position
        engine::Vec3 separation; // the separation term, weighted and scaled for the crowd
        std::vector<Soldier*> contacts;  // enemy soldiers alive and within 0.8 in x and y, query order
    };
    // With `scratch`, the concurrent form of the queries (after prepareConcurrentQueries).
    void FindForce(ForceFound& found, engine::OverlapScratch* scratch, std::vector<engine::OverlapHit>& results);
    void ApplyForce(const ForceFound& found);
    void _Update() override;
    // A crowd's per-frame steps (_Update() on each soldier, from the last to the first) with the
    // part of each step that stays within the soldier and its picture done on the world's worker
    // threads: velocity, facing, the move and the wobble. Setting a changed facing (a shared
    // picture) and the world's notice of the moves follow on this thread in the same order, and a
    // soldier the quiet path cannot take (under a parent, or of another hero) gets _Update() there
    // too, so the outcome is the serial loop's whatever the number of threads. `heroPos` is the
    // hero's world position, read once for all.
    static void StepCrowd(engine::World& world, const Hero& crowdHero, engine::Vec3 heroPos,
                          const std::vector<engine::Ref<Soldier>>& soldiers);
    void PlayBeKilledAnim() override;
    void PlayInHoleAnim(engine::Vec3 pos, float delay) override;
    virtual void ChangeDir();

    // The crowd factor that scales separation for a crowd of k soldiers.
    static float CrowdFactor(int k);
    // The facing for an angle in degrees, or `current` when the angle sits on a boundary.
    static DIR DirForAngle(float angle, DIR current);

    void CheckEnemySoldier(Soldier* s);
    // The facing the step turns to (updating _isForwardToHero), without turning.
    DIR FacingFor(const Hero& h, engine::Vec3 heroPos, engine::Vec3 pos);
    void _CalDir();
    // The same from positions already read (the hero's and this soldier's, in the world).
    void _CalDir(engine::Vec3 heroPos, engine::Vec3 pos);
    void TranslateByVec();
    // Moves to p with the wobble's depth, and rocks the picture.
    void Place(engine::Vec3 p);
    void PlayMoveAnim();
    void Wobble();  // the rocking of the picture, without placing the soldier
    // The step's velocity and the place it leads to, from positions already read.
    engine::Vec3 Steer(const Hero& h, engine::Vec3 heroPos, engine::Vec3 pos);
    // What StepCrowd's workers do for one soldier; see there.
    struct StepOutcome {
        enum Kind : uint8_t { Done, Turned, Serial } kind = Done;
        bool moved = false;
        DIR facing = DIR::None;
    };
    StepOutcome StepQuietly(const Hero* crowdHero, engine::Vec3 heroPos);
    void WobbleQuietly();
    engine::CircleCollider2D* Collider();
};
