// Reading the records and the achievements from the store, and keeping the bests.
#include "game/foundation/PlayerRecords.h"

#include <algorithm>

#include "engine/core/Settings.h"
#include "game/foundation/GameTypes.h"

// Each counter falls back to 0 when the store has no value and is raised to 0 when it holds a
// negative one, so callers can count on every field being zero or more.
PlayerRecords PlayerRecords::Read(const engine::SettingsStore& s) {
    PlayerRecords r;
    r.matches = std::max(0, s.getInt(GameConsts::KEY_PLAY_TIMES, 0));
    r.wins = std::max(0, s.getInt(GameConsts::KEY_WIN_COUNT, 0));
    r.kills = std::max(0, s.getInt(GameConsts::KEY_KILL_HERO_COUNT, 0));
    r.streak = std::max(0, s.getInt(GameConsts::KEY_CONTINUE_WIN_COUNT, 0));
    r.crowdTotal = std::max(0, s.getInt(GameConsts::KEY_ADD_SOLDER_COUNT, 0));
    r.medals = std::max(0, s.getInt(GameConsts::KEY_MEDAL, 0));
    r.bestPlace = std::max(0, s.getInt(KEY_BEST_PLACE, 0));
    r.bestCrowd = std::max(0, s.getInt(KEY_BEST_CROWD, 0));
    // Records older than the bests still know the streak they are on.
    r.longestStreak = std::max({0, s.getInt(KEY_LONGEST_WIN_STREAK, 0), r.streak});
    return r;
}

// Each best is compared on its own and written only when this match beats it. The match must have
// updated its win streak counter in the store before this call, or the longest streak lags behind
// by that match.
void PlayerRecords::NoteMatch(engine::SettingsStore& s, int place, int crowd) {
    const int best = s.getInt(KEY_BEST_PLACE, 0);
    // A lower place is better, and a stored 0 means there is no best yet. With 3 stored, finishing
    // 2nd writes 2 and finishing 4th changes nothing; a place of 0 or less is never stored.
    if (place > 0 && (best <= 0 || place < best)) s.setInt(KEY_BEST_PLACE, place);
    if (crowd > s.getInt(KEY_BEST_CROWD, 0)) s.setInt(KEY_BEST_CROWD, crowd);
    const int streak = s.getInt(GameConsts::KEY_CONTINUE_WIN_COUNT, 0);
    if (streak > s.getInt(KEY_LONGEST_WIN_STREAK, 0)) s.setInt(KEY_LONGEST_WIN_STREAK, streak);
}

const std::vector<AchievementInfo>& Achievements() {
    using S = AchievementStat;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<AchievementInfo> list = {
        {"achievement_20_2", "Win 20 matches", S::Wins, 20},
        {"achievement_50_2", "Win 50 matches", S::Wins, 50},
        {"achievement_100_3", "Win 100 matches", S::Wins, 100},
        {"achievement_500_3", "Win 500 matches", S::Wins, 500},
        {"achievement_win_5_matches", "Win 5 in a row", S::Streak, 5},
        {"achievement_win_10_matches", "Win 10 in a row", S::Streak, 10},
        {"achievement_win_20_matches", "Win 20 in a row", S::Streak, 20},
        {"achievement_20", "Beat 20 heroes", S::Kills, 20},
        {"achievement_50", "Beat 50 heroes", S::Kills, 50},
        {"achievement_100_2", "Beat 100 heroes", S::Kills, 100},
        {"achievement_500_2", "Beat 500 heroes", S::Kills, 500},
        {"achievement_100_4", "A crowd of 100 in one match", S::BestCrowd, 100},
        {"achievement_300_2", "A crowd of 300 in one match", S::BestCrowd, 300},
        {"achievement_1000_2", "Lead 1000 cards in all", S::CrowdTotal, 1000},
        {"achievement_2000", "Lead 2000 cards in all", S::CrowdTotal, 2000},
        {"achievement_5000", "Lead 5000 cards in all", S::CrowdTotal, 5000},
        {"achievement_100", "Own 100 medals", S::Medals, 100},
        {"achievement_300", "Own 300 medals", S::Medals, 300},
        {"achievement_500", "Own 500 medals", S::Medals, 500},
        {"achievement_1000", "Own 1000 medals", S::Medals, 1000},
    };
    return list;
}

std::vector<AchievementProgress> ReadAchievements(const engine::SettingsStore& store) {
    // One read serves the whole list, so all entries are judged on the same values.
    const PlayerRecords r = PlayerRecords::Read(store);
    std::vector<AchievementProgress> out;
    for (const AchievementInfo& a : Achievements()) {
        // Stays 0 for a stat that has no case below, which leaves its achievement locked; a new
        // AchievementStat needs its own case here.
        int value = 0;
        switch (a.stat) {
            case AchievementStat::Wins: value = r.wins; break;
            // The longest streak counts, not the current one, so a lost match does not lock the
            // achievement again.
            case AchievementStat::Streak: value = r.longestStreak; break;
            case AchievementStat::Kills: value = r.kills; break;
            case AchievementStat::BestCrowd: value = r.bestCrowd; break;
            case AchievementStat::CrowdTotal: value = r.crowdTotal; break;
            case AchievementStat::Medals: value = r.medals; break;
        }
        // The shown value is capped, but the unlock test uses the full count: 73 wins give 50 and
        // unlocked for a target of 50, 73 and locked for 100.
        out.push_back({a, std::min(value, a.target), value >= a.target});
    }
    return out;
}

std::string PlaceText(int place) {
    if (place <= 0) return "-";
    // Here tens holds the last two digits, so 11 to 13 are caught before the last digit is looked
    // at: 112 gives "112th", while 22 gives "22nd".
    const int tens = place % 100, ones = place % 10;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
    return std::to_string(place) + suffix;
}
