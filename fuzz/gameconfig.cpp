// GameConfig.json: any bytes as the configuration text, mapped onto the record and applied as the
// game does once its files are read; the game must come out with names to draw and a usable table.
#include <set>
#include <string>

#include "game/foundation/GameUtil.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameUtil& util = [&]() -> GameUtil& {
        fuzz::World();
        return GameUtil::Instance();
    }();
    std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> problems;
    const GameConfigEntity fallback = GameConfigEntity::BuiltInDefaults();
    GameConfigEntity mapped = GameConfigEntity::FromJson(text, fallback, problems);
    (void)mapped;

    util.ApplyConfiguration(text, std::nullopt);
    const GameConfigEntity& cfg = util.GameConfig();
    fuzz::Check(!cfg.aiNames.empty(), "there are always names for the computer heroes");
    for (const SkinEntity& s : cfg.heroSkins) (void)util.GetHeroSkinByNO(s.heroNO);
    const size_t distinct = std::set<std::string>(cfg.aiNames.begin(), cfg.aiNames.end()).size();
    for (int count : {0, 1, 3, 8}) {
        auto names = util.GetAINames(count);
        fuzz::Check(!names.empty() && names.size() <= std::max<size_t>(1, std::min<size_t>(count, distinct)),
                    "names drawn: at least one, never more than asked or than the list holds");
    }
    return 0;
}
