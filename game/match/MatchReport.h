// The summary of a finished match that bots, tests and tools read: one JSON line, or one plain
// sentence for a person watching a headless run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/GameTypes.h"

class GameSceneMgr;

struct MatchReport {
    struct Row {
        std::string name;
        bool ai = true;
        int soldiers = 0;  // the real count (the screens show three times it)
        bool dead = false;
        HeroDeadWay deadWay = HeroDeadWay::None;
        std::string beKilledName{};  // the winner's name, for a hero beaten in a fight
    };
    uint64_t seed = 0;
    HeroDeadWay ending = HeroDeadWay::None;
    uint64_t frames = 0;
    // What the clock counted down (60 when time ran out); -1 when play never began.
    int clockSeconds = -1;
    int kills = 0;
    std::vector<Row> ranking;  // the final order of the hero list
    // The medals stored for the match (its place's, doubled when the video was watched) and the
    // stored total; whether the records of the match reached the settings file.
    int medals = 0;
    int totalMedals = 0;
    bool saved = false;
};

MatchReport MakeMatchReport(const GameSceneMgr& mgr, uint64_t seed, uint64_t frames, HeroDeadWay ending);

// {"seed":…, "ending":…, "frames":…, "kills":…, "ranking":[{"name":…, "ai":…, "soldiers":…,
//  "dead":…, "deadWay":…[, "beKilledName":…]}, …], "medals":…, "totalMedals":…, "saved":…},
// "beKilledName" only on a hero beaten in a fight
std::string MatchReportJson(const MatchReport& report);
std::string MatchReportJson(const GameSceneMgr& mgr, uint64_t seed, uint64_t frames, HeroDeadWay ending);

// "match 2: you won, 1st of 4, 3 kills, crowd x54, 0:41" or
// "match 1: Nick won; you were 3rd of 4 (killed by Nick), 0 kills, crowd x0, 0:27".
// The length is what the clock counted down, as the player saw it (1:00 when time ran out);
// `matchFrames`, the scene's whole length at 60 frames a second, stands in when play never began.
std::string MatchReportLine(const MatchReport& report, int matchNumber, uint64_t matchFrames);
