// The difficulty levels' names and the stored setting.
#include "game/match/Difficulty.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

const char* DifficultyName(Difficulty d) {
    switch (d) {
        case Difficulty::Easy: return "easy";
        case Difficulty::Hard: return "hard";
        // Leaves the switch for the shared return, which also answers for a value outside the
        // enum.
        case Difficulty::Normal: break;
    }
    return "normal";
}

std::optional<Difficulty> ParseDifficulty(std::string_view text) {
    // Compares with DifficultyName, so each spelling is kept in one place; case counts, and "Hard"
    // matches nothing.
    for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard})
        if (text == DifficultyName(d)) return d;
    return std::nullopt;
}

Difficulty StoredDifficulty(const engine::SettingsStore& settings) {
    // A missing setting reads as "normal" and so brings no warning.
    std::string text = settings.getString(KEY_DIFFICULTY, "normal");
    if (auto d = ParseDifficulty(text)) return *d;
    engine::logWarning("unknown difficulty \"" + text + "\" in the settings; playing normal");
    return Difficulty::Normal;
}
