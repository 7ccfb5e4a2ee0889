/*
 * Maps each way a hero leaves to a fixed text spelled like its enumerator.
 */
#include "game/foundation/GameTypes.h"

const char* HeroDeadWayName(HeroDeadWay way) {
    switch (way) {
        case HeroDeadWay::None: return "None";
        case HeroDeadWay::BeKilled: return "BeKilled";
        case HeroDeadWay::HeroFallInHole: return "HeroFallInHole";
        case HeroDeadWay::AllSoldierFallInHole: return "AllSoldierFallInHole";
        case HeroDeadWay::Timeout: return "Timeout";
    }
    // Reached only by a value outside the enumerators.
    return "None";
}
