// The player's lifetime records as stored: the counters the match keeps (matches, wins, kills,
// crowds, the current win streak, medals), the bests kept beside them (best place, best crowd in
// one match, longest win streak), and every achievement the game reports with what it counts and
// the value that unlocks it. The records and achievements screens read only this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SettingsStore;
}

// Keys of the bests, beside the counters of GameConsts.
inline constexpr const char* KEY_BEST_PLACE = "BestPlace";          // 1 = first; absent: no match yet
inline constexpr const char* KEY_BEST_CROWD = "BestCrowd";          // shown crowd (soldiers x 3)
inline constexpr const char* KEY_LONGEST_WIN_STREAK = "LongestWinStreak";

struct PlayerRecords {
    int matches = 0, wins = 0, kills = 0;
    int bestPlace = 0;  // 0: no match finished since bests were kept
    int bestCrowd = 0, longestStreak = 0;
    int streak = 0;  // the wins in a row now
    int crowdTotal = 0;  // "AddSolderCount": every match's final shown crowd added up
    int medals = 0;

    static PlayerRecords Read(const engine::SettingsStore& store);
    // Keeps the bests after a match the player finished at `place` (1 = first) with a shown crowd
    // of `crowd`; the win streak is read from the store as the match left it. Saves nothing.
    static void NoteMatch(engine::SettingsStore& store, int place, int crowd);
};

// What an achievement counts.
enum class AchievementStat { Wins, Streak, Kills, BestCrowd, CrowdTotal, Medals };

struct AchievementInfo {
    const char* id;
    const char* title;
    AchievementStat stat;
    int target;
};

struct AchievementProgress {
    AchievementInfo info;
    int value = 0;  // the stored count, at most the target
    bool unlocked = false;
};

// Every achievement the game reports, grouped by what it counts, easiest first.
const std::vector<AchievementInfo>& Achievements();
std::vector<AchievementProgress> ReadAchievements(const engine::SettingsStore& store);
// "1st", "2nd", "3rd", "4th"...; "-" for 0.
std::string PlaceText(int place);
