// The game's configuration ("GameConfig.json" and "aiNames.txt", read once at start through the
// asset loader) and the small services many screens share: computer-hero names, the hero-skin
// table, the notch test and the click sound.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Device.h"

namespace engine {
class World;
}

// One hero skin: the medals that unlock it, its number as text ("1", "2", ...), the same text
// that is stored under "HeroSkinNo" and names the template "Game/Hero" + number, and the name the
// popups show for it.
struct SkinEntity {
    int32_t unlockMedal = 0;
    std::string heroNO;
    std::string name;
    // The name to show: the configured one, or "HERO" and the number for a table that names none.
    std::string DisplayName() const { return name.empty() ? "HERO " + heroNO : name; }
};

// The configuration record; its field names are the members of "GameConfig.json".
struct GameConfigEntity {
    bool testMode = false;
    int32_t initMedal = 0;
    std::vector<std::string> aiNames;
    std::vector<SkinEntity> heroSkins;  // empty: the file had none

    // The record a run starts with, before (or instead of) the files.
    static GameConfigEntity BuiltInDefaults();
    // Maps a JSON text onto a fresh record by exact member names; members the text lacks stay at
    // false, 0 or none, others are ignored. A text that is not a JSON object, or a member of the
    // wrong kind, is reported in `problems` (one entry each); what could not be read keeps the
    // value of `fallback`.
    static GameConfigEntity FromJson(std::string_view text, const GameConfigEntity& fallback,
                                     std::vector<std::string>& problems);
};

// The names of a name list: a leading byte-order mark skipped, lines ending in LF, CR or CR LF,
// each line's spaces and tabs at either end trimmed, and blank lines (empty, or only spaces)
// skipped wherever they are.
std::vector<std::string> ReadNameList(std::string_view bytes);

class GameUtil {
public:
    // The instance, created on first use; creating it starts loading the two files in the
    // background of the frame loop (readers see the built-in defaults until they arrive). One
    // instance per world: the program has a single world, tests get a fresh one with theirs.
    static GameUtil& Instance();
    // Creates the instance with both files read and applied before it returns, so a run that starts
    // straight in a scene sees the shipped configuration from its first frame. Same files, same
    // override by the writable folder, same fallbacks; an existing instance is kept as it is.
    static GameUtil& CreateLoaded();

    const GameConfigEntity& GameConfig() const { return _gameConfig; }
    bool IsLoaded() const { return loaded_; }

    // `count` distinct names drawn at random from the configured list, in the order drawn (a count
    // below 1 still draws one). Never more than the list has distinct names: a short list gives
    // what it has, with an error line, instead of drawing for ever.
    std::vector<std::string> GetAINames(int count);
    // The first skin of the table whose number equals `no` as text; none when there is none.
    std::optional<SkinEntity> GetHeroSkinByNO(std::string_view no) const;

    // True only on iOS, for a screen more than 2.1 times as tall as it is wide.
    static bool HaveNotch();
    static bool HaveNotch(engine::PlatformKind platform, int width, int height);
    // The common button sound.
    static void PlayClickBtnSound();

    // What the load does once both files have been read (or failed): the record from the JSON
    // text, the names from the list, then the ads' one-time set-up. Absent texts count as missing.
    void ApplyConfiguration(const std::optional<std::string>& jsonText,
                            const std::optional<std::vector<uint8_t>>& nameBytes);

private:
    GameUtil();
    static GameUtil* Make(bool synchronous);
    void StartLoad();
    void LoadNow();

    GameConfigEntity _gameConfig;
    bool loaded_ = false;
    bool pluginsInited_ = false;
    std::string namesSource_ = "the built-in list";  // where the names came from, for the warning
};
