// The fair bot: what the screen shows, what a person would make of it, and the finger that does it.
#include "game/match/FairBot.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/crowd/Hero.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/match/GameSceneMgr.h"

namespace {

using engine::Vec2;

// The soldiers trail and spread around their hero; roughly how far.
float crowdRadius(int soldiers) { return 0.6f + 0.35f * std::sqrt(static_cast<float>(std::max(soldiers, 0))); }

Vec2 rotated(Vec2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

bool FairBot::Sight::Shows(Vec2 p) const {
    return std::fabs(p.x - centre.x) <= halfSize.x && std::fabs(p.y - centre.y) <= halfSize.y;
}

FairBot::Sight FairBot::Look() const {
    Sight s;
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    engine::Camera* camera = world().service<engine::Renderer>().mainCamera();
    if (!mgr || !mgr->Me() || !camera) return s;
    engine::Rect view = camera->viewRect();
    s.halfSize = {view.width * 0.5f, view.height * 0.5f};
    s.centre = {view.x + s.halfSize.x, view.y + s.halfSize.y};
    Hero* me = mgr->Me();
    s.me = me->trans->position().xy();
    s.mySoldiers = me->SoldierCount();
    if (me->IsMoving()) s.heading = me->Direction().xy();
    for (Hero* h : mgr->heroes()) {
        if (h == me || h->isDead || !h->trans) continue;
        Vec2 p = h->trans->position().xy();
        if (s.Shows(p)) s.crowds.push_back({p, h->SoldierCount(), h});
    }
    for (engine::Transform* card : mgr->_pais) {
        if (!card || !card->object().activeInHierarchy()) continue;
        Vec2 p = card->position().xy();
        if (s.Shows(p)) s.cards.push_back(p);
    }
    for (engine::CircleCollider2D* hole : mgr->Holes()) {
        if (!hole) continue;
        Vec2 c = hole->worldCenter();
        // A circle reaches into the view when the view's nearest point to it lies within it.
        Vec2 nearest{std::clamp(c.x, s.centre.x - s.halfSize.x, s.centre.x + s.halfSize.x),
                     std::clamp(c.y, s.centre.y - s.halfSize.y, s.centre.y + s.halfSize.y)};
        if (Vec2::distance(nearest, c) <= hole->radius()) s.holes.push_back({c, hole->radius()});
    }
    s.zone = GameSceneMgr::Circle > 0 ? GameSceneMgr::Circle : -1.f;
    return s;
}

FairBot::Sight FairBot::Recall() {
    Sight s = Look();
    // Forget what was seen too long ago, or whose place is on screen now without it.
    std::erase_if(memory_, [&](const Memory& m) {
        if (clock_ - m.seenAt > memorySeconds) return true;
        bool inSight = std::any_of(s.crowds.begin(), s.crowds.end(), [&](const Crowd& c) { return c.who == m.crowd.who; });
        return inSight || s.Shows(m.crowd.position);
    });
    for (const Memory& m : memory_) s.crowds.push_back(m.crowd);
    for (size_t i = 0; i < s.crowds.size() - memory_.size(); ++i) memory_.push_back({s.crowds[i], clock_});
    // Where to look next: the middle, then the four quarters in turn, inside the zone once it shows.
    static const Vec2 kRounds[] = {{0, 0}, {-7, 7}, {7, 7}, {7, -7}, {-7, -7}};
    float scale = s.zone > 0 ? std::min(1.f, 0.45f * s.zone / 7.f) : 1.f;
    Vec2 target = kRounds[lookIndex_] * scale;
    if (Vec2::distance(target, s.me) < 2.5f || clock_ - lookingFor_ > 5.f) {
        lookIndex_ = (lookIndex_ + 1) % static_cast<int>(std::size(kRounds));
        lookingFor_ = clock_;
        target = kRounds[lookIndex_] * scale;
    }
    s.lookAt = target;
    return s;
}

Vec2 FairBot::Decide(const Sight& s) {
    Vec2 want{};
    float mine = crowdRadius(s.mySoldiers);
    float danger = 1e9f;  // the gap to the nearest crowd that could beat ours
    std::vector<const Crowd*> bigger;
    for (const Crowd& c : s.crowds) {
        Vec2 d = c.position - s.me;
        float dist = std::max(d.magnitude(), 0.5f);
        float gap = dist - mine - crowdRadius(c.soldiers);
        if (c.soldiers + 2 <= s.mySoldiers) {
            want += d.normalized() * (3.f / dist);  // a clearly smaller crowd is there for the taking
        } else {
            bigger.push_back(&c);
            danger = std::min(danger, gap);
            if (gap < 6.f) want -= d.normalized() * (8.f / std::max(gap, 0.5f));  // one that may win: keep away
        }
    }
    for (Vec2 card : s.cards) {
        bool guarded = false;  // lying at a crowd that would beat ours
        for (const Crowd* c : bigger)
            if (Vec2::distance(card, c->position) < crowdRadius(c->soldiers) + 4.f) guarded = true;
        if (guarded) continue;
        Vec2 d = card - s.me;
        want += d.normalized() * (3.f / std::max(d.magnitude(), 0.5f));
    }
    if (s.zone > 0 && s.me.magnitude() > s.zone * 0.8f) want -= s.me.normalized() * 2.f;
    if (want.magnitude() < 0.05f) {
        // Nothing worth a move in sight: go and look elsewhere.
        Vec2 toLook = s.lookAt - s.me;
        want = toLook.magnitude() > 1.f ? toLook : Vec2{-s.me.y, s.me.x};
    }
    if (danger < 2.f) want += ShieldPull(s, bigger, want.magnitude());
    if (want.sqrMagnitude() <= 1e-6f) return {};
    // Running from a crowd at its heels, a person watches the crowd more than the ground.
    return SkirtHoles(s.me, s.heading, want.normalized(), s.holes, danger < 2.f);
}

Vec2 FairBot::ShieldPull(const Sight& s, const std::vector<const Crowd*>& bigger, float strength) {
    // Hunted, a person runs for the far side of a hole ahead: the crowd at its heels must go
    // round it, and the hero hugs the mouth on the way (the soldiers trailing behind sometimes
    // pay for that).
    const Crowd* chaser = nullptr;
    for (const Crowd* c : bigger)
        if (!chaser || Vec2::distance(c->position, s.me) < Vec2::distance(chaser->position, s.me)) chaser = c;
    if (!chaser) return {};
    const Hole* shield = nullptr;
    float shieldGap = 0;
    for (const Hole& h : s.holes) {
        float gap = Vec2::distance(h.centre, s.me) - h.radius;
        if (gap > shieldReach || Vec2::dot(h.centre - s.me, s.me - chaser->position) < 0) continue;  // behind the flight
        if (!shield || gap < shieldGap) shield = &h, shieldGap = gap;
    }
    if (!shield || Vec2::distance(shield->centre, chaser->position) < 1e-4f) return {};
    Vec2 away = (shield->centre - chaser->position).normalized();
    Vec2 toCover = shield->centre + away * (shield->radius + heroFeet + 1.f) - s.me;
    if (toCover.magnitude() <= 0.5f) return {};
    return toCover.normalized() * (shieldWeight * strength);
}

Vec2 FairBot::SkirtHoles(Vec2 me, Vec2 heading, Vec2 want, const std::vector<Hole>& holes, bool panic) {
    // A person keeps the hero itself off a hole: a gap between its feet and the mouth, the same
    // whatever the crowd behind it, for a hole noticed a few steps ahead on the way. Where the way
    // leads past a hole it takes the nearest way that clears the berth, hugging it (cutting the
    // corner); the soldiers trailing behind are not watched, and as they swing round after their
    // hero they cut the corner tighter still.
    const float gap = panic ? panicHoleGap : holeGap;
    const float reach = panic ? panicHoleAhead : holeAhead;
    // A way is clear of a hole when it does not pass inside its berth within reach; from inside a
    // berth (the hero came too close) any way that does not lead further in is clear.
    auto clearOf = [&](Vec2 dir, float berthGap, float within) {
        for (const Hole& h : holes) {
            Vec2 toHole = h.centre - me;
            float dist = toHole.magnitude();
            float berth = h.radius + heroFeet + berthGap;
            float along = Vec2::dot(dir, toHole);
            if (dist < berth) {
                if (along > 0.2f * dist) return false;
                continue;
            }
            if (along <= 0 || dist - berth > within) continue;
            if (std::fabs(dir.x * toHole.y - dir.y * toHole.x) < berth) return false;
        }
        return true;
    };
    // The hero does not turn on the spot: while it swings round to the new way it slides on along
    // the old one for a moment, and a person allows for that slide near a hole.
    auto clear = [&](Vec2 dir) {
        if (!clearOf(dir, gap, reach)) return false;
        Vec2 swing = heading + dir;
        return swing.sqrMagnitude() < 1e-4f || clearOf(swing.normalized(), 0.1f, 1.5f);
    };
    // The nearest clear way to the one wanted, trying either side in steps of about 5 degrees.
    constexpr float kStep = 0.087f;
    for (int k = 0; k <= 36; ++k) {
        for (float side : {1.f, -1.f}) {
            Vec2 dir = rotated(want, side * kStep * static_cast<float>(k));
            if (clear(dir)) return dir;
            if (k == 0) break;
        }
    }
    // Hemmed in all round: straight away from the nearest hole.
    const Hole* nearest = nullptr;
    for (const Hole& h : holes)
        if (!nearest || Vec2::distance(h.centre, me) < Vec2::distance(nearest->centre, me)) nearest = &h;
    if (nearest && Vec2::distance(nearest->centre, me) > 1e-4f) return (me - nearest->centre).normalized();
    return want;
}

void FairBot::update() {
    auto& input = world().service<engine::Input>();
    if (finger_.liftUnlessInPlay(input)) return;
    sinceDecision_ += world().deltaTime();
    clock_ += world().deltaTime();
    if (sinceDecision_ < 0 || sinceDecision_ >= decideInterval) {
        want_ = Decide(Recall());
        // A drag never goes exactly the way its player means.
        if (aimError > 0 && want_.sqrMagnitude() > 0)
            want_ = rotated(want_, world().random("fairbot").range(-aimError, aimError) * 0.017453292f);
        sinceDecision_ = 0;
    }
    Vec2 screen = input.screenSize();
    if (screen.x <= 0 || screen.y <= 0) screen = {720, 1280};
    if (!finger_.pressed) {
        if (liftedFor_ > 0) {
            --liftedFor_;
            return;
        }
        // Down behind the middle, so the drag ahead has the most room.
        float room = std::min(screen.x, screen.y) * 0.35f;
        finger_.press(input, screen * 0.5f - want_ * room);
        return;
    }
    // A finger that reaches the edge of the glass lifts and comes down again.
    if (!finger_.drag(input, want_ * fingerPixels, screen, 20)) liftedFor_ = liftFrames;
}
