#include "game/match/BattleSmoke.h"

#include "engine/core/Object.h"
#include "game/foundation/PoolManager.h"

// A routine, not a schedule: one made inactive early (its scene closing, the pool taking it back)
// drops its wait with it, and each showing starts a fresh half second.
void BattleSmoke::onEnable() { startRoutine(BackToPoolLater()); }

engine::Routine BattleSmoke::BackToPoolLater() {
    co_await engine::WaitSeconds{kShowSeconds};
    if (PoolManager::Instance) PoolManager::Instance->BackToPool(&transform());
}
