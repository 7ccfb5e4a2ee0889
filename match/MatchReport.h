// The one-line JSON summary of a finished match that bots, tests and tools read.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/GameTypes.h"

class GameSceneMgr;

// {"seed":…, "ending":…, "frames":…, "kills":…, "ranking":[{"name":…, "ai":…, "soldiers":…,
//  "dead":…, "deadWay":…}, …]} with the ranking in the final order of the hero list and "soldiers"
// the real soldier count (the screens show three times it).
std::string MatchReportJson(const GameSceneMgr& mgr, uint64_t seed, uint64_t frames, HeroDeadWay ending);
