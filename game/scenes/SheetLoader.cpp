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
    std::string problem;  // the failure as the player is told it (FailedFile)
};
std::map<std::string, SheetEntry, std::less<>>& sheets() {
    static std::map<std::string, SheetEntry, std::less<>> s;
    return s;
}

// Every hero skin's sheet: any of them may be the player's or a computer hero's.
const char* const kMatchAssets[] = {"Game/map.png",      "Game/game.xml",     "Game/game.png",  "Game/soldiers.xml",
                                    "Game/soldiers.png", "Game/hero1.xml",    "Game/hero1.png", "Game/hero2.xml",
                                    "Game/hero2.png",    "Game/hero3.xml",    "Game/hero3.png", "Game/hero4.xml",
                                    "Game/hero4.png",    "Game/hero5.xml",    "Game/hero5.png", "Game/hero6.xml",
                                    "Game/hero6.png",    "UI/match.xml",      "UI/match.png",   "UI/screens.xml",
                                    "UI/screens.png"};

// A failed load as the player is told it: the file that was read, by its address in the data
// (Game/map.png), and when it was the player's own copy, which is read instead of the shipped one,
// by its full path too, since that is where the fault is; then the loader's reason.
std::string FailedFile(const Asset& asset) {
    std::string file = asset.url;
    bool players = false;
    if (engine::World* w = GameWorld::current(); w && !asset.readFrom.empty()) {
        auto& paths = w->service<engine::Paths>();
        for (const std::string& dir : {paths.writableDataDir(), paths.shippedDataDir()})
            if (asset.readFrom.starts_with(dir + "/")) {
                file = asset.readFrom.substr(dir.size() + 1);
                players = dir == paths.writableDataDir();
                break;
            }
    }
    std::string why = asset.failure;
    if (players) why = "the copy in the player's data folder, " + asset.readFrom + ", is read instead of the shipped one" +
                       (why.empty() ? "" : ": " + why);
    return why.empty() ? file : file + " (" + why + ")";
}

// A picture goes to the GPU as soon as it is decoded, while drawing (its CPU copy then goes):
// uploaded at the first frame instead, every picture of the scene would be in memory twice at once.
void UploadNow(const engine::TexturePtr& texture) {
    if (engine::World* w = GameWorld::current()) w->service<engine::Renderer>().upload(texture);
}

}  // namespace

std::shared_ptr<engine::SpriteAtlas> LoadSheet(const std::string& path, SheetUpload upload) {
    // A sheet whose loader record is gone (its world has ended) lets its pictures go before the next
    // world decodes its own, so worlds made one after another never hold two copies.
    for (auto& [key, entry] : sheets())
        if (!entry.failed && entry.atlas && entry.asset.expired()) entry.atlas.reset();
    std::string url = path + ".xml";
    if (auto it = sheets().find(url); it != sheets().end() && it->second.failed) return it->second.atlas;
    ResManager* res = ResManager::Instance();
    // Every template copy asks again: a sheet already registered is answered without a new record.
    AssetPtr asset = res ? res->GetAsset(url, AssetPath::StreamingAssets) : nullptr;
    if (res && !asset) {
        // The record asked with keeps what the failure was when there is no result.
        auto request = std::make_shared<Asset>(url, AssetType::Sprites, AssetPath::StreamingAssets, true);
        asset = res->LoadAssetNow(request);
        if (!asset) asset = request;
    }
    SheetEntry& entry = sheets()[url];
    if (!asset || !asset->sprites) {
        entry = SheetEntry{};
        entry.atlas = std::make_shared<engine::SpriteAtlas>(url);
        entry.failed = true;
        entry.problem = asset ? FailedFile(*asset) : url;
        return entry.atlas;
    }
    if (entry.asset.lock() != asset || !entry.atlas) {
        entry = SheetEntry{};
        entry.asset = asset;
        entry.atlas = std::make_shared<engine::SpriteAtlas>(url);
        for (const auto& [name, sprite] : *asset->sprites) entry.atlas->add(sprite);
        if (upload == SheetUpload::Now) UploadNow(asset->texture);
    }
    return entry.atlas;
}

void BeginSceneSheets() {
    for (auto& [url, entry] : sheets()) entry.failed = false;
    SceneAssetProblems().clear();
}

std::shared_ptr<engine::SpriteAtlas> RequiredSheet(const std::string& path, SheetUpload upload) {
    auto sheet = LoadSheet(path, upload);
    if (sheet->size() == 0) {
        auto it = sheets().find(path + ".xml");
        SceneAssetProblems().push_back(it != sheets().end() && !it->second.problem.empty() ? it->second.problem
                                                                                          : path + ".xml");
    }
    return sheet;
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

namespace {

engine::SpritePtr ReadPicture(const std::string& path, float pixelsPerUnit, PictureMipmaps mipmaps, std::string* problem) {
    ResManager* res = ResManager::Instance();
    if (!res) return nullptr;
    auto asset = std::make_shared<Asset>(path + ".png", AssetType::Texture2D, AssetPath::StreamingAssets, true);
    AssetPtr loaded = res->LoadAssetNow(asset);
    if (!loaded || !loaded->texture) {
        if (problem) *problem = FailedFile(*asset);
        return nullptr;
    }
    loaded->texture->setMipmaps(mipmaps == PictureMipmaps::On);
    UploadNow(loaded->texture);
    return engine::Sprite::whole(loaded->texture, {0.5f, 0.5f}, pixelsPerUnit, path);
}

}  // namespace

engine::SpritePtr LoadPicture(const std::string& path, float pixelsPerUnit, PictureMipmaps mipmaps) {
    return ReadPicture(path, pixelsPerUnit, mipmaps, nullptr);
}

engine::SpritePtr RequiredPicture(const std::string& path, float pixelsPerUnit, PictureMipmaps mipmaps) {
    std::string problem;
    engine::SpritePtr sprite = ReadPicture(path, pixelsPerUnit, mipmaps, &problem);
    if (!sprite) SceneAssetProblems().push_back(problem.empty() ? path + ".png" : problem);
    return sprite;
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
