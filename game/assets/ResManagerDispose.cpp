// The asset loader's disposal operations and the upkeep of its registry.
#include "game/assets/ResManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/resources/Resources.h"

void ResManager::DisposeAsset(Asset& asset) {
    // The engine's textures, sprites and clips are shared: releasing means the record lets go of
    // them, and whoever else still draws or plays one keeps it alive.
    auto dropContent = [&asset] {
        asset._sprite = nullptr;
        asset.sprites.reset();
        asset.texture = nullptr;
        asset.audioClip = nullptr;
        asset.text.reset();
        asset.bytes.reset();
    };
    switch (asset.path) {
        case AssetPath::StreamingAssets:
        case AssetPath::PersistentData: dropContent(); break;
        case AssetPath::Resources:
            // The store keeps its own copy until told to let go of it.
            if (engine::Resources* store = world().findService<engine::Resources>())
                if (engine::isSafeRelativePath(asset.url)) store->unload(asset.url);
            dropContent();
            break;
        case AssetPath::TemporaryCache: break;
    }
    m_LoadedKV.erase(asset.key());
    engine::logDebug("ResManager>>>>> Dispose Asset:" + asset.url);
}

void ResManager::DisposeAsset(const AssetPtr& asset) {
    if (asset) DisposeAsset(*asset);
}

void ResManager::DisposeAsset(const std::string& url, AssetPath path) {
    auto it = m_LoadedKV.find(AssetKey(url, path));
    if (it == m_LoadedKV.end()) return;
    AssetPtr registered = it->second;  // held here: disposing erases the map's copy
    DisposeAsset(*registered);
}

void ResManager::DisposeAsset(const engine::TexturePtr& texture) {
    if (!texture) return;
    for (auto& [key, asset] : m_LoadedKV)
        if (asset->texture == texture) {
            AssetPtr owner = asset;
            DisposeAsset(*owner);
            return;
        }
}

void ResManager::DisposeAsset(const engine::SpritePtr& sprite) {
    if (sprite && sprite->texture()) DisposeAsset(sprite->texture());
}

void ResManager::RemoveAssetDontDispose(const std::string& url, AssetPath path) {
    const std::string key = AssetKey(url, path);
    m_LoadedKV.erase(key);
    m_LoadFailedKV.erase(key);
}

void ResManager::RemoveFailedAsset(const std::string& url, AssetPath path) {
    m_LoadFailedKV.erase(AssetKey(url, path));
}

void ResManager::ClearFailedAssets() { m_LoadFailedKV.clear(); }

void ResManager::DisposeAll(bool containCache) {
    stopAllRoutines();
    ++cleanups_;
    m_CurrentCount = 0;
    std::vector<AssetPtr> going;
    for (auto& [key, asset] : m_LoadedKV)
        if (containCache || !asset->cached) going.push_back(asset);
    for (const AssetPtr& asset : going) DisposeAsset(*asset);
    m_LoadingAssets.clear();
    m_LoadFailedKV.clear();
}
