#include "game/scenes/GameScene.h"

#include <algorithm>
#include <string>

#include "game/crowd/Hero.h"
#include "game/crowd/Soldier.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/foundation/PoolManager.h"
#include "game/match/BattleSmoke.h"
#include "game/match/Camera2DFollow.h"
#include "game/match/GameSceneMgr.h"
#include "game/match/LIneRenderCircle.h"
#include "game/match/FairBot.h"
#include "game/match/KeySteer.h"
#include "game/match/PlayerBot.h"
#include "game/scenes/GameSceneUI.h"
#include "game/scenes/ScreenIntro.h"
#include "game/scenes/SheetLoader.h"
#include "game/replay/ReplaySession.h"
#include "engine/core/Settings.h"
#include "game/screens/GameUICtr.h"

namespace {

using engine::Object;
using engine::Vec3;
using engine::World;

// How much nearer than its feet a hero's picture is drawn: a hundredth of a unit of height.
constexpr float kLeaderDepthBias = 0.0001f;
// Half the view's height in world units: a portrait phone sees about 10 x 18 units of the table.
constexpr float kViewHalfHeight = 9.f;
// Where crowds start and the holes may open (world units; the map spans -18.3 .. 18.3). The player
// starts at the bottom, the others spread over the table; no hole lies under a starting crowd.
const Vec3 kHeroSpawns[] = {{0, -10, 0}, {-10, 6, 0}, {10, 6, 0}, {0, 12, 0}};
const Vec3 kHoleSpots[] = {{-6, -3, 0}, {6, -3, 0}, {0, 4, 0}, {-9, 12, 0}, {9, 12, 0}, {-11, -12, 0}, {11, -12, 0}};

engine::SpriteRenderer* addSprite(Object* o, engine::SpritePtr sprite, const char* layer, int order) {
    auto* sr = o->addComponent<engine::SpriteRenderer>();
    sr->setSprite(std::move(sprite));
    sr->setSortingLayerName(layer);
    sr->setSortingOrder(order);
    return sr;
}

std::vector<engine::SpritePtr> frames(const std::shared_ptr<engine::SpriteAtlas>& atlas, const std::string& prefix, int n) {
    std::vector<engine::SpritePtr> out;
    for (int i = 0; i < n; ++i)
        if (auto s = SheetSprite(atlas, prefix + std::to_string(i))) out.push_back(s);
    return out;
}

int layerOf(World& w, const char* name) {
    int l = w.service<engine::Physics2D>().nameToLayer(name);
    return l < 0 ? 0 : l;
}

}  // namespace

GameSceneOptions& CurrentGameSceneOptions() {
    static GameSceneOptions options;
    return options;
}

void RegisterGameTemplates(World& world) {
    for (int skin = 1; skin <= 6; ++skin) {
        world.registerTemplate("Game/Hero" + std::to_string(skin), [skin](World& w) {
            // A sheet per skin, loaded by the first copy: a match holds the pictures of the skins in
            // play only. A broken one stops the match as the other sheets it needs do.
            auto heroes = RequiredSheet("Game/hero" + std::to_string(skin));
            auto game = LoadSheet("Game/game");
            std::string prefix = "hero" + std::to_string(skin) + "_";
            Object* o = w.createObject("Hero" + std::to_string(skin));
            o->setTag("Hero");
            o->setLayer(layerOf(w, "hero"));
            Hero* hero = o->addComponent<Hero>();
            o->addComponent<engine::Rigidbody2D>();
            o->addComponent<engine::CircleCollider2D>()->setRadius(0.5f);

            // Heroes and soldiers share one sorting order, so depth alone (0.01 x y) says who stands
            // in front; the skin sits a hair nearer than its feet, so at the same depth the leader
            // is drawn over a soldier, never under one.
            Object* skinObj = w.createObject("skin", &o->transform());
            skinObj->transform().setLocalPosition({0, 0.35f, -kLeaderDepthBias});
            addSprite(skinObj, SheetSprite(heroes, prefix + "stand_0"), "Character", 0);
            auto* anim = skinObj->addComponent<engine::Animator>();
            anim->addState("stand", frames(heroes, prefix + "stand_", 2), 4, true);
            anim->addState("run", frames(heroes, prefix + "run_", 4), 12, true);
            anim->addState("dead", frames(heroes, prefix + "dead_", 5), 10, false);
            anim->addState("fail", frames(heroes, prefix + "fail_", 4), 8, false);
            anim->play("stand");
            hero->skin = &skinObj->transform();

            Object* flagObj = w.createObject("flag", &o->transform());
            flagObj->transform().setLocalPosition({0.15f, 1.45f, 0});
            hero->flag = addSprite(flagObj, SheetSprite(game, "01"), "Character", 2);
            return o;
        });
    }
    for (int skin = 1; skin <= 4; ++skin) {
        world.registerTemplate("Game/Soldier" + std::to_string(skin), [skin](World& w) {
            auto sheet = LoadSheet("Game/soldiers");
            std::string prefix = "soldier" + std::to_string(skin) + "_";
            Object* o = w.createObject("Soldier" + std::to_string(skin));
            o->setTag("Soldier");
            o->setLayer(layerOf(w, "soldier"));
            Soldier* s = o->addComponent<Soldier>();
            o->addComponent<engine::CircleCollider2D>()->setRadius(0.3f);
            s->frontSprite = SheetSprite(sheet, prefix + "front");
            s->backSprite = SheetSprite(sheet, prefix + "back");
            s->leftUpSprite = SheetSprite(sheet, prefix + "leftup");
            s->rightUpSprite = SheetSprite(sheet, prefix + "rightup");
            s->leftBottomSprite = SheetSprite(sheet, prefix + "leftdown");
            s->rightBottomSprite = SheetSprite(sheet, prefix + "rightdown");
            Object* sr = w.createObject("sr", &o->transform());
            sr->transform().setLocalPosition({0, 0.3f, 0});
            s->sr = addSprite(sr, s->frontSprite, "Character", 0);
            return o;
        });
    }
    world.registerTemplate("Game/Smoke", [](World& w) {
        auto game = LoadSheet("Game/game");
        Object* o = w.createObject("Smoke");
        addSprite(o, SheetSprite(game, "smoke_0"), "Effect", 0);
        auto* anim = o->addComponent<engine::Animator>();
        anim->addState("puff", frames(game, "smoke_", 5), 10, false);
        anim->play("puff");
        o->addComponent<BattleSmoke>();
        return o;
    });
    world.registerTemplate("Game/Pai", [](World& w) {
        auto game = LoadSheet("Game/game");
        Object* o = w.createObject("Pai");
        o->setLayer(layerOf(w, "pk"));
        o->addComponent<engine::CircleCollider2D>()->setRadius(0.5f);
        Object* face = w.createObject("face", &o->transform());
        addSprite(face, SheetSprite(game, "3"), "Ground", 1);
        return o;
    });
    // The intro is part of the display: the swords and the "FIGHT!" burst play centred on the
    // screen, wherever the copy stands and whatever the camera follows.
    world.registerTemplate("Game/StartAnim", [](World& w) {
        auto sheet = LoadSheet("UI/intro");
        Object* o = w.createObject("StartAnim");
        auto* intro = o->addComponent<ScreenIntro>();
        intro->frames = frames(sheet, "intro_", 6);
        intro->fps = 8;
        return o;
    });
}

void BuildGameScene(World& w, engine::Scene&) {
    const GameSceneOptions& opt = CurrentGameSceneOptions();
    {
        replay::Header shape;
        Difficulty level = opt.difficulty ? *opt.difficulty : StoredDifficulty(GameWorld::settings());
        shape.difficulty = static_cast<uint8_t>(level == Difficulty::Easy ? 0 : level == Difficulty::Hard ? 2 : 1);
        shape.aiCount = opt.aiCount;
        shape.zone = opt.zone;
        shape.initSoldierCount = opt.initSoldierCount;
        shape.showHoleCount = opt.showHoleCount;
        shape.overview = opt.overview;
        engine::SettingsStore& settings = GameWorld::settings();
        shape.heroSkin = settings.getString(GameConsts::KEY_HERO_SKIN_NO, "1");
        shape.soldierSkin = settings.getString(GameConsts::KEY_SOLDIER_SKIN_NO, "1");
        shape.playerName = settings.getString(GameConsts::KEY_USERNAME, "Player");
        ReplaySession::Get().SceneBuilding(w, shape);
    }
    RegisterGameTemplates(w);
    auto& renderer = w.service<engine::Renderer>();
    renderer.setSortingLayers({"Default", "Map", "Ground", "Character", "Effect", "Top"});
    // Sheets the match cannot be drawn without: an empty one (missing or unreadable file, already
    // logged by the loader) stops the program instead of giving an invisible game.
    BeginSceneSheets();
    auto game = RequiredSheet("Game/game");
    RequiredSheet("Game/soldiers");
    // The result popup's and the pause panel's pieces: neither shows before the match has been
    // played or paused, so the sheet goes to the GPU when one of them is first drawn.
    RequiredSheet("UI/match", SheetUpload::WhenDrawn);
    // Frames the match manager and the cards take from the game sheet later: a missing one is
    // reported now, by name, rather than showing as nothing in the middle of a match.
    for (const char* frame : {"kuluo", "01", "02", "03", "3", "6", "9"}) SheetSprite(game, frame);

    Object* cam = w.createObject("Main Camera");
    auto* camera = cam->addComponent<engine::Camera>();
    camera->setOrthographicSize(kViewHalfHeight);
    camera->setBackgroundColor(engine::Color::rgb(0x1d3b2a));
    cam->transform().setPosition({0, 0, -10});
    auto* follow = cam->addComponent<Camera2DFollow>();
    if (opt.overview) {
        // A spectator's view for bots and screenshots: the whole table, fitted to the screen's width.
        camera->setOrthographicSize(GameConsts::MAP_SIZE * 0.5f / std::min(1.f, camera->aspect()) + 0.5f);
        cam->transform().setPosition({0, 0, -10});
        follow->setEnabled(false);
    }
    follow->maxHeight = 18.3f - kViewHalfHeight;  // the view's top and bottom may reach the map's edges, no further

    Object* map = w.createObject("Map");
    // The table is drawn larger than its pixels in play (about 2.5 screen pixels a texel on a phone,
    // 1.4 in a landscape window); only the overview shows it smaller, and by too little to alias:
    // its mipmaps would be a third more texture that play never reads.
    engine::SpritePtr table = RequiredPicture("Game/map", 1024.f / 36.6f, PictureMipmaps::Off);
    addSprite(map, table, "Map", 0);

    Object* tutorial = w.createObject("Tutorial", &cam->transform());
    tutorial->transform().setLocalPosition({0, -5, 10});
    addSprite(tutorial, SheetSprite(game, "tutorial"), "Top", 0);

    Object* points = w.createObject("Points");
    Object* heroSpawn = w.createObject("HeroSpawn", &points->transform());
    for (size_t i = 0; i < std::size(kHeroSpawns); ++i)
        w.createObject("Spawn" + std::to_string(i), &heroSpawn->transform())->transform().setPosition(kHeroSpawns[i]);
    Object* paiSpawn = w.createObject("PaiSpawn", &points->transform());
    int k = 0;
    for (float y = -13.5f; y <= 13.5f; y += 4.5f)
        for (float x = -13.5f; x <= 13.5f; x += 5.4f)
            w.createObject("Pai" + std::to_string(k++), &paiSpawn->transform())->transform().setPosition({x, y, 0});

    std::vector<engine::Transform*> holes;
    for (size_t i = 0; i < std::size(kHoleSpots); ++i) {
        Object* hole = w.createObject("Hole" + std::to_string(i));
        hole->transform().setPosition({kHoleSpots[i].x, kHoleSpots[i].y, 0.01f * kHoleSpots[i].y});
        addSprite(hole, SheetSprite(game, "hole"), "Ground", 0);
        for (float dx : {-0.5f, 0.5f}) {
            Object* c = w.createObject(dx < 0 ? "left" : "right", &hole->transform());
            c->transform().setLocalPosition({dx, 0, 0});
            c->addComponent<engine::CircleCollider2D>()->setRadius(0.9f);
        }
        holes.push_back(&hole->transform());
    }

    // The zone, hidden until it opens: its border circles the world origin, and the mask darkens
    // what lies outside it (its see-through disc has radius 2, so a scale of radius / 2 fits).
    Object* border = w.createObject("ZoneBorder");
    auto* borderLine = border->addComponent<engine::LineRenderer>();
    borderLine->setUseWorldSpace(false);
    borderLine->setWidth(0.18f);
    borderLine->setColor(engine::Color::rgb(0xffd34d));
    borderLine->setSortingLayerName("Effect");
    borderLine->setSortingOrder(5);
    auto* borderCircle = border->addComponent<LIneRenderCircle>();
    borderCircle->n = 72;
    border->setActive(false);
    // The mask is one quad over the table with the hole material: an even shade outside the zone,
    // the table untouched inside, under the border line. The zone lays the quad as it scales.
    Object* mask = w.createObject("ZoneMask");
    mask->addComponent<engine::MeshFilter>()->sharedMesh = std::make_shared<engine::Mesh>();
    auto* shade = mask->addComponent<engine::MeshRenderer>();
    shade->sharedMaterial = engine::Material::create(engine::Material::kCircleHole);
    shade->sharedMaterial->setColor({0, 0, 0, 0.45f});
    shade->setSortingLayerName("Effect");
    shade->setSortingOrder(4);
    mask->setActive(false);

    BuildGameUI(w);
    w.createObject("PoolManager")->addComponent<PoolManager>();

    Object* mgrObj = w.createObject("GameSceneMgr");
    auto* mgr = mgrObj->addComponent<GameSceneMgr>();
    mgr->gameAltas = game;
    mgr->camerFollow = opt.overview ? nullptr : follow;
    mgr->smokeTemplate = w.loadTemplate("Game/Smoke");
    mgr->startAnim = w.loadTemplate("Game/StartAnim");
    mgr->paiTemplate = w.loadTemplate("Game/Pai");
    mgr->tutorial = tutorial;
    mgr->medalRewards = {30, 20, 10, 5};
    mgr->initSoldierCount = opt.initSoldierCount;
    mgr->showHoleCount = opt.showHoleCount;
    mgr->holes = holes;
    mgr->points = &points->transform();
    mgr->aiCount = opt.aiCount;
    mgr->enableLimitCircle = opt.zone;
    mgr->line = borderCircle;
    mgr->circleMask = &mask->transform();
    mgr->difficulty = opt.difficulty ? *opt.difficulty : StoredDifficulty(GameWorld::settings());

    w.createObject("ReplayWatch")->addComponent<ReplayWatch>();
    // A replay steers by its recording alone.
    if (ReplaySession::Get().playing()) {
    } else if (opt.bot && opt.fairBot)
        w.createObject("FairBot")->addComponent<FairBot>();
    else if (opt.bot)
        w.createObject("PlayerBot")->addComponent<PlayerBot>();
    else
        w.createObject("KeySteer")->addComponent<KeySteer>();
}

std::unique_ptr<World> StartMatchWorld(const GameSceneOptions& options, uint64_t seed) {
    auto world = std::make_unique<World>(World::Options{seed, true});
    GameWorld::set(world.get());
    CurrentGameSceneOptions() = options;
    world->registerScene("GameScene", 3, BuildGameScene);
    world->loadScene("GameScene");
    world->applyPendingLoads();
    return world;
}
