/*
 * Each frame _Update moves the hero, by MoveAutoAI or by the player's drag, then brings the
 * position back within bounds and only then passes it to Soldier::StepCrowd, so the crowd follows
 * the corrected place. Soldiers join through MakeSoldierAt; they leave one at a time through
 * RemoveSoldier or all together when an exit clears the list. An emptied crowd means the hero's
 * own end, and isDead then stops the updates. start has to run before the first update, since it
 * records the flag offset and the animator used there.
 */
#include "game/crowd/Hero.h"

#include <algorithm>
#include <cmath>

#include "game/crowd/InputUtil.h"
#include "game/crowd/Soldier.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "game/replay/MatchInput.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/match/GameSceneMgr.h"

engine::CircleCollider2D* Hero::Collider() { return object().getComponent<engine::CircleCollider2D>(); }

void Hero::start() {
    _pos = trans->position();
    if (skin) _skinAnimtor = skin->object().getComponent<engine::Animator>();
    if (flag) {
        flag->object().setActive(false);
        engine::Transform* ft = &flag->transform();
        // Read before KeepFlagUnmirrored, which writes the flag's x from _flagX and would
        // otherwise move it to 0.
        _flagX = ft->localPosition().x;
        KeepFlagUnmirrored();
        float y = ft->localPosition().y;
        world()
            .tweens()
            .to<float>(&flag->object(), [ft] { return ft->localPosition().y; },
                       [ft](float v) {
                           // The position is read afresh at every step and only y replaced, so the
                           // bobbing keeps the x that KeepFlagUnmirrored sets as the hero turns.
                           engine::Vec3 p = ft->localPosition();
                           ft->setLocalPosition({p.x, v, p.z});
                       },
                       y + 0.2f, 0.5f)
            .ease(engine::Ease::Linear)
            .loops(-1, engine::LoopType::Yoyo);
    }
}

void Hero::KeepFlagUnmirrored() {
    if (!flag) return;
    engine::Transform& ft = flag->transform();
    engine::Vec3 p = ft.localPosition();
    // The hero's mirroring is applied a second time to cancel it: facing left, an offset of 0.3
    // becomes -0.3 here, and the parent's scale of -1 turns it back to 0.3.
    ft.setLocalPosition({_flagX * _scale.x, p.y, p.z});
    ft.setLocalScale({_scale.x, 1, 1});
}

void Hero::PlayState(const char* state) {
    // Playing the current state again every frame would keep restarting it.
    if (_skinAnimtor && _skinAnimtor->currentStateName() != state) _skinAnimtor->play(state);
}

void Hero::_Update() {
    if (isDead || !trans) return;
    if (isAI) {
        MoveAutoAI();
        engine::Vec3 p = trans->position();
        // The threshold is a distance per frame, so at 60 frames a second 0.02 means about 1.2
        // units a second; a resting hero's crawl can thus count as standing.
        _isMoving = engine::Vec3::distance(p, _pos) > 0.02f;
        _pos = p;
        _dir = _aiMoveDir;
    } else {
        MoveByMouse();
    }

    _scale.x = _dir.x < 0 ? -1.f : 1.f;
    trans->setLocalScale(_scale);
    KeepFlagUnmirrored();

    engine::Vec3 p = trans->position();
    float circle = GameSceneMgr::Circle;
    if (circle > 0) {
        float m = engine::Vec2{p.x, p.y}.magnitude();
        // Computer heroes get half the player's limit: with Circle at 20 they are held to 10 and
        // the player to 20.
        float limit = isAI ? 0.5f * circle : circle;
        // A gradual pull, not a clamp: the hero loses about the fraction deltaTime of its
        // distance, so from 12 units out a 0.02 s frame brings it to about 11.76.
        if (m > limit) p -= p.normalized() * m * world().deltaTime();
    } else {
        p.x = engine::clampf(p.x, -16.4f, 16.4f);
        p.y = engine::clampf(p.y, -17.05f, 16.4f);
    }
    SetPlanePosition(p.x, p.y);

    // The soldiers follow, last to first; most of their steps run on the worker threads.
    const engine::Vec3 heroPos = trans->parent() ? trans->position() : trans->localPosition();
    Soldier::StepCrowd(world(), *this, heroPos, _soldiers);

    // isDead is tested again because run or stand would replace the exit animation if the hero
    // died during the steps above.
    if (!isDead) PlayState(_isMoving ? "run" : "stand");
}

void Hero::MoveByMouse() {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr || !mgr->IsStarted() || isDead) return;
    // The finger as the match takes it (live from the pointer, or from a replay).
    const replay::Finger& finger = world().service<MatchInput>().finger();
    // A touch that lands on the interface (or any touch while the loading cover is up) does not
    // steer; it stays ignored until it is lifted.
    if (finger.down) {
        _pressOnUI = finger.onUI;
        if (!_pressOnUI) HandleMouseDown();
        return;
    }
    if (finger.held) {
        if (_pressOnUI) return;
        // If no press has been handled yet, as when the finger went down before the match began,
        // the drag starts here; otherwise the finger's whole offset from zero would count as
        // movement.
        if (!_isMouseDown) HandleMouseDown();
        HandleMouseMove();
    } else if (finger.up) {
        if (!_pressOnUI) HandleMouseUp();
        _pressOnUI = false;
    }
}

void Hero::HandleMouseDown() {
    _isMouseDown = true;
    _mousePos = world().service<MatchInput>().position();
    _vel = {};
    if (GameSceneMgr* mgr = GameSceneMgr::Instance)
        if (engine::Object* t = mgr->tutorial.get()) t->setActive(false);
}

void Hero::HandleMouseMove() {
    _isMoving = true;
    engine::Vec2 mouse = world().service<MatchInput>().position();
    engine::Vec2 d = mouse - _mousePos;
    engine::Vec2 n = d.normalized();
    float k = d.magnitude();
    // The drag adds to the velocity instead of setting it, so a finger held still adds nothing and
    // the hero keeps going until the release. With moveSpeed 5 and a 0.02 s frame, a drag of 10
    // adds 2, and the sum is capped at 5.
    _vel += engine::Vec3{n.x, n.y, 0} * (world().deltaTime() * moveSpeed * k * 2.f);
    if (_vel.magnitude() > moveSpeed) _vel = _vel.normalized() * moveSpeed;
    trans->setPosition(trans->position() + _vel * 0.02f);
    _mousePos = mouse;
    _dir = _vel.normalized();
}

void Hero::HandleMouseUp() {
    _isMoving = false;
    _vel = {};
}

// The template is loaded once and kept, so a different soldierNo given later changes SoldierNO but
// not the soldiers made. After a failed lookup each call tries again, though the error is logged
// once.
void Hero::CreateSoldier(int count, const std::string& soldierNo) {
    if (!soldierNo.empty()) _soliderNo = soldierNo;
    if (!_soldierTemplate) {
        // A later call (a card picked up) names no skin: the crowd keeps the one it started with.
        std::string path = "Game/Soldier" + _soliderNo;
        if (world().hasTemplate(path)) {
            _soldierTemplate = world().loadTemplate(path);
        } else if (!_soldierTemplateMissing) {
            _soldierTemplateMissing = true;
            engine::logError("Hero: no soldier template " + path + "; the crowd " + object().name() + " gets no soldiers");
        }
    }
    if (_soldierTemplate) CreateByCirlce(1, 1, static_cast<float>(count), 60);
}

// Each ring lies `radius` farther out with half the angle between soldiers. From CreateSoldier's
// values the rings hold 6, 12 and 24, so 20 soldiers fill two rings and put the last 2 on the
// third.
void Hero::CreateByCirlce(float radius, float r, float num, float per) {
    // Ring after ring, iteratively: each ring is as the recursive form would make it.
    while (num > 0) {
        engine::Vec3 c = trans->position();
        int created = 0;
        for (float a = 0; a <= 359; a += per) {
            float rad = a / 180.f * 3.14159265f;
            // Counted even when no soldier could be made, so a failing template cannot keep the
            // loop running.
            MakeSoldierAt(c.x + std::cos(rad) * r, c.y + std::sin(rad) * r);
            ++created;
            if (static_cast<float>(created) >= num) return;
        }
        num -= static_cast<float>(created);
        r = radius + r;
        per *= 0.5f;
        if (per <= 0.f || created == 0) return;
    }
}

Soldier* Hero::MakeSoldierAt(float x, float y) {
    engine::Object* o = world().instantiate(_soldierTemplate);
    if (!o) return nullptr;
    Soldier* s = o->getComponent<Soldier>();
    if (!s) {
        engine::logError("Hero: soldier template " + _soldierTemplate.name + " has no Soldier");
        world().destroy(o);
        return nullptr;
    }
    o->setName(object().name());
    o->transform().setLocalScale({1, 1, 1});
    o->transform().setPosition({x, y, 0.01f * y});
    s->hero = this;
    _soldiers.push_back(s);
    // Both ways of creating soldiers pass through here, and removals never lower the peak.
    _peakSoldiers = std::max(_peakSoldiers, SoldierCount());
    return s;
}

// Returns null while no template is loaded, so callers must allow for it. calcFore computes the
// new soldier's force at once instead of leaving it to the next SoldierCheckForce sweep.
Soldier* Hero::CreateOneSoldier(engine::Vec3 pos, bool calcFore) {
    if (!_soldierTemplate) return nullptr;
    Soldier* s = MakeSoldierAt(pos.x, pos.y);
    if (s && calcFore) s->CalcForce();
    return s;
}

// Only takes the soldier off the list; its own exit is left to the caller. Losing the last one
// ends the hero too, and the isDead test keeps an exit already under way from being replaced.
void Hero::RemoveSoldier(Soldier* soldier) {
    auto it = std::find_if(_soldiers.begin(), _soldiers.end(),
                           [soldier](const engine::Ref<Soldier>& r) { return r.get() == soldier; });
    if (it != _soldiers.end()) _soldiers.erase(it);
    if (_soldiers.empty()) {
        if (!isDead) PlayBeKilledAnim();
        if (auto* c = Collider()) c->setEnabled(false);
    }
}

// Handles up to 80 soldiers a call and returns true while more remain: a crowd of 200 takes three
// calls, answering true, true, false. The index then returns to 0 for the next sweep.
bool Hero::SoldierCheckForce() {
    int c = SoldierCount();
    int i = _checkedForceIdx;
    int e = i + 80;
    // No force step adds or removes a soldier (fights are resolved at the sweep's end), so the
    // batch is known before any of it runs.
    static std::vector<Soldier*> batch;
    // The buffer is shared by all heroes to reuse its storage, so two of these calls must not
    // overlap.
    batch.clear();
    for (int k = i; k < std::min(c, e); ++k)
        if (Soldier* s = _soldiers[static_cast<size_t>(k)].get()) batch.push_back(s);
    Soldier::CalcForceBatch(world(), batch);
    if (e < c) {
        _checkedForceIdx = e;
        return true;
    }
    _checkedForceIdx = 0;
    return false;
}

void Hero::PlayBeKilledAnim() {
    isDead = true;
    // A hero that fell into a hole already shows "dead", which "fail" must not replace.
    if (_skinAnimtor && _skinAnimtor->currentStateName() != "dead") _skinAnimtor->play("fail");
}

bool Hero::CheckSoldierIsAllDead() {
    if (!_soldiers.empty()) return false;
    isDead = true;
    PlayBeKilledAnim();
    if (auto* c = Collider()) c->setEnabled(false);
    return true;
}

void Hero::AllSoldierIsDead() {
    isDead = true;
    // A copy is walked so that a soldier's exit calling RemoveSoldier could not disturb the loop.
    // With isDead already set, such a call would not start the hero's fail animation either.
    auto soldiers = _soldiers;
    for (auto& r : soldiers) {
        if (Soldier* s = r.get()) {
            s->isDead = true;
            if (auto* c = s->Collider()) c->setEnabled(false);
            s->PlayBeKilledAnim();
        }
    }
    _soldiers.clear();
}

void Hero::PlayInHoleAnim(engine::Vec3 pos, float delay) {
    deadWay = HeroDeadWay::HeroFallInHole;
    GameObj::PlayInHoleAnim(pos, delay);
    if (_skinAnimtor) _skinAnimtor->play("dead");
    if (flag) flag->object().setActive(false);
    engine::Vec3 here = trans->position();
    auto soldiers = _soldiers;
    for (size_t i = 0; i < soldiers.size(); ++i) {
        Soldier* s = soldiers[i].get();
        if (!s || s->isDead) continue;
        s->isDead = true;
        if (auto* c = s->Collider()) c->setEnabled(false);
        // The soldiers are given the hero's position, not `pos`, and follow one another 0.05 s
        // apart by list index, so the one at index 20 starts after 1 s.
        s->PlayInHoleAnim(here, static_cast<float>(i) * 0.05f);
    }
    _soldiers.clear();
}
