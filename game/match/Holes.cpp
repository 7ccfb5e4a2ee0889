// The open holes: what falls in each fixed step, and how a hero leaves by them.
#include <vector>

#include "game/audio/AudioManager.h"
#include "game/crowd/Hero.h"
#include "game/crowd/Soldier.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics2D.h"
#include "game/match/GameSceneMgr.h"

void GameSceneMgr::CheckHole() {
    auto& physics = world().service<engine::Physics2D>();
    // Our own copy per call: falling switches colliders off and may start other queries meanwhile.
    std::vector<engine::CircleCollider2D*> found;
    for (engine::CircleCollider2D* c : _holesColliders) {
        if (!c || !c->alive()) continue;
        // The authored radius, unscaled: the mouth is exactly the size the scene gives it.
        engine::Vec3 centre = c->transform().position();
        physics.overlapCircleAll(centre.xy(), c->radius(), _characterLayer, found);
        for (engine::CircleCollider2D* f : found) {
            if (!f || !f->alive()) continue;
            // Off at once, so nothing is found twice, neither later in this test nor in the next.
            f->setEnabled(false);
            engine::Object& o = f->object();
            if (o.compareTag("Hero")) {
                Hero* hero = o.getComponent<Hero>();
                // A hero whose last soldier fell earlier in this same answer has left already.
                if (!hero || hero->isDead) continue;
                hero->PlayInHoleAnim(centre, 0);
                CalHeroDeadQueue(hero, HeroDeadWay::HeroFallInHole, nullptr);
                if (hero == _me)
                    if (AudioManager* a = AudioManager::Instance()) a->PlaySoundEffectAt("Audio/fall_in_hole", centre, 1, true);
            } else if (o.compareTag("Soldier")) {
                Soldier* soldier = o.getComponent<Soldier>();
                if (!soldier) continue;
                Hero* hero = soldier->hero.get();
                bool heroHadLeft = !hero || hero->isDead;
                if (hero) hero->RemoveSoldier(soldier);
                soldier->PlayInHoleAnim(centre, 0);
                // Recorded only here, and only for a hero still in play: each departure counts once.
                if (!heroHadLeft && hero->CheckSoldierIsAllDead()) {
                    hero->deadWay = HeroDeadWay::AllSoldierFallInHole;
                    CalHeroDeadQueue(hero, HeroDeadWay::AllSoldierFallInHole, nullptr);
                }
            }
        }
    }
}
