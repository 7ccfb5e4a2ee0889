// Cards lying at spawn points: spawning them and their pickup by the first hero to reach one.
#include "match/GameSceneMgr.h"

// Stand-ins until the cards are built: no card ever appears.
void GameSceneMgr::CreatePai() {}
void GameSceneMgr::CheckPai() {}
