/*
 * Keeps counts between 0 and the largest int, both when stored values are cleaned and when Add
 * writes a new total.
 */
#include "game/foundation/Counters.h"

#include <limits>

#include "engine/core/Settings.h"

namespace Counters {

void Sanitize(engine::SettingsStore& store) {
    for (const char* key : kKeys) store.clampInt(key, 0, std::numeric_limits<int>::max());
}

int SaturatingAdd(int a, int b) {
    if (a < 0) a = 0;
    if (b <= 0) return a;
    // Tests against max - b because a + b itself could overflow.
    return a > std::numeric_limits<int>::max() - b ? std::numeric_limits<int>::max() : a + b;
}

int Add(engine::SettingsStore& store, std::string_view key, int amount) {
    const int total = SaturatingAdd(store.getInt(key, 0), amount);
    store.setInt(key, total);
    return total;
}

}  // namespace Counters
