// The open holes: what falls in, and how a hero leaves by them.
#include "match/GameSceneMgr.h"

// Stand-in until the holes are built: nothing falls.
void GameSceneMgr::CheckHole() {}
