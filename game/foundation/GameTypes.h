// The small vocabulary the match and the screens share: facings, AI states, the ways a hero leaves,
// the fight record and the constants, including every key of the stored settings.
#pragma once

#include "engine/core/Handle.h"

class Soldier;

// Facing of a soldier figure; each shows its own picture. Values are compared as plain integers.
enum class DIR : int { None = 0, Up = 1, Down = 2, LeftUp = 3, RightUp = 4, LeftDown = 5, RightDown = 6 };

// What a computer hero is doing.
enum class AIState : int { Free = 0, Escape = 1, Chase = 2, Rest = 3 };

// How a hero left the match; also the value that ends a match (None as an ending: the player won).
// Timeout is only ever an ending, never stored on a hero.
enum class HeroDeadWay : int { None = 0, BeKilled = 1, HeroFallInHole = 2, AllSoldierFallInHole = 3, Timeout = 4 };

const char* HeroDeadWayName(HeroDeadWay way);

// One fight won during the current force sweep. The record owns neither soldier: either may be gone
// by the time the record is resolved, and the resolver skips such records.
struct Battle {
    engine::Ref<Soldier> win;
    engine::Ref<Soldier> lose;
};

struct GameConsts {
    // Degrees-to-radians factor, 0.0174533 (close to pi/180); the game's own name for it.
    static constexpr float PI = 0.0174533f;
    // Side of the square map in world units; the map spans -18.3 .. 18.3.
    static constexpr float MAP_SIZE = 36.6f;

    static constexpr const char* KEY_MUSIC = "music";
    static constexpr const char* KEY_SOUND = "sound";
    static constexpr const char* KEY_USERNAME = "userName";
    // The longest player name, in characters: what the name field takes, and what a stored name is
    // cut to when it is read.
    static constexpr int NAME_CHARACTERS = 16;
    static constexpr const char* KEY_HERO_SKIN_NO = "HeroSkinNo";
    static constexpr const char* KEY_SOLDIER_SKIN_NO = "SoldierSkinNo";
    static constexpr const char* KEY_MEDAL = "Medal";
    static constexpr const char* KEY_PLAY_TIMES = "PlayTimes";
    static constexpr const char* KEY_WIN_COUNT = "WinCount";
    static constexpr const char* KEY_SOLDIER_COUNT = "SoldierCout";
    static constexpr const char* KEY_CONTINUE_WIN_COUNT = "ContiuneWinCount";
    static constexpr const char* KEY_KILL_HERO_COUNT = "KillHeroCount";
    static constexpr const char* KEY_ADD_SOLDER_COUNT = "AddSolderCount";
    static constexpr const char* KEY_VIBRATE_ENABLED = "VibrateEnabled";

    // The privacy and terms pages ship with the game, in its data folder, and open in the system
    // browser as local files: the game keeps everything on the device and has nothing to point at.
    static constexpr const char* PRIVACY = "privacy.html";
    static constexpr const char* TERMS = "terms.html";
};
