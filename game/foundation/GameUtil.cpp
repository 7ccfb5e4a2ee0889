/*
 * Holds one GameUtil for the current world, with the configuration that supplies computer names
 * and hero skins. Make replaces the object when the world changes and starts reading the two data
 * files, through a group load with a callback or at once. Both ways end in ApplyConfiguration,
 * which parses the contents, picks a source of names, swaps the configuration in and initialises
 * the plugins. Until that has run, the built-in defaults answer.
 */
#include "game/foundation/GameUtil.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "game/ads/PluginManager.h"
#include "game/assets/ResManager.h"
#include "game/audio/AudioManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"

namespace {

constexpr const char* kConfigFile = "GameConfig.json";
constexpr const char* kNamesFile = "aiNames.txt";

struct Slot {
    std::unique_ptr<GameUtil> util;
    // Only compared with the current world, never followed through this pointer.
    engine::World* world = nullptr;
    uint64_t generation = 0;  // a load answering for an instance that was replaced is ignored
};
// A function-local static is built on the first call, so it does not depend on the order in which
// other globals are initialised.
Slot& slot() {
    static Slot s;
    return s;
}

std::string kindName(const nlohmann::json& j) { return j.type_name(); }

}  // namespace

GameConfigEntity GameConfigEntity::BuiltInDefaults() {
    GameConfigEntity c;
    c.aiNames = {"John", "Nick", "Geroge", "Robert", "David", "Steven", "Richard", "Kevin", "Kerry", "Michelle", "Scott"};
    return c;
}

// Two kinds of default apply: an absent member keeps the entity's initial value, while a member of
// the wrong type takes the fallback's value and adds a problem. So {} reports nothing, and
// {"initMedal": "5"} reports one problem and takes fallback.initMedal.
GameConfigEntity GameConfigEntity::FromJson(std::string_view text, const GameConfigEntity& fallback,
                                            std::vector<std::string>& problems) {
    using nlohmann::json;
    // With exceptions off, malformed text yields a discarded value, which the next test catches.
    json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions*/ false);
    if (doc.is_discarded() || !doc.is_object()) {
        problems.push_back(text.find_first_not_of(" \t\r\n") == std::string_view::npos ? "the file is empty"
                           : doc.is_discarded()                                       ? "not well-formed JSON"
                                                                                      : "not a JSON object but " + kindName(doc));
        return fallback;
    }
    GameConfigEntity c;  // a member the file lacks stays at false, 0 or none
    auto wrong = [&](const std::string& member, const char* wanted, const json& got) {
        problems.push_back("\"" + member + "\" should be " + wanted + " but is " + kindName(got) + "; kept the default");
    };
    if (auto it = doc.find("testMode"); it != doc.end()) {
        if (it->is_boolean()) c.testMode = it->get<bool>();
        else { wrong("testMode", "true or false", *it); c.testMode = fallback.testMode; }
    }
    if (auto it = doc.find("initMedal"); it != doc.end()) {
        // The range is checked in 64 bits before narrowing: 2147483648 is refused instead of
        // wrapping. 5.0 is refused too, since the parser stores it as a floating-point number.
        if (it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX)
            c.initMedal = static_cast<int32_t>(it->get<int64_t>());
        else { wrong("initMedal", "a whole number", *it); c.initMedal = fallback.initMedal; }
    }
    if (auto it = doc.find("aiNames"); it != doc.end()) {
        // One entry that is not a text rejects the whole list. An empty array passes and leaves no
        // names, a case ApplyConfiguration covers later.
        if (it->is_array() && std::all_of(it->begin(), it->end(), [](const json& n) { return n.is_string(); }))
            for (const json& n : *it) c.aiNames.push_back(n.get<std::string>());
        else { wrong("aiNames", "a list of texts", *it); c.aiNames = fallback.aiNames; }
    }
    if (auto it = doc.find("heroSkins"); it != doc.end()) {
        bool ok = it->is_array();
        // Entries are gathered apart from the result, so a bad one found late cannot leave half a
        // list in c; the fallback's skins are then used as a whole.
        std::vector<SkinEntity> skins;
        for (size_t i = 0; ok && i < it->size(); ++i) {
            const json& e = (*it)[i];
            if (!e.is_object()) { ok = false; break; }
            SkinEntity s;
            if (auto m = e.find("unlockMedal"); m != e.end()) {
                if (m->is_number_integer() && m->get<int64_t>() >= INT32_MIN && m->get<int64_t>() <= INT32_MAX)
                    s.unlockMedal = static_cast<int32_t>(m->get<int64_t>());
                else ok = false;
            }
            if (auto m = e.find("heroNO"); m != e.end()) {
                if (m->is_string()) s.heroNO = m->get<std::string>();
                else ok = false;
            }
            if (auto m = e.find("name"); m != e.end()) {
                if (m->is_string()) s.name = m->get<std::string>();
                else ok = false;
            }
            skins.push_back(std::move(s));
        }
        if (ok) c.heroSkins = std::move(skins);
        else { wrong("heroSkins", "a list of {\"unlockMedal\": number, \"heroNO\": text, \"name\": text}", *it); c.heroSkins = fallback.heroSkins; }
    }
    return c;
}

std::vector<std::string> ReadNameList(std::string_view bytes) {
    // A leading UTF-8 byte order mark would otherwise become part of the first name.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::vector<std::string> names;
    constexpr std::string_view kBlank = " \t\v\f";
    for (size_t pos = 0; pos < bytes.size();) {
        // Either character ends a line, so "\r\n" produces an extra empty line, which the blank
        // test below drops.
        size_t end = bytes.find_first_of("\r\n", pos);
        std::string_view line = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // A blank line between names (a list edited by hand) separates nothing; padding is no part
        // of a name, and a line of padding alone is no name.
        size_t first = line.find_first_not_of(kBlank);
        // For "  Ann " first is 2 and the last non-blank is 4, giving a length of 3.
        if (first != std::string_view::npos) names.emplace_back(line.substr(first, line.find_last_not_of(kBlank) - first + 1));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return names;
}

GameUtil::GameUtil() : _gameConfig(GameConfigEntity::BuiltInDefaults()) {}

// An existing object for the same world is returned as it is, whatever `synchronous` says. When
// the world differs the old object is destroyed, so a pointer or reference kept from an earlier
// call is no longer valid.
GameUtil* GameUtil::Make(bool synchronous) {
    Slot& s = slot();
    engine::World* world = GameWorld::current();
    if (s.util && s.world == world) return s.util.get();
    s.util.reset(new GameUtil());
    s.world = world;
    // Must come before the load starts, because StartLoad captures this number for its callback to
    // compare.
    ++s.generation;
    if (world && !world->quitting()) {
        if (synchronous) s.util->LoadNow();
        else s.util->StartLoad();
    }
    return s.util.get();
}

GameUtil& GameUtil::Instance() { return *Make(false); }
GameUtil& GameUtil::CreateLoaded() { return *Make(true); }

// Without a resource manager nothing is requested, and the object stays on its built-in defaults.
void GameUtil::StartLoad() {
    ResManager* res = ResManager::Instance();
    if (!res) return;
    auto config = std::make_shared<Asset>(kConfigFile, AssetType::Text, AssetPath::StreamingAssets, false);
    auto names = std::make_shared<Asset>(kNamesFile, AssetType::Bytes, AssetPath::StreamingAssets, false);
    uint64_t generation = slot().generation;
    res->LoadGroup(
        {config, names},
        [config, names, generation](const std::vector<AssetPtr>& group) {
            // The callback holds no pointer to the object that asked; it checks the generation and
            // then goes through the slot, as that object may be gone by now.
            if (slot().generation != generation || !slot().util) return;
            // A record already registered by someone else answers instead of ours; look there too.
            auto textOf = [&](const AssetPtr& own) -> std::optional<std::string> {
                if (own->text) return own->text;
                for (const AssetPtr& a : group)
                    if (a && a->url == own->url && a->text) return a->text;
                return std::nullopt;
            };
            auto bytesOf = [&](const AssetPtr& own) -> std::optional<std::vector<uint8_t>> {
                if (own->bytes) return own->bytes;
                for (const AssetPtr& a : group)
                    if (a && a->url == own->url && a->bytes) return a->bytes;
                return std::nullopt;
            };
            slot().util->ApplyConfiguration(textOf(config), bytesOf(names));
        },
        nullptr);
}

// Loads the files one after the other and applies them before returning. A missing record or
// missing contents becomes nullopt, which ApplyConfiguration logs and replaces with defaults.
void GameUtil::LoadNow() {
    ResManager* res = ResManager::Instance();
    if (!res) return;
    AssetPtr config = res->LoadAssetNow(std::make_shared<Asset>(kConfigFile, AssetType::Text, AssetPath::StreamingAssets, false));
    AssetPtr names = res->LoadAssetNow(std::make_shared<Asset>(kNamesFile, AssetType::Bytes, AssetPath::StreamingAssets, false));
    ApplyConfiguration(config ? config->text : std::nullopt, names ? names->bytes : std::nullopt);
}

void GameUtil::ApplyConfiguration(const std::optional<std::string>& jsonText,
                                  const std::optional<std::vector<uint8_t>>& nameBytes) {
    const GameConfigEntity defaults = GameConfigEntity::BuiltInDefaults();
    GameConfigEntity config = defaults;
    if (!jsonText) {
        engine::logError(std::string("GameUtil: ") + kConfigFile + " could not be loaded; using the built-in configuration");
    } else {
        std::vector<std::string> problems;
        config = GameConfigEntity::FromJson(*jsonText, defaults, problems);
        for (const std::string& p : problems) engine::logError(std::string("GameUtil: ") + kConfigFile + ": " + p);
    }

    // Computer heroes need names whatever the files say: the list, else the JSON's, else the built-in.
    std::vector<std::string> names;
    if (!nameBytes) {
        engine::logError(std::string("GameUtil: ") + kNamesFile + " could not be loaded; using the built-in names");
    } else {
        names = ReadNameList(std::string_view(reinterpret_cast<const char*>(nameBytes->data()), nameBytes->size()));
        if (names.empty()) engine::logError(std::string("GameUtil: ") + kNamesFile + " holds no names; using the built-in names");
    }
    // The source is settled before the next steps fill `names` and overwrite config.aiNames, as
    // afterwards the three cases could not be told apart. GetAINames quotes it in its error.
    if (!names.empty())
        namesSource_ = kNamesFile;
    else if (!config.aiNames.empty())
        namesSource_ = kConfigFile;
    else
        namesSource_ = "the built-in list";
    if (names.empty()) names = !config.aiNames.empty() ? config.aiNames : defaults.aiNames;
    config.aiNames = std::move(names);

    _gameConfig = std::move(config);
    loaded_ = true;
    engine::logDebug("GameUtil: configuration loaded: " + std::to_string(_gameConfig.aiNames.size()) + " names, " +
                     std::to_string(_gameConfig.heroSkins.size()) + " hero skins, testMode " +
                     (_gameConfig.testMode ? "on" : "off"));

    // The plugins wait for the configuration because Init needs testMode; the flag keeps a second
    // application on this object from initialising them again.
    if (!pluginsInited_) {
        pluginsInited_ = true;
        if (Supports::PluginManager* plugins = Supports::PluginManager::Instance()) plugins->Init(_gameConfig.testMode);
    }
}

// Draws `count` different names at random, or fewer when the list runs short; the result is empty
// only if there are no names at all.
std::vector<std::string> GameUtil::GetAINames(int count) {
    const std::vector<std::string>& all = _gameConfig.aiNames;
    std::vector<std::string> result;
    // The loop below ends only once `want` different names are found, so the limit must be the
    // distinct count. With Ann, Ann, Bob it is 2, and asking for 3 would otherwise never finish.
    size_t distinct = std::set<std::string>(all.begin(), all.end()).size();
    if (distinct == 0) {
        engine::logError("GameUtil: there are no computer names to draw from");
        return result;
    }
    // Zero or a negative count is treated as 1, which also keeps the cast from producing a huge
    // number.
    size_t want = static_cast<size_t>(std::max(count, 1));
    if (want > distinct) {
        engine::logError("GameUtil: asked for " + std::to_string(count) + " computer names but " + namesSource_ +
                         " gives only " + std::to_string(distinct) + (distinct == 1 ? " distinct name" : " distinct names") +
                         " (" + std::to_string(all.size()) + " read); using " + (distinct == 1 ? "that" : "those"));
        want = distinct;
    }
    engine::World* w = GameWorld::current();
    // Without a world, each call starts again from this fixed seed.
    engine::Random fallback(0);
    engine::Random& rng = w ? w->random("names") : fallback;
    while (result.size() < want) {
        // Relies on range leaving out its upper bound, since all.size() is no valid index.
        const std::string& name = all[static_cast<size_t>(rng.range(0, static_cast<int>(all.size())))];
        if (std::find(result.begin(), result.end(), name) == result.end()) result.push_back(name);
    }
    return result;
}

// The first skin with this number wins, and the caller gets a copy that survives a later change of
// configuration.
std::optional<SkinEntity> GameUtil::GetHeroSkinByNO(std::string_view no) const {
    for (const SkinEntity& s : _gameConfig.heroSkins)
        if (s.heroNO == no) return s;
    return std::nullopt;
}

// The limit is 1/2.1, so a screen counts when its height exceeds 2.1 times its width: 1125 by 2436
// gives about 0.462 and passes, 750 by 1334 gives about 0.562 and does not. The height test also
// prevents a division by zero.
bool GameUtil::HaveNotch(engine::PlatformKind platform, int width, int height) {
    if (platform != engine::PlatformKind::IOS || height <= 0) return false;
    return static_cast<float>(width) / static_cast<float>(height) < 0.47619048f;
}

bool GameUtil::HaveNotch() {
    engine::World* w = GameWorld::current();
    if (!w) return false;
    auto& device = w->service<engine::DeviceInfo>();
    auto size = device.screenSize();
    return HaveNotch(device.platform(), size.width, size.height);
}

void GameUtil::PlayClickBtnSound() {
    // With no audio manager the click is silently skipped.
    if (AudioManager* a = AudioManager::Instance()) a->PlaySoundEffect("Audio/button_common", 1, 0, true);
}
