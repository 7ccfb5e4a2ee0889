// The asset loader's request-and-result record (`Asset`) and the enumerations naming what is
// wanted (`AssetType`) and where the file lives (`AssetPath`).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

enum class AssetType : int32_t { Sprite = 0, Texture2D = 1, Sprites = 2, AudioClip = 3, Text = 4, Bytes = 5 };

enum class AssetPath : int32_t { StreamingAssets = 0, Resources = 1, PersistentData = 2, TemporaryCache = 3 };

// "StreamingAssets", "Resources", "PersistentData", "TemporaryCache": the names used in registry
// keys and log lines.
const char* AssetPathName(AssetPath path);

// One request and, once loaded, its result. After a successful load the loader's registry holds the
// record and hands the same one to every later requester of its key, so it is shared.
class Asset : public std::enable_shared_from_this<Asset> {
public:
    Asset();
    Asset(std::string url, AssetType type, AssetPath path, bool cached = false);

    std::string url;
    AssetType type = AssetType::Sprite;
    AssetPath path = AssetPath::StreamingAssets;

    // For `Sprites`: the sheet's sprites by name; absent otherwise.
    std::optional<std::map<std::string, engine::SpritePtr>> sprites;
    engine::TexturePtr texture;
    engine::AudioClipPtr audioClip;
    std::optional<std::string> text;
    std::optional<std::vector<uint8_t>> bytes;

    // Mesh kind for sprite creation: 0 full rectangle, 1 tight outline. Kept for callers; the
    // engine draws every sprite as its rectangle.
    int meshType = 0;
    // The decoded texture keeps no CPU-readable pixels.
    bool textureReadonly = true;
    // Wrap mode of a `Texture2D` result: 0 repeat, 1 clamp, 2 mirror, 3 mirror once.
    int warpMode = 1;
    // Put the loader's searchPath between the folder and the url.
    bool useSearchPath = true;
    // Survives the clean-up when a scene replaces the current one.
    bool cached = false;
    // After a load from a folder: the file last read for it, as a plain path (for a sheet, its
    // picture once the description was read), so a failure names the very file that was read (a
    // copy in the player's data folder, say, rather than the shipped one). Empty when nothing was.
    std::string readFrom;
    // After a failed load: why, beyond a missing file; empty otherwise.
    std::string failure;

    // The single sprite, made over the whole texture on first read when there is a texture.
    engine::SpritePtr sprite();
    void setSprite(engine::SpritePtr sprite) { _sprite = std::move(sprite); }
    // A new sprite over the whole texture with this pivot (not stored); null without a texture.
    engine::SpritePtr CreateSprite(engine::Vec2 pivot) const;

    std::string pathName() const { return AssetPathName(path); }
    // The registry key: path name immediately followed by the url.
    std::string key() const { return pathName() + url; }

    // Hands the record to the loader's disposal: its content is dropped and its key forgotten.
    void Dispose();

private:
    friend class ResManager;
    engine::SpritePtr _sprite;
};

using AssetPtr = std::shared_ptr<Asset>;
