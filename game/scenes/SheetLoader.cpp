// The scenes' sprite sheets and pictures, loaded through the asset loader, one atlas per loaded sheet.
#include "game/scenes/SheetLoader.h"

#include <map>
#include <set>

#include "game/assets/ResManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/render/Renderer.h"
#include "game/foundation/GameWorld.h"

namespace {

// The atlas made from a loaded sheet, kept while the loader's record is the same one, so every
// template copy shares it and a missing frame is reported once per load.
struct SheetEntry {
    std::weak_ptr<Asset> asset;
    std::shared_ptr<engine::SpriteAtlas> atlas;
    std::set<std::string> reported;
    // Failed since the current scene began building: not asked for again (the loader forgets its
    // failures when the new scene has loaded, just before the scene's first copies are made).
    bool failed = false;
};
std::map<std::string, SheetEntry, std::less<>>& sheets() {
    static std::map<std::string, SheetEntry, std::less<>> s;
    return s;
}

const char* const kMatchAssets[] = {"Game/map.png",      "Game/game.xml",    "Game/game.png", "Game/soldiers.xml",
                                    "Game/soldiers.png", "Game/heroes.xml", "Game/heroes.png"};

// A picture goes to the GPU as soon as it is decoded, while drawing (its CPU copy then goes):
// uploaded at the first frame instead, every picture of the scene would be in memory twice at once.
void UploadNow(const engine::TexturePtr& texture) {
    if (engine::World* w = GameWorld::current()) w->service<engine::Renderer>().upload(texture);
}

}  // namespace

std::shared_ptr<engine::SpriteAtlas> LoadSheet(const std::string& path) {
    // A sheet whose loader record is gone (its world has ended) lets its pictures go before the next
    // world decodes its own, so worlds made one after another never hold two copies.
    for (auto& [key, entry] : sheets())
        if (!entry.failed && entry.atlas && entry.asset.expired()) entry.atlas.reset();
    std::string url = path + ".xml";
    if (auto it = sheets().find(url); it != sheets().end() && it->second.failed) return it->second.atlas;
    ResManager* res = ResManager::Instance();
    // Every template copy asks again: a sheet already registered is answered without a new record.
    AssetPtr asset = res ? res->GetAsset(url, AssetPath::StreamingAssets) : nullptr;
    if (res && !asset)
        asset = res->LoadAssetNow(std::make_shared<Asset>(url, AssetType::Sprites, AssetPath::StreamingAssets, true));
    SheetEntry& entry = sheets()[url];
    if (!asset || !asset->sprites) {
        entry = SheetEntry{};
        entry.atlas = std::make_shared<engine::SpriteAtlas>(url);
        entry.failed = true;
        return entry.atlas;
    }
    if (entry.asset.lock() != asset || !entry.atlas) {
        entry = SheetEntry{};
        entry.asset = asset;
        entry.atlas = std::make_shared<engine::SpriteAtlas>(url);
        for (const auto& [name, sprite] : *asset->sprites) entry.atlas->add(sprite);
        UploadNow(asset->texture);
    }
    return entry.atlas;
}

void BeginSceneSheets() {
    for (auto& [url, entry] : sheets()) entry.failed = false;
}

engine::SpritePtr SheetSprite(const std::shared_ptr<engine::SpriteAtlas>& sheet, const std::string& name) {
    if (!sheet) return nullptr;
    if (engine::SpritePtr s = sheet->getSprite(name)) return s;
    auto it = sheets().find(sheet->name());
    // An empty atlas stands for a sheet that failed to load; the loader has said so already.
    if (it != sheets().end() && it->second.atlas == sheet && sheet->size() > 0 && it->second.reported.insert(name).second)
        engine::logError("scene: " + sheet->name() + " has no frame \"" + name + "\"; it is drawn as nothing");
    return nullptr;
}

engine::SpritePtr LoadPicture(const std::string& path, float pixelsPerUnit) {
    ResManager* res = ResManager::Instance();
    if (!res) return nullptr;
    auto asset = std::make_shared<Asset>(path + ".png", AssetType::Texture2D, AssetPath::StreamingAssets, true);
    AssetPtr loaded = res->LoadAssetNow(asset);
    if (!loaded || !loaded->texture) return nullptr;
    UploadNow(loaded->texture);
    return engine::Sprite::whole(loaded->texture, {0.5f, 0.5f}, pixelsPerUnit, path);
}

std::vector<std::string> MissingMatchAssets() {
    std::vector<std::string> missing;
    engine::World* w = GameWorld::current();
    if (!w) return missing;
    auto& paths = w->service<engine::Paths>();
    // Either folder, either stored variant (plain, or reversed under the name + ".txt").
    auto present = [](const std::string& file) { return engine::fileExists(file) || engine::fileExists(file + ".txt"); };
    for (const char* url : kMatchAssets)
        if (!present(paths.writableDataDir() + "/" + url) && !present(paths.shippedDataDir() + "/" + url))
            missing.push_back(url);
    return missing;
}

std::vector<std::string>& SceneAssetProblems() {
    static std::vector<std::string> problems;
    return problems;
}
