#include "game/crowd/Soldier.h"

#include <cmath>
#include <cstdint>

#include "game/audio/AudioManager.h"
#include "game/crowd/Hero.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/core/Workers.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/foundation/PoolManager.h"
#include "game/match/GameSceneMgr.h"

namespace {

// Query results are reused across calls: the force step is the hottest loop of a match. They come
// with each neighbour's object, position and name key from the grid's own arrays: visiting each
// neighbour's object for its name was most of the step's time, a cache miss per neighbour.
std::vector<engine::OverlapHit>& scratch() {
    static std::vector<engine::OverlapHit> v;
    return v;
}

engine::Vec3 flat(engine::Vec3 v) { return {v.x, v.y, 0}; }

// The world position, read from the local fields when the transform is a root: a root's world map
// holds exactly those numbers (the grid reports its neighbours' positions the same way), and this
// runs for every soldier, so skipping the cached-map check and its write-back is worth it.
engine::Vec3 worldPos(const engine::Transform& t) { return t.parent() ? t.position() : t.localPosition(); }

}  // namespace

float Soldier::CrowdFactor(int k) {
    if (k <= 20) return 1.f;
    if (k <= 50) return 20.f / k;
    if (k <= 100) return 50.f / k;
    if (k <= 200) return 120.f / k;
    if (k <= 260) return 240.f / k;
    if (k <= 310) return 300.f / k;
    return 350.f / k;
}

DIR Soldier::DirForAngle(float a, DIR current) {
    if (a > 67.5f && a < 112.5f) return DIR::Down;
    if (a > 247.5f && a < 292.5f) return DIR::Up;
    if (a < 67.5f) return DIR::RightUp;
    if (a > 292.5f) return DIR::RightDown;
    if (a > 112.5f && a < 180.f) return DIR::LeftUp;
    if (a > 180.f && a < 247.5f) return DIR::LeftDown;
    return current;
}

engine::CircleCollider2D* Soldier::Collider() { return object().getComponent<engine::CircleCollider2D>(); }

void Soldier::setDir(DIR d) {
    if (d == _dir) return;
    _dir = d;
    ChangeDir();
}

void Soldier::start() {
    if (GameSceneMgr* mgr = GameSceneMgr::Instance) _layerMaks = mgr->CharacterLayer();
    if (sr) _srTrans = &sr->transform();
    _currLife = lifeVal;
    Hero* h = hero.get();
    moveSpeed = (h && !h->isAI) ? 212.f : 200.f;
}

void Soldier::FindForce(ForceFound& found, engine::OverlapScratch* scratch, std::vector<engine::OverlapHit>& results) {
    found.active = false;
    found.separated = false;
    found.contacts.clear();
    if (isDead) return;
    Hero* h = hero.get();
    if (!h) return;
    found.active = true;
    auto& physics = world().service<engine::Physics2D>();
    auto query = [&](engine::Vec2 c, float radius) {
        if (scratch)
            static_cast<const engine::Physics2D&>(physics).overlapCircleAll(c, radius, _layerMaks, results, *scratch);
        else
            physics.overlapCircleAll(c, radius, _layerMaks, results);
    };
    const engine::Vec3 pos = worldPos(*trans);
    found.pos = pos;
    const uint32_t myName = object().nameKey();
    const engine::Object* self = &object();

    // Separation from the own crowd (the own hero included).
    float r = h->IsMoving() ? separationDistance * 0.9f : separationDistance;
    query({pos.x, pos.y}, r);
    int n = 0;
    engine::Vec3 separation{};
    for (const engine::OverlapHit& hit : results) {
        if (hit.object == self || hit.nameKey != myName) continue;
        ++n;
        engine::Vec3 d = flat(pos - engine::Vec3{hit.position.x, hit.position.y, 0});
        float len = d.magnitude();
        if (len > 0.07f) separation += d.normalized() / len;
    }
    if (n > 0) {
        float w = h->IsMoving() ? separationWeight * 0.7f : separationWeight;
        found.separated = true;
        found.separation = separation * w * CrowdFactor(h->SoldierCount());
    }

    // Enemy soldiers close enough for contact. The full distance (z too) is taken when applying;
    // it is never less than the distance in x and y, so nothing it accepts is left out here (the
    // margin covers rounding).
    query({pos.x, pos.y}, alignmentDistance);
    constexpr float kReach2 = 0.8f * 0.8f * 1.001f;
    for (const engine::OverlapHit& hit : results) {
        if (hit.object == self || hit.nameKey == myName) continue;
        const float dx = pos.x - hit.position.x, dy = pos.y - hit.position.y;
        if (!(dx * dx + dy * dy < kReach2)) continue;
        Soldier* s = hit.object->getComponent<Soldier>();
        if (!s || s->isDead) continue;
        found.contacts.push_back(s);
    }
}

void Soldier::ApplyForce(const ForceFound& found) {
    if (!found.active) return;
    Hero* h = hero.get();
    if (!h) return;
    const engine::Vec3 pos = found.pos;
    _sumForce = {};
    if (found.separated) _sumForce += found.separation;

    // Contact with the first enemy soldier within reach that is still alive: an earlier soldier
    // of this batch may have beaten one that was alive when the batch looked.
    bool engaged = false;
    for (Soldier* s : found.contacts) {
        if (s->isDead) continue;
        if (engine::Vec3::distance(worldPos(*s->trans), pos) < 0.8f) {
            CheckEnemySoldier(s);
            s->_sumForce *= 0.2f;
            engaged = true;
            break;
        }
    }

    // Attraction to the own hero.
    const engine::Vec3 heroPos = worldPos(*h->trans);
    _sumForce += (heroPos - pos).normalized() * moveSpeed;

    if (engaged) {
        _sumForce *= 0.2f;
        engine::Object* smoke = _smoke.get();
        GameSceneMgr* mgr = GameSceneMgr::Instance;
        if ((!smoke || !smoke->activeInHierarchy()) && mgr && PoolManager::Instance) {
            if (engine::Transform* t = PoolManager::Instance->Get(mgr->smokeTemplate)) {
                t->setLocalScale({1, 1, 1});
                t->setPosition({pos.x, pos.y, 0.01f * pos.y});
                _smoke = &t->object();
            }
            float roll = world().random("soldier").value();
            if (AudioManager* audio = AudioManager::Instance())
                audio->PlaySoundEffectAt(roll > 0.5f ? "Audio/fight1" : "Audio/fight2", pos, 0.75f, true);
        }
    }
    // Nothing above moves this soldier or its hero.
    _CalDir(heroPos, pos);
}

void Soldier::CalcForce() {
    static ForceFound found;
    FindForce(found, nullptr, scratch());
    ApplyForce(found);
}

namespace {
// One worker's own query scratch for the batch's finding half.
struct FinderScratch {
    engine::OverlapScratch marks;
    std::vector<engine::OverlapHit> results;
};
}  // namespace

void Soldier::CalcForceBatch(engine::World& world, const std::vector<Soldier*>& batch) {
    // Reused across batches: the force step runs every frame.
    static std::vector<ForceFound> found;
    static std::vector<FinderScratch> finders;
    if (found.size() < batch.size()) found.resize(batch.size());
    auto& workers = world.service<engine::Workers>();
    if (finders.size() < static_cast<size_t>(workers.threads())) finders.resize(static_cast<size_t>(workers.threads()));
    world.service<engine::Physics2D>().prepareConcurrentQueries();
    // A handful of soldiers a chunk: a step costs a microsecond or two in a small crowd and tens
    // in a large dense one.
    workers.run(batch.size(), 4, [&](size_t b, size_t e, int worker) {
        FinderScratch& f = finders[static_cast<size_t>(worker)];
        for (size_t k = b; k < e; ++k) batch[k]->FindForce(found[k], &f.marks, f.results);
    });
    for (size_t k = 0; k < batch.size(); ++k) batch[k]->ApplyForce(found[k]);
}

void Soldier::CheckEnemySoldier(Soldier* s) {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    Hero* ha = hero.get();
    Hero* hb = s->hero.get();
    if (!mgr || !ha || !hb) return;
    bool fA = _isForwardToHero, fB = s->_isForwardToHero;
    int nA = ha->SoldierCount(), nB = hb->SoldierCount();
    bool prevails = (fA == fB && nA > nB) || (fA && !fB);
    bool yields = (fA == fB && nA < nB) || (!fA && fB);
    if (prevails) {
        if (s->_currLife <= 0) mgr->AddBattle(this, s);
    } else if (yields) {
        --_currLife;
        if (_currLife <= 0) mgr->AddBattle(s, this);
    }
}

void Soldier::_CalDir() {
    Hero* h = hero.get();
    if (!h) return;
    _CalDir(worldPos(*h->trans), worldPos(*trans));
}

void Soldier::_CalDir(engine::Vec3 heroPos, engine::Vec3 pos) {
    Hero* h = hero.get();
    if (!h) return;
    setDir(FacingFor(*h, heroPos, pos));
}

DIR Soldier::FacingFor(const Hero& h, engine::Vec3 heroPos, engine::Vec3 pos) {
    float angle;
    const engine::Vec3 hd = h.Direction();
    if (h.IsMoving()) {
        _isForwardToHero = engine::Vec2::dot(_sumForce.xy(), hd.xy()) + _sumForce.z * hd.z > 0;
        angle = engine::Vec2::angle({1, 0}, {_sumForce.x, _sumForce.y});
        if (_sumForce.y < 0) angle += 180.f;
    } else {
        engine::Vec3 p = heroPos - pos;
        _isForwardToHero = p.x * hd.x + p.y * hd.y + p.z * hd.z < 0;
        if (hd.magnitude() > 0) {
            angle = engine::Vec2::angle({1, 0}, {p.x, p.y});
            if (p.y < 0) angle += 180.f;
        } else {
            angle = pos.y < heroPos.y ? 90.f : 270.f;
        }
    }
    return DirForAngle(angle, _dir);
}

void Soldier::ChangeDir() {
    if (!sr) return;
    switch (_dir) {
        case DIR::None:
        case DIR::Down: sr->setSprite(frontSprite); break;
        case DIR::Up: sr->setSprite(backSprite); break;
        case DIR::LeftUp: sr->setSprite(leftUpSprite); break;
        case DIR::RightUp: sr->setSprite(rightUpSprite); break;
        case DIR::LeftDown: sr->setSprite(leftBottomSprite); break;
        case DIR::RightDown: sr->setSprite(rightBottomSprite); break;
    }
}

engine::Vec3 Soldier::Steer(const Hero& h, engine::Vec3 hp, engine::Vec3 pos) {
    _velocity = (_velocity + _sumForce * 0.02f) * 0.02f;
    float dist = engine::Vec2::distance(pos.xy(), hp.xy());
    if (dist < 2 * separationDistance) {
        float lim = moveSpeed * 0.0025f;
        if (std::fabs(_velocity.x) > lim) _velocity.x *= 0.001f;
        if (std::fabs(_velocity.y) > lim) _velocity.y *= 0.001f;
    }
    if (dist < 1 && !h.IsMoving()) {
        engine::Vec3 u = (hp - pos).normalized() * 0.03f;
        _velocity = {-u.y, u.x, 0};
    }
    return pos + _velocity;
}

void Soldier::_Update() {
    if (isDead) {
        if (_srTrans) PlayMoveAnim();
        return;
    }
    if (!_srTrans) return;
    Hero* h = hero.get();
    if (!h) return;
    const engine::Vec3 pos = worldPos(*trans);
    const engine::Vec3 hp = worldPos(*h->trans);
    const engine::Vec3 to = Steer(*h, hp, pos);
    // Neither the soldier nor its hero moved since the positions were read.
    _CalDir(hp, pos);
    Place(to);
}

Soldier::StepOutcome Soldier::StepQuietly(const Hero* crowdHero, engine::Vec3 hp) {
    StepOutcome out;
    // Only a root soldier with its picture directly under it keeps every write of its step to
    // itself; anything else is left to the world's thread.
    if (trans->parent() || (_srTrans && _srTrans->parent() != trans)) {
        out.kind = StepOutcome::Serial;
        return out;
    }
    if (!_srTrans) return out;
    if (isDead) {
        // A root's world position is its local one.
        const engine::Vec3 p = trans->localPosition();
        trans->setLocalPositionQuietly({p.x, p.y, 0.01f * p.y});
        WobbleQuietly();
        out.moved = true;
        return out;
    }
    Hero* h = hero.get();
    if (!h) return out;
    if (h != crowdHero) {
        out.kind = StepOutcome::Serial;
        return out;
    }
    const engine::Vec3 pos = trans->localPosition();
    const engine::Vec3 to = Steer(*h, hp, pos);
    out.facing = FacingFor(*h, hp, pos);
    if (out.facing != _dir) out.kind = StepOutcome::Turned;
    trans->setLocalPositionQuietly({to.x, to.y, 0.01f * to.y});
    WobbleQuietly();
    out.moved = true;
    return out;
}

void Soldier::StepCrowd(engine::World& world, const Hero& crowdHero, engine::Vec3 heroPos,
                        const std::vector<engine::Ref<Soldier>>& soldiers) {
    // Reused across crowds and frames: this runs for every crowd every frame.
    static std::vector<Soldier*> batch;
    static std::vector<StepOutcome> outcome;
    const size_t n = soldiers.size();
    batch.resize(n);
    outcome.resize(n);
    // A soldier's step is a few dozen nanoseconds of arithmetic around four cache lines (its
    // handle, the soldier, its transform, its picture's), so a chunk holds enough of them to pay
    // for taking it. Item k is the soldier k from the end: the serial loop ran last to first.
    world.service<engine::Workers>().run(n, 64, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k) batch[k] = soldiers[n - 1 - k].get();
        for (size_t k = b; k < e; ++k) {
            // They lie scattered over the heap: asking for the ones a few steps on overlaps their
            // cache misses with this step's work.
            if (k + 8 < e && batch[k + 8]) {
                const char* next = reinterpret_cast<const char*>(batch[k + 8]);
                for (int line = 0; line < 5; ++line) __builtin_prefetch(next + 64 * line);
            }
            if (k + 4 < e && batch[k + 4]) {
                __builtin_prefetch(batch[k + 4]->trans);
                __builtin_prefetch(batch[k + 4]->_srTrans);
            }
            outcome[k] = batch[k] ? batch[k]->StepQuietly(&crowdHero, heroPos) : StepOutcome{};
        }
    });
    bool moved = false;
    for (const StepOutcome& o : outcome) moved |= o.moved;
    if (moved) world.notePlacementsMoved();
    for (size_t k = 0; k < batch.size(); ++k) {
        if (outcome[k].kind == StepOutcome::Turned)
            batch[k]->setDir(outcome[k].facing);
        else if (outcome[k].kind == StepOutcome::Serial)
            batch[k]->_Update();
    }
}

void Soldier::TranslateByVec() {
    _CalDir();
    Place(worldPos(*trans) + _velocity);
}

void Soldier::Place(engine::Vec3 p) {
    // The move and the wobble's depth in one placement: every placement refreshes the transform
    // and its picture, and this runs for every soldier every frame.
    trans->setPosition({p.x, p.y, 0.01f * p.y});
    Wobble();
}

void Soldier::PlayMoveAnim() {
    engine::Vec3 p = trans->position();
    trans->setPosition({p.x, p.y, 0.01f * p.y});
    Wobble();
}

namespace {
// The picture's rock for a tick: the angle added to its rotation, and its scale.
struct Rock {
    float angle, scale;
};
Rock RockAt(int tick, float rate, float depth) {
    const float a = std::sin(static_cast<float>(tick) * rate) * depth;
    return {a, 1.f + 0.07f * a};
}
}  // namespace

void Soldier::Wobble() {
    const Rock r = RockAt(++_srRotateTick, _srRotateRate, _srRotateZ);
    if (_srTrans) _srTrans->setLocalRotationAndScale(_srTrans->localRotation() + r.angle, {r.scale, r.scale, r.scale});
}

void Soldier::WobbleQuietly() {
    const Rock r = RockAt(++_srRotateTick, _srRotateRate, _srRotateZ);
    if (_srTrans)
        _srTrans->setLocalRotationAndScaleQuietly(_srTrans->localRotation() + r.angle, {r.scale, r.scale, r.scale});
}

void Soldier::PlayBeKilledAnim() {
    isDead = true;
    world().destroy(&object());
}

void Soldier::PlayInHoleAnim(engine::Vec3 pos, float delay) {
    GameObj::PlayInHoleAnim(pos, delay);
    if (delay > 0) {
        _CalDir();
        engine::World* w = &world();
        engine::Ref<engine::Object> self(&object());
        Soldier* me = this;
        float speed = moveSpeed * world().deltaTime() * 0.5f;
        w->tweens()
            .move(*trans, pos, speed)
            .speedBased()
            .delay(delay + 0.3f)
            .onUpdate([self, me] {
                if (self) me->PlayMoveAnim();
            })
            .onComplete([w, self] {
                if (engine::Object* o = self.get()) w->destroy(o);
            });
    }
}
