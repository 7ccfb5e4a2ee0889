// The asset record: path names, the on-demand single sprite and disposal through the loader.
#include "game/assets/Asset.h"

#include "game/assets/ResManager.h"

// Turns a folder kind into its name, makes sprites that span a record's whole texture, and passes
// disposal on to the loader. sprite() builds on CreateSprite and remembers the result, so repeated
// reads share one sprite.
const char* AssetPathName(AssetPath path) {
    switch (path) {
        case AssetPath::StreamingAssets: return "StreamingAssets";
        case AssetPath::Resources: return "Resources";
        case AssetPath::PersistentData: return "PersistentData";
        case AssetPath::TemporaryCache: return "TemporaryCache";
    }
    return "StreamingAssets";
}

Asset::Asset() = default;

Asset::Asset(std::string url_, AssetType type_, AssetPath path_, bool cached_)
    : url(std::move(url_)), type(type_), path(path_), cached(cached_) {}

engine::SpritePtr Asset::sprite() {
    // A sprite already held wins, so replacing the texture later does not change it. Without a
    // texture nothing is stored, and the next call tries again.
    if (!_sprite && texture) _sprite = CreateSprite({0.5f, 0.5f});
    return _sprite;
}

engine::SpritePtr Asset::CreateSprite(engine::Vec2 pivot) const {
    if (!texture) return nullptr;
    return engine::Sprite::create(texture, engine::Rect{0, 0, static_cast<float>(texture->width()),
                                                        static_cast<float>(texture->height())},
                                  pivot, 100.f, texture->name());
}

void Asset::Dispose() {
    if (ResManager* manager = ResManager::Instance()) manager->DisposeAsset(*this);
}
