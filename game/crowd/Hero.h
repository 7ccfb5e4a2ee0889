// The leader of one crowd: owns its soldiers and creates them in rings, steers (by drag for the
// player, automatically for the computer), keeps inside the map or the zone, mirrors to face its
// way, animates its skin, and plays its own exits.
#pragma once

#include <string>
#include <vector>

#include "game/crowd/GameObj.h"
#include "engine/core/World.h"

namespace engine {
class SpriteRenderer;
class Animator;
class CircleCollider2D;
}  // namespace engine

class Soldier;

class Hero : public GameObj {
public:
    std::string heroName = "King";
    bool isAI = true;
    engine::Transform* skin = nullptr;
    engine::SpriteRenderer* flag = nullptr;
    engine::Template _soldierTemplate;
    std::string _soliderNo;
    bool _soldierTemplateMissing = false;  // said once per hero, not at every card
    std::vector<engine::Ref<Soldier>> _soldiers;
    engine::Vec3 _dir{0, -0.001f, 0};
    engine::Vec3 _scale{1, 1, 1};
    bool _isMoving = false;
    engine::Vec3 _pos{};
    engine::Animator* _skinAnimtor = nullptr;
    int killedEnemyCount = 0;
    std::vector<engine::Ref<Hero>> killedHeros;
    int _checkedForceIdx = 0;
    engine::Vec2 _mousePos{};
    engine::Vec3 _vel{};
    bool _isMouseDown = false;
    bool _pressOnUI = false;  // the current press began over the interface
    float _flagX = 0;         // the flag's offset beside the hero, in world units, as authored
    int _peakSoldiers = 0;

    const std::string& SoldierNO() const { return _soliderNo; }
    int SoldierCount() const { return static_cast<int>(_soldiers.size()); }
    // The most soldiers led at once in this match (the records keep a player's best crowd, which
    // is gone by the end of a match lost).
    int PeakSoldierCount() const { return _peakSoldiers; }
    engine::Vec3 Direction() const { return _dir; }
    bool IsMoving() const { return _isMoving; }

    void start() override;
    void _Update() override;
    void CreateSoldier(int count, const std::string& soldierNo);
    Soldier* CreateOneSoldier(engine::Vec3 pos, bool calcFore);
    void RemoveSoldier(Soldier* soldier);
    bool SoldierCheckForce();
    void PlayInHoleAnim(engine::Vec3 pos, float delay) override;
    void PlayBeKilledAnim() override;
    bool CheckSoldierIsAllDead();
    void AllSoldierIsDead();

    // Computer steering: moves by _aiMoveDir x moveSpeed x frame time and keeps the heading fresh.
    void MoveAutoAI();
    // The automatic speed: moveSpeed, times the easy level's factor there (which also shortens
    // the chase range and the look-ahead for holes, both measured in it).
    float AutoSpeed() const;

    void CreateByCirlce(float radius, float r, float num, float per);
    void MoveByMouse();
    void HandleMouseDown();
    void HandleMouseMove();
    void HandleMouseUp();

    engine::CircleCollider2D* Collider();

protected:
    bool IsHero() const override { return true; }

private:
    // The computer's look-around (flee, chase, or head for a card) and its steering clear of holes.
    void RayCheckAnim();
    void AvoidHole();
    Soldier* MakeSoldierAt(float x, float y);
    void PlayState(const char* state);
    // Undoes the mirroring for the flag: its digit never reads reversed, and it stays where it was
    // authored above the hero whichever way the hero faces.
    void KeepFlagUnmirrored();
};
