// The shrinking safe zone and its drawn border.
#include "match/GameSceneMgr.h"

// Stand-in until the zone is built: it never appears.
engine::Routine GameSceneMgr::LimitZone() { co_return; }
