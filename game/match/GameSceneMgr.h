// Runs one match: sets it up (layers, pools, holes, heroes and their crowds, music, intro), starts
// play, drives every living hero once per frame, keeps leader flags and the kill counter current,
// paces the soldiers' force sweep and resolves its fights, ticks the clock, and decides when the
// match is over and how the player fared.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "game/foundation/GameTypes.h"
#include "game/match/Difficulty.h"

namespace engine {
class Sprite;
class SpriteAtlas;
class CircleCollider2D;
}  // namespace engine

class Hero;
class Soldier;
class Camera2DFollow;
class LIneRenderCircle;

class GameSceneMgr : public engine::Component {
public:
    static GameSceneMgr* Instance;
    static int deadCount;
    static float Circle;
    // Told once when a match ends, with the ending; the program prints its report from here.
    static inline std::function<void(GameSceneMgr&, HeroDeadWay)> OnMatchEnded;

    // Scene data.
    std::shared_ptr<engine::SpriteAtlas> gameAltas;
    Camera2DFollow* camerFollow = nullptr;
    engine::Template smokeTemplate;
    engine::Template startAnim;
    engine::Ref<engine::Object> tutorial;
    std::vector<int> medalRewards;
    int initSoldierCount = 6;
    int showHoleCount = 2;
    std::vector<engine::Transform*> holes;
    std::vector<engine::CircleCollider2D*> _holesColliders;
    float checkInterval = 0.2f;
    engine::Transform* points = nullptr;
    int aiCount = 1;
    std::vector<Hero*> _heros;
    std::vector<engine::Transform*> _heroSpawnPoints;
    uint32_t _characterLayer = 0;
    std::shared_ptr<const engine::Sprite> _flags[3];
    engine::Template paiTemplate;
    std::vector<engine::Transform*> _paiSpawnPoints;
    float spawnPaiRate = 2;
    int paiAddSoldierCount = 1;
    int maxSoldier = 100;
    int maxPaiOnMap = 5;
    std::vector<engine::Transform*> _pais;
    bool _paisCreated = false;
    bool _loggedMissingCardFace = false;
    std::vector<Battle> _battles;
    std::shared_ptr<const engine::Sprite> _kulu;
    Hero* _me = nullptr;
    bool _isGameOver = false;
    bool _isStarted = false;
    int _clockStart = 0;
    bool enableLimitCircle = false;
    LIneRenderCircle* line = nullptr;
    engine::Transform* circleMask = nullptr;
    float afterTimeLimit = 30;
    float minZoneRadius = 5;
    float limitSpeed = 1;
    int totalTime = 60;
    Difficulty difficulty = Difficulty::Normal;  // how the computer heroes steer

    const std::vector<engine::CircleCollider2D*>& Holes() const { return _holesColliders; }
    const std::vector<Hero*>& heroes() const { return _heros; }
    uint32_t CharacterLayer() const { return _characterLayer; }
    std::shared_ptr<const engine::Sprite> GameKuluSprite() const { return _kulu; }
    Hero* Me() const { return _me; }
    bool IsStarted() const { return _isStarted; }
    // Seconds the clock has counted down since play began (60 when time ran out), -1 before.
    int ClockElapsed() const { return _isStarted ? _clockStart - totalTime : -1; }
    bool IsGameOver() const { return _isGameOver; }

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onDestroy() override;

    void PlayGame();
    Hero* CreateHero(const std::string& heroName, int spawnIdx, int soldierCount, const std::string& heroTemplateName,
                     const std::string& soldierNo);
    void CalHeroDeadQueue(Hero* hero, HeroDeadWay deadWay, Hero* beKilledHero);

    // Cards.
    void CreatePai();
    void CheckPai();
    // Fights.
    engine::Routine CheckForce();
    void AddBattle(Soldier* win, Soldier* lose);
    void CheckBattles();
    // Holes.
    void CheckHole();
    // Clock and zone.
    void StartTimer();
    void Timer();
    static std::string FormatTime(int dur);
    engine::Routine LimitZone();

    // Ends the match with this value (from the end test or the clock).
    void EndGame(HeroDeadWay deadWay);
    // The player gave the match up (home from the pause panel): it is over at once, with no result
    // and no report; the display records it as played and lost.
    void Abandon();

    // The skin numbers handed to the computer heroes for the player's skins (the rule of setup).
    struct SkinPick {
        std::string heroTemplate;
        std::string soldierNo;
    };
    static std::vector<SkinPick> PickAISkins(int aiCount, const std::string& playerHeroSkin,
                                             const std::string& playerSoldierSkin);

private:
    engine::Routine Setup();
    void FrameStep();
    void ValidateSceneData();
    // Debug builds check the crowds every frame and log each broken rule as an error line.
    void CheckInvariants();
    engine::RoutineHandle _forceSweep;
};
