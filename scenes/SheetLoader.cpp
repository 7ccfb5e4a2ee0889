/*
 * Both loaders reach the current world's resource store through one helper, which first points it
 * at the program's data folder. They part on failure: a sheet becomes an empty atlas, a picture
 * becomes null.
 */
#include "scenes/SheetLoader.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "foundation/GameWorld.h"

namespace {
engine::Resources* store() {
    engine::World* w = GameWorld::current();
    if (!w) return nullptr;
    auto& res = w->service<engine::Resources>();
    // The program may have found the shipped data elsewhere than the store's own default.
    const std::string& dir = GameWorld::dataDir();
    // An empty folder name leaves the store's own root in place.
    if (!dir.empty() && res.root() != dir) res.setRoot(dir);
    return &res;
}
}  // namespace

std::shared_ptr<engine::SpriteAtlas> LoadSheet(const std::string& path) {
    engine::Resources* res = store();
    std::shared_ptr<engine::SpriteAtlas> atlas = res ? res->loadAtlas(path) : nullptr;
    // Having no world and failing to load end alike, so callers need no null check.
    return atlas ? atlas : std::make_shared<engine::SpriteAtlas>(path);
}

engine::SpritePtr LoadPicture(const std::string& path, float pixelsPerUnit) {
    engine::Resources* res = store();
    engine::TexturePtr texture = res ? res->loadTexture(path) : nullptr;
    if (!texture) return nullptr;
    return engine::Sprite::whole(texture, {0.5f, 0.5f}, pixelsPerUnit, path);
}
