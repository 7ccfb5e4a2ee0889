/*
 * Runs one match from the opening set-up to its result. The Setup routine opens the holes, reads
 * the spawn points, makes the heroes and, after a short intro, lets PlayGame start the fight
 * sweep, the card drops, the zone and the clock. Each frame FrameStep ranks and updates the heroes
 * and looks for an end, while the fixed step looks after holes and cards. Fights go in two steps:
 * AddBattle only records who beats whom, and CheckBattles settles the records once a CheckForce
 * sweep is over. A match closes through EndGame or Abandon, and both set the same flag, so
 * whichever comes first counts.
 */
#include "game/match/GameSceneMgr.h"

#include <algorithm>
#include <unordered_set>
#include <cstdio>

#include "game/assets/ResManager.h"
#include "game/audio/AudioManager.h"
#include "game/crowd/Hero.h"
#include "game/crowd/MathUtil.h"
#include "game/crowd/Soldier.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/RichText.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/foundation/PoolManager.h"
#include "game/match/Camera2DFollow.h"
#include "game/screens/GameUICtr.h"

GameSceneMgr* GameSceneMgr::Instance = nullptr;
int GameSceneMgr::deadCount = 0;
float GameSceneMgr::Circle = -1;

namespace {
AudioManager* audio() { return AudioManager::Instance(); }
void effect(const char* path) {
    if (AudioManager* a = audio()) a->PlaySoundEffect(path, 1, 0, true);
}
// A missing sheet gives null without a word, while a sheet that lacks the sprite also leaves a
// warning. Set-up goes on either way, with null kept in place of the picture.
std::shared_ptr<const engine::Sprite> atlasSprite(const std::shared_ptr<engine::SpriteAtlas>& atlas, const char* name) {
    if (!atlas) return nullptr;
    auto s = atlas->getSprite(name);
    if (!s) engine::logWarning(std::string("GameSceneMgr: the match sheet has no sprite \"") + name + "\"");
    return s;
}
}  // namespace

void GameSceneMgr::awake() {
    world().setTargetFrameRate(60);
    world().service<engine::Input>().setMultiTouchEnabled(false);
    // Circle and deadCount are static and outlive a manager, so without this reset a second match
    // would start with the zone and the leaving order of the one before.
    Circle = -1;
    deadCount = 0;
    Instance = this;
}

void GameSceneMgr::onDestroy() {
    // Another manager may have woken and taken Instance before this one is destroyed; clearing it
    // without the test would cut that one off.
    if (Instance == this) Instance = nullptr;
}

void GameSceneMgr::start() { startRoutine(Setup()); }

// Two separate counters climb from 1, each stepping over the number the player wears. With count
// 3, player hero "2" and player soldier "1", the picks are Hero1 with soldiers 2, Hero3 with
// soldiers 3 and Hero4 with soldiers 4. The counters only rise, so each meets the player's number
// at most once and a single step past it is enough.
std::vector<GameSceneMgr::SkinPick> GameSceneMgr::PickAISkins(int count, const std::string& playerHeroSkin,
                                                              const std::string& playerSoldierSkin) {
    std::vector<SkinPick> out;
    int h = 1, s = 1;
    for (int k = 0; k < count; ++k) {
        std::string ht = std::to_string(h);
        if (ht == playerHeroSkin) ht = std::to_string(++h);
        std::string st = std::to_string(s);
        if (st == playerSoldierSkin) st = std::to_string(++s);
        out.push_back({"Hero" + ht, st});
        ++h;
        ++s;
    }
    return out;
}

// Needs the spawn point lists filled and must run before any hero is made. The order inside
// matters too: aiCount is settled first, because the medal check sizes its list from it.
void GameSceneMgr::ValidateSceneData() {
    // The match cannot run outside these limits; each broken one is named and replaced by the
    // nearest safe value instead of failing later in the middle of play.
    if (aiCount > 3) {
        engine::logError("GameSceneMgr: aiCount " + std::to_string(aiCount) + " is above 3 (four heroes at most); using 3");
        aiCount = 3;
    }
    if (aiCount < 0) aiCount = 0;
    int spawns = static_cast<int>(_heroSpawnPoints.size());
    if (spawns == 0) {
        // aiCount is not cut in this case: CreateHero ignores a spawn index outside the list and
        // leaves the hero where its template puts it.
        engine::logError("GameSceneMgr: no hero spawn points under points/HeroSpawn; heroes start at the centre");
    } else if (aiCount + 1 > spawns) {
        engine::logError("GameSceneMgr: " + std::to_string(spawns) + " hero spawn points cannot seat " +
                         std::to_string(aiCount + 1) + " heroes; using " + std::to_string(spawns - 1) +
                         " computer heroes");
        // One spawn point is kept for the player. With 2 points and aiCount 3, four heroes do not
        // fit, so aiCount becomes 1.
        aiCount = spawns - 1;
    }
    if (static_cast<int>(medalRewards.size()) < aiCount + 1) {
        engine::logError("GameSceneMgr: medalRewards has " + std::to_string(medalRewards.size()) +
                         " places for " + std::to_string(aiCount + 1) + " heroes; the missing places pay 0");
        // Growing the list keeps the rewards already set and adds zeros at the end, so there is an
        // entry for each of the aiCount + 1 places.
        medalRewards.resize(static_cast<size_t>(aiCount + 1), 0);
    }
    if (_paiSpawnPoints.empty())
        engine::logError("GameSceneMgr: no card spawn points under points/PaiSpawn; no card will appear");
    if (paiAddSoldierCount < 1) {
        engine::logError("GameSceneMgr: paiAddSoldierCount " + std::to_string(paiAddSoldierCount) +
                         " would make cards that add nobody; using 1");
        paiAddSoldierCount = 1;
    }
}

engine::Routine GameSceneMgr::Setup() {
    auto& physics = world().service<engine::Physics2D>();
    // One mask with both the hero and the soldier layer set, so a physics query using it can find
    // either kind.
    _characterLayer = engine::Physics2D::maskOf(physics.nameToLayer("hero")) |
                      engine::Physics2D::maskOf(physics.nameToLayer("soldier"));
    _kulu = atlasSprite(gameAltas, "kuluo");
    if (PoolManager::Instance) {
        PoolManager::Instance->Init(paiTemplate, 10);
        PoolManager::Instance->Init(smokeTemplate, 20);
    }
    if (GameUICtr::Instance) GameUICtr::Instance->txtTime.text = FormatTime(totalTime);

    // Holes: a random showHoleCount of the candidates stay open.
    {
        std::vector<engine::Transform*> valid;
        for (engine::Transform* h : holes) {
            // A hole is usable only with circle colliders on its first two children, because both
            // are stored below and used as a pair. Empty entries in the list are passed over
            // silently.
            if (h && h->childCount() >= 2 && h->child(0)->object().getComponent<engine::CircleCollider2D>() &&
                h->child(1)->object().getComponent<engine::CircleCollider2D>())
                valid.push_back(h);
            else if (h)
                engine::logError("GameSceneMgr: hole \"" + h->object().name() +
                                 "\" lacks two children with circle colliders; it is left out");
        }
        // Must come before the colliders are picked: the loop below reads order[j] for each j
        // under showHoleCount and would run past the end of a shorter list.
        if (showHoleCount > static_cast<int>(valid.size())) {
            engine::logError("GameSceneMgr: showHoleCount " + std::to_string(showHoleCount) + " but only " +
                             std::to_string(valid.size()) + " usable holes; opening those");
            showHoleCount = static_cast<int>(valid.size());
        }
        if (showHoleCount < 0) showHoleCount = 0;
        auto order = MathUtil::RandomSort(valid, world().random("holes"));
        _holesColliders.assign(static_cast<size_t>(2 * showHoleCount), nullptr);
        for (int j = 0; j < showHoleCount; ++j) {
            // Each open hole fills two neighbouring places, its first child at 2j and its second
            // at 2j + 1. The hole with j = 1 therefore owns entries 2 and 3, and readers must keep
            // to that pairing.
            _holesColliders[2 * j] = order[j]->child(0)->object().getComponent<engine::CircleCollider2D>();
            _holesColliders[2 * j + 1] = order[j]->child(1)->object().getComponent<engine::CircleCollider2D>();
        }
        for (size_t j = static_cast<size_t>(showHoleCount); j < order.size(); ++j) world().destroy(&order[j]->object());
        for (engine::Transform* h : holes)  // the ones left out above go too
            if (h && std::find(valid.begin(), valid.end(), h) == valid.end()) world().destroy(&h->object());
    }

    _flags[0] = atlasSprite(gameAltas, "01");
    _flags[1] = atlasSprite(gameAltas, "02");
    _flags[2] = atlasSprite(gameAltas, "03");
    _heroSpawnPoints.clear();
    if (points)
        if (engine::Transform* hs = points->find("HeroSpawn"))
            for (engine::Transform* c : hs->children()) _heroSpawnPoints.push_back(c);
    _paiSpawnPoints.clear();
    if (points)
        if (engine::Transform* ps = points->find("PaiSpawn"))
            for (engine::Transform* c : ps->children()) _paiSpawnPoints.push_back(c);
    // Stands between reading the spawn points and the first CreateHero, since it judges the one
    // and limits the other.
    ValidateSceneData();

    engine::SettingsStore& settings = GameWorld::settings();
    std::string heroSkin = settings.getString(GameConsts::KEY_HERO_SKIN_NO, "1");
    std::string soldierSkin = settings.getString(GameConsts::KEY_SOLDIER_SKIN_NO, "1");
    // A stored skin this build does not ship (a newer build's, a hand-edited file) would leave the
    // player with no crowd and a match that cannot be won.
    if (!world().hasTemplate("Game/Soldier" + soldierSkin)) {
        engine::logWarning("GameSceneMgr: the stored soldier skin \"" + soldierSkin +
                           "\" does not exist; the player plays soldier skin 1");
        soldierSkin = "1";
    }
    std::string name = settings.getString(GameConsts::KEY_USERNAME, "Player");
    // The limit is in characters but resize counts bytes, so the prefix length is worked out
    // first; a plain byte cut could split a character of several bytes.
    name.resize(engine::utf8PrefixLength(name, GameConsts::NAME_CHARACTERS));
    // The player is made first and takes spawn index 0; the computer heroes follow from index 1.
    _me = CreateHero(name, 0, initSoldierCount, "Hero" + heroSkin, soldierSkin);
    if (!_me) {
        engine::logError("GameSceneMgr: no hero template Game/Hero" + heroSkin + "; the player plays skin 1");
        // The variable is changed as well as the template, because PickAISkins later skips
        // heroSkin and must skip the skin the player really wears.
        heroSkin = "1";
        _me = CreateHero(name, 0, initSoldierCount, "Hero1", soldierSkin);
    }
    if (_me) {
        _me->isAI = false;
        if (auto* body = _me->object().getComponent<engine::Rigidbody2D>()) body->isKinematic = true;
        if (camerFollow) {
            camerFollow->target = _me->trans;
            camerFollow->InstantFollow();
        }
    }

    auto names = GameUtil::Instance().GetAINames(aiCount);
    // The draw yields at least one name, and fewer than asked when the list is short.
    names.resize(std::min(names.size(), static_cast<size_t>(std::max(aiCount, 0))));
    // Sized by the names drawn rather than by aiCount, so skins[k] exists for each k in the loop
    // below.
    auto skins = PickAISkins(static_cast<int>(names.size()), heroSkin, soldierSkin);
    for (size_t k = 0; k < names.size(); ++k)
        if (!CreateHero(names[k], static_cast<int>(k) + 1, initSoldierCount, skins[k].heroTemplate, skins[k].soldierNo))
            engine::logError("GameSceneMgr: no hero template Game/" + skins[k].heroTemplate + "; that computer hero is left out");
    // Counted again from the heroes really made, since a short name list or a missing template can
    // leave fewer than were asked for.
    aiCount = static_cast<int>(_heros.size()) - 1;

    if (AudioManager* a = audio()) a->PlayBgMusic("Audio/bg1", true, true, true);

    co_await engine::WaitSeconds{0.75f};

    effect("Audio/battle_anim");
    if (startAnim) {
        if (engine::Object* intro = world().instantiate(startAnim)) {
            intro->transform().setLocalScale({1, 1, 1});
            intro->transform().setPosition({0, 4, 0});
            world().destroy(intro, 1.5f);
        }
    }
    // The same 1.5 seconds after which the intro object is destroyed, so play begins as the intro
    // goes. Being an invoke, it is also dropped by cancelInvokes if the match is abandoned during
    // the intro.
    invoke([this] { PlayGame(); }, 1.5f);
}

void GameSceneMgr::PlayGame() {
    _isStarted = true;
    // Taken before StartTimer, because Timer counts totalTime itself down and the starting value
    // would be lost.
    _clockStart = totalTime;
    engine::logDebug("match: play starts, " + std::to_string(_heros.size()) + " heroes");
    // What a long session holds at each match start, so a soak can see whether it grows.
    engine::logDebug("match: assets held: " +
                     std::to_string(ResManager::IsInited() && ResManager::Instance() ? ResManager::Instance()->LoadedAssets().size() : 0) +
                     " in the loader's registry, " + std::to_string(world().service<engine::Resources>().loadedCount()) +
                     " in the resource store");
    if (GameUICtr::Instance) GameUICtr::Instance->Show();
    _forceSweep = startRoutine(CheckForce());
    // The first delay equals the interval, so no card drops from here until one full spawnPaiRate
    // has passed.
    invokeRepeating([this] { CreatePai(); }, spawnPaiRate, spawnPaiRate);
    if (enableLimitCircle) startRoutine(LimitZone());
    StartTimer();
    if (AudioManager* a = audio()) a->PlayMusic("Audio/walk", 1, true, true, true);
}

// Returns null when the template is missing or carries no Hero, and the caller decides whether to
// try another skin or go without. A hero enters _heros only at the end, fully set up, so a failed
// attempt leaves nothing in the list.
Hero* GameSceneMgr::CreateHero(const std::string& heroName, int spawnIdx, int soldierCount,
                               const std::string& heroTemplateName, const std::string& soldierNo) {
    std::string path = "Game/" + heroTemplateName;
    if (!world().hasTemplate(path)) return nullptr;
    engine::Object* o = world().instantiate(path);
    Hero* hero = o ? o->getComponent<Hero>() : nullptr;
    if (!hero) {
        engine::logError("GameSceneMgr: template " + path + " carries no Hero");
        if (o) world().destroy(o);
        return nullptr;
    }
    // The number added is the list size before this hero joins, which tells apart heroes of the
    // same skin: a first hero from Hero2 is named Hero20.
    o->setName(heroTemplateName + std::to_string(_heros.size()));
    o->transform().setLocalScale({1, 1, 1});
    if (spawnIdx >= 0 && spawnIdx < static_cast<int>(_heroSpawnPoints.size()))
        o->transform().setPosition(_heroSpawnPoints[static_cast<size_t>(spawnIdx)]->position());
    // Comes after the position is set, so the crowd is made with its hero already at the spawn
    // point.
    hero->CreateSoldier(soldierCount, soldierNo);
    hero->heroName = heroName.empty() ? "Player" : heroName;
    _heros.push_back(hero);
    return hero;
}

void GameSceneMgr::update() {
    FrameStep();
#ifndef NDEBUG
    CheckInvariants();
#endif
}

// Only logs and repairs nothing. The rules: a hero that has left leads nobody, a soldier belongs
// to one crowd and points back at that crowd's hero, and it takes part in at most one waiting
// fight.
void GameSceneMgr::CheckInvariants() {
    std::unordered_set<const Soldier*> seen;
    for (Hero* h : _heros) {
        if (h->isDead && h->SoldierCount() > 0)
            engine::logError("invariant: " + h->heroName + " has left but still leads " +
                             std::to_string(h->SoldierCount()) + " soldiers");
        for (const engine::Ref<Soldier>& r : h->_soldiers) {
            const Soldier* s = r.get();
            if (!s) {
                engine::logError("invariant: " + h->heroName + " lists a soldier that is gone");
                continue;
            }
            if (!seen.insert(s).second) engine::logError("invariant: a soldier is in two crowds");
            if (s->hero.get() != h) engine::logError("invariant: a soldier of " + h->heroName + " points at another hero");
        }
    }
    std::unordered_set<const Soldier*> inRecords;
    for (const Battle& b : _battles)
        for (const Soldier* s : {b.win.get(), b.lose.get()})
            if (s && !inRecords.insert(s).second) engine::logError("invariant: a soldier takes part in two fights");
}

void GameSceneMgr::FrameStep() {
    if (_isGameOver) return;
    // Largest crowd first, as the index in the loop below decides who carries which flag. The
    // stable sort keeps equal crowds in their previous order, so their flags do not swap from
    // frame to frame.
    std::stable_sort(_heros.begin(), _heros.end(),
                     [](const Hero* a, const Hero* b) { return a->SoldierCount() > b->SoldierCount(); });
    int aiGone = 0;
    for (size_t i = 0; i < _heros.size(); ++i) {
        Hero* h = _heros[i];
        if (!h->isDead) {
            h->_Update();
            if (h->flag) {
                // The first three places show flags 01 to 03; a living hero further down has its
                // flag hidden until it climbs again.
                if (i < 3) {
                    h->flag->setSprite(_flags[i]);
                    h->flag->object().setActive(true);
                } else {
                    h->flag->object().setActive(false);
                }
            }
        } else if (h->flag) {
            h->flag->setSprite(_kulu);
            h->flag->object().setActive(true);
        }
        if (h->isDead && h->isAI) ++aiGone;
    }
    if (GameUICtr* ui = GameUICtr::Instance) {
        ui->txtKill.text = "KILLS:" + std::to_string(_me ? _me->killedHeros.size() : 0);
        ui->UpdateNameBar();
    }
    // The player's own exit is tested first, so if the player and the last rival leave in the same
    // frame, it counts as the player's exit. The rival test compares as int: before any hero
    // exists the right side is -1, which aiGone cannot equal, so the match does not end during
    // set-up.
    if (_me && _me->isDead) {
        EndGame(_me->deadWay);
    } else if (aiGone == static_cast<int>(_heros.size()) - 1) {
        EndGame(HeroDeadWay::None);
    }
}

// Reached from FrameStep and from Timer, and only the first call has an effect. The flag is set
// before the result popup and OnMatchEnded run, so a call back into EndGame or Abandon from there
// returns at once.
void GameSceneMgr::EndGame(HeroDeadWay deadWay) {
    if (_isGameOver) return;
    if (GameUICtr::Instance) GameUICtr::Instance->ShowOrHideTimeCoutDown(false);
    _isGameOver = true;
    engine::logDebug(std::string("match: ended (") + HeroDeadWayName(deadWay) + ") at frame " +
                     std::to_string(world().frameCount()));
    cancelInvokes();
    stopAllRoutines();
    if (GameUICtr::Instance) GameUICtr::Instance->ShowResultPopup(deadWay);
    if (OnMatchEnded) OnMatchEnded(*this, deadWay);
}

// Stops the match as EndGame does, but shows no result and does not call OnMatchEnded; the screen
// is only told to record that it was abandoned.
void GameSceneMgr::Abandon() {
    if (_isGameOver) return;
    _isGameOver = true;
    engine::logDebug("match: abandoned at frame " + std::to_string(world().frameCount()));
    cancelInvokes();
    stopAllRoutines();
    if (GameUICtr::Instance) GameUICtr::Instance->RecordAbandoned();
}

void GameSceneMgr::fixedUpdate() {
    if (_heros.empty()) return;
    CheckHole();
    CheckPai();
}

// Records how and in what order a hero left. The first to leave gets deadIdx 1, the next 2, so it
// must be called once per hero. Despite its name, beKilledHero is the one that beat `hero`; it is
// null when the hero left some other way.
void GameSceneMgr::CalHeroDeadQueue(Hero* hero, HeroDeadWay deadWay, Hero* beKilledHero) {
    if (!hero) return;
    ++deadCount;
    hero->deadIdx = deadCount;
    hero->deadWay = deadWay;
    engine::logDebug("match: " + hero->heroName + " left (" + HeroDeadWayName(deadWay) + ")" +
                     (beKilledHero ? ", beaten by " + beKilledHero->heroName : std::string()));
    if (beKilledHero) {
        if (hero->flag) {
            hero->flag->setSprite(_kulu);
            hero->flag->object().setActive(true);
        }
        hero->beKilledName = beKilledHero->heroName;
        if (!beKilledHero->isAI) {
            engine::Ref<Hero> r(hero);
            auto& list = beKilledHero->killedHeros;
            // FrameStep shows the size of this list as the player's kills, so a hero may stand in
            // it only once. The sound is tied to the same test and is not repeated either.
            if (std::find(list.begin(), list.end(), r) == list.end()) {
                list.push_back(r);
                // Heard from where the beaten hero stood.
                if (AudioManager* a = audio()) a->PlaySoundEffectAt("Audio/kille_hero", hero->transform().position(), 1, true);
            }
        }
    }
}

// --- fights -------------------------------------------------------------------------------

engine::Routine GameSceneMgr::CheckForce() {
    // Each pass of this loop is one sweep; looping stands for "start a fresh sweep".
    for (;;) {
        if (_heros.empty()) co_return;
        _battles.clear();
        // Shares checkInterval among the heroes: at 0.4 seconds with four heroes, each waits 0.1.
        // The empty check above also keeps this from dividing by zero.
        float pause = checkInterval / static_cast<float>(_heros.size());
        for (size_t i = 0; i < _heros.size(); ++i) {
            co_await engine::WaitSeconds{pause};
            // Other code runs during each wait, so the index is tested against the list again
            // before it is used.
            if (i >= _heros.size()) break;
            // A true result means this hero's check has more to do, and it is resumed on the next
            // frame, which spreads a large crowd's work over several frames.
            while (_heros[i]->SoldierCheckForce()) {
                co_await engine::NextFrame{};
                if (i >= _heros.size()) break;
            }
        }
        CheckBattles();
        co_await engine::NextFrame{};
    }
}

void GameSceneMgr::AddBattle(Soldier* win, Soldier* lose) {
    if (!win || !lose) return;
    // A soldier may stand in one record at a time, on either side, and the first record wins. If A
    // beats B is waiting, B beats C is refused, and C is not marked dead because the refusal comes
    // before the mark.
    for (const Battle& b : _battles) {
        Soldier* bw = b.win.get();
        Soldier* bl = b.lose.get();
        if (bw == win || bw == lose || bl == win || bl == lose) return;
    }
    // Marked at once, though the loser stays in its crowd's list until CheckBattles either removes
    // it or stands it up again.
    lose->isDead = true;
    _battles.push_back({win, lose});
}

void GameSceneMgr::CheckBattles() {
    // The records are moved out so that settling works on its own list, and anything added
    // meanwhile goes to the next one. The clear is needed because a moved-from vector is not
    // guaranteed to be empty.
    auto battles = std::move(_battles);
    _battles.clear();
#ifndef NDEBUG
    auto total = [this] {
        int n = 0;
        for (Hero* h : _heros) n += h->SoldierCount();
        return n;
    };
#endif
    for (const Battle& b : battles) {
#ifndef NDEBUG
        const int before = total();
        // The check sits in a destructor so that it runs however this pass of the loop ends,
        // including through `continue`. A settled fight adds one soldier to the winner and takes
        // one from the loser: crowds of 10 and 5 become 11 and 4, still 15.
        struct Conserved {
            int before;
            decltype(total)& count;
            bool fight = false;
            ~Conserved() {
                if (fight && count() != before)
                    engine::logError("invariant: a fight changed the number of soldiers from " +
                                     std::to_string(before) + " to " + std::to_string(count()));
            }
        } conserved{before, total};
#endif
        Soldier* win = b.win.get();
        Soldier* lose = b.lose.get();
        Hero* winHero = win ? win->hero.get() : nullptr;
        Hero* loseHero = lose ? lose->hero.get() : nullptr;
        // The loser's own pointer to its hero is not proof that it still belongs there, so the
        // hero's list is searched for it.
        bool loserListed = loseHero && std::any_of(loseHero->_soldiers.begin(), loseHero->_soldiers.end(),
                                                    [lose](const engine::Ref<Soldier>& r) { return r.get() == lose; });
        // A loser whose crowd went into a hole meanwhile is no longer anyone's soldier: it leaves
        // with its crowd, and nobody gains it (the crowds' sum must not grow by a fight).
        if (lose && !loserListed) {
            lose->PlayBeKilledAnim();
            continue;
        }
        // A fight counts only while its winner is still in play: one that has fallen into a hole
        // (gone, or walking in marked dead) takes nobody with it, and its hero gains nobody.
        if (!win || !lose || win->isDead || !winHero || winHero->isDead) {
            if (lose && lose->isDead) {
                if (loseHero && !loseHero->isDead) {
                    // The fight never finished: the loser stands again, with fresh life.
                    lose->isDead = false;
                    lose->_currLife = Soldier::lifeVal;
                } else {
                    // Its crowd is gone: nothing can claim it, so it leaves with its crowd.
                    if (loseHero) loseHero->RemoveSoldier(lose);
                    lose->PlayBeKilledAnim();
                }
            }
            continue;
        }
#ifndef NDEBUG
        conserved.fight = true;
#endif
        ++winHero->killedEnemyCount;
        // The loser does not change sides itself: a new soldier is made for the winner where the
        // loser stands, and the loser is then removed and plays its end.
        winHero->CreateOneSoldier(lose->trans->position(), true);
        // Read before RemoveSoldier, so the test below goes by the state the hero was in when the
        // fight was settled.
        bool loserWasInPlay = loseHero && !loseHero->isDead;
        if (loseHero) loseHero->RemoveSoldier(lose);
        lose->PlayBeKilledAnim();
        // Only a hero that was still in play leaves here; one that left another way keeps its record.
        if (loseHero && loserWasInPlay && loseHero->SoldierCount() == 0)
            CalHeroDeadQueue(loseHero, HeroDeadWay::BeKilled, winHero);
    }
}

// --- clock and zone -----------------------------------------------------------------------

void GameSceneMgr::StartTimer() {
    // The first tick has no delay, so a second is taken off as play starts: a match of 60 shows 59
    // almost at once.
    invokeRepeating([this] { Timer(); }, 0, 1);
}

void GameSceneMgr::Timer() {
    --totalTime;
    GameUICtr* ui = GameUICtr::Instance;
    bool ended = false;
    if (totalTime <= 0) {
        totalTime = 0;
        ended = true;
    } else if (totalTime == 10 && ui) {
        // Tested for exactly 10, so the big countdown is switched on by a single tick and not
        // again on each later one.
        ui->ShowOrHideTimeCoutDown(true);
    }
    // Runs before the texts are written, so the final zero still reaches the screen after the
    // match has closed. EndGame also cancels this repeating call, making this the last tick.
    if (ended) EndGame(HeroDeadWay::Timeout);
    if (ui) {
        ui->txtTime.text = FormatTime(totalTime);
        ui->txtCountDown.text = std::to_string(totalTime);
    }
    // Zero is included, so the tick that ends the match sounds as well.
    if (totalTime <= 10) effect("Audio/cont_down");
}

// Minutes and seconds, each padded to two digits: 125 gives "02:05". Zero and anything below take
// the fixed text, so a negative time is never split into parts.
std::string GameSceneMgr::FormatTime(int dur) {
    if (dur <= 0) return "00 : 00";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", dur / 60, dur % 60);
    return buf;
}
