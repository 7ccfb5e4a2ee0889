/*
 * Each time the puff is enabled it starts a timer whose callback hands its transform back.
 */
#include "match/BattleSmoke.h"

#include "engine/core/Object.h"
#include "foundation/PoolManager.h"

void BattleSmoke::onEnable() {
    invoke(
        [this] {
            if (PoolManager::Instance) PoolManager::Instance->BackToPool(&transform());
        },
        0.5f);
}
