// How hard the computer heroes play: the three levels, their stored and typed names, and the one
// tuning value of the easy level.
#pragma once

#include <optional>
#include <string_view>

namespace engine {
class SettingsStore;
}

enum class Difficulty { Easy, Normal, Hard };

// The stored setting that holds the level as text: "easy", "normal" or "hard".
inline constexpr std::string_view KEY_DIFFICULTY = "Difficulty";

// On easy the computer heroes walk at this share of their speed, and the two distances measured in
// it shrink with it: the chase range (two seconds of walk) and the look-ahead for holes (as much).
inline constexpr float kEasySpeedFactor = 0.7f;

const char* DifficultyName(Difficulty d);
// "easy", "normal" or "hard", exactly; anything else answers nothing.
std::optional<Difficulty> ParseDifficulty(std::string_view text);
// The stored level; normal when none is stored or the text is none of the three.
Difficulty StoredDifficulty(const engine::SettingsStore& settings);
