// The player's running counts (medals, matches played, wins, kills, ...): never negative, and
// stopping at the largest storable value instead of wrapping round to a negative one.
#pragma once

#include <string_view>

#include "game/foundation/GameTypes.h"

namespace engine {
class SettingsStore;
}

namespace Counters {

// The stored counts, by key.
inline constexpr const char* kKeys[] = {GameConsts::KEY_MEDAL,          GameConsts::KEY_PLAY_TIMES,
                                        GameConsts::KEY_WIN_COUNT,      GameConsts::KEY_SOLDIER_COUNT,
                                        GameConsts::KEY_CONTINUE_WIN_COUNT, GameConsts::KEY_KILL_HERO_COUNT,
                                        GameConsts::KEY_ADD_SOLDER_COUNT};

// Reads every stored count as the nearest sound one (a negative count as 0), one warning each.
void Sanitize(engine::SettingsStore& store);

// a + b for counts, held at the largest int; a negative b counts as 0.
int SaturatingAdd(int a, int b);

// Adds `amount` to the count under `key` (absent: 0) and returns the new count.
int Add(engine::SettingsStore& store, std::string_view key, int amount);

}  // namespace Counters
