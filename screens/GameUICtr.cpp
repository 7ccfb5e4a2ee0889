/*
 * Records the requested result for others to read and hides the tutorial when the match manager
 * has one.
 */
#include "screens/GameUICtr.h"

#include "engine/core/Object.h"
#include "match/GameSceneMgr.h"

GameUICtr* GameUICtr::Instance = nullptr;

void GameUICtr::ShowResultPopup(HeroDeadWay deadWay) {
    resultRequested = true;
    result = deadWay;
    if (GameSceneMgr* mgr = GameSceneMgr::Instance)
        if (engine::Object* t = mgr->tutorial.get()) t->setActive(false);
}
