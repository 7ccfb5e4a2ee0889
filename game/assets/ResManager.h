// The asset loader: requests for texts, bytes, pictures, sprites, sprite sheets and sound clips by
// folder kind, answered through callbacks and kept in a registry so that a second request for the
// same file is answered from memory; also the direct texture loaders and the disposal operations.
//
// A request's key is its folder's path name followed directly by its url ("StreamingAssets" +
// "GameConfig.json"). A key is in one of four states: not requested, loading, loaded, failed. A
// failed key answers every later request at once, without touching a file or writing a line, until
// it is forgotten (RemoveFailedAsset, ClearFailedAssets, a full clean-up, or a later success).
//
// Every file may be stored plain under its own name, or with its bytes in reverse order under its
// name + ".txt"; only picture bytes are turned back before decoding. A copy in the writable data
// folder overrides the shipped one, whatever folder the request names.
//
// Asynchronous loads read a local file at once and decode it on the next frame; files that cannot
// be read directly go through the engine's requests. At most maxLoadingCount loads run at once.
// LoadAssetNow reads and decodes inside the call, for scene builders that need their sheets at once.
// A picture nothing reads back (not marked readable, as every sheet's) is only checked there: its
// pixels are decoded when it is first uploaded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/assets/Asset.h"
#include "game/assets/PathUtil.h"
#include "game/assets/SpriteSheet.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/io/Requests.h"

class ResManager : public engine::Component {
public:
    using AssetCallback = std::function<void(AssetPtr)>;
    using GroupCallback = std::function<void(const std::vector<AssetPtr>&)>;
    using GroupProgress = std::function<void(const std::vector<AssetPtr>&, float)>;
    using TextureCallback = std::function<void(engine::TexturePtr)>;
    using SpriteCallback = std::function<void(engine::SpritePtr)>;
    using FailCallback = std::function<void(const std::string&)>;
    using AssetMap = std::map<std::string, AssetPtr>;

    // The single manager, made on first use on an object "[ResManager]" kept across scene changes;
    // null without a world or once the world quits.
    static ResManager* Instance();
    static bool IsInited();

    // --- settings ---------------------------------------------------------------------------
    // Sub-folder put before the url of assets that use it.
    std::string searchPath;
    // Dispose non-cached assets when a scene replaces the current one.
    bool disposeAssetsOnSceneLoad = true;
    // Try the reversed ".txt" variant of a file before the plain one.
    bool priorityLoadEncrypted = false;
    // Most loads active at once; forced into 1..20 when the manager is set up.
    int32_t maxLoadingCount = 5;
    // Write the information and warning lines.
    bool debug = true;

    // --- loading ----------------------------------------------------------------------------
    // Exactly one callback is called once, inside this call when the answer is known already,
    // otherwise from a routine over later frames (neither, if a full clean-up abandons the load).
    // The success callback receives the registered record, which may be another requester's.
    void LoadAsset(AssetPtr asset, AssetCallback onLoaded = nullptr, AssetCallback onLoadFailed = nullptr);
    // Loads every member; onLoaded once all have loaded or failed. The k-th completion writes its
    // record into slot k on success (slots of failures keep what the caller put there);
    // onProgress gets the array and the share completed. An empty group completes at once.
    void LoadGroup(std::vector<AssetPtr> group, GroupCallback onLoaded = nullptr, GroupProgress onProgress = nullptr);
    // Loads through the same registry, variants, override and failure cache, but reads and decodes
    // now; the registered record, or null on failure (a known failure logs nothing again).
    AssetPtr LoadAssetNow(AssetPtr asset);

    // The registered loaded record of the key, loading nothing.
    AssetPtr GetAsset(const std::string& url, AssetPath path) const;
    static std::string GetPathName(AssetPath path) { return AssetPathName(path); }
    static std::string AssetKey(const std::string& url, AssetPath path) { return GetPathName(path) + url; }
    // The folder base the asset's file is read from; its full address is this base + url.
    std::string GetPath(const Asset& asset);
    std::string GetPath(const AssetPtr& asset) { return GetPath(*asset); }
    // The whole content of a local file ("file://" addresses included); nothing on any failure.
    std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& url) const;
    // Reverses the bytes in place and returns the same array.
    static std::vector<uint8_t>& ReverseBytes(std::vector<uint8_t>& bytes);

    // The folder bases (see PathUtil), of the single manager.
    static std::string streamingAssetPath();
    static std::string persistentDataPath();
    static std::string temporaryCachePath();
    // This manager's bases, worked out on first use from its world's folders.
    const PathUtil& pathUtil();

    // --- sprite sheets and direct loaders ---------------------------------------------------
    // Loads the sheet image paired with asset.url, cuts the sprites `config` describes and records
    // the outcome in the registry, calling the matching callback.
    engine::Routine LoadingSpritesByXML(std::string config, AssetPtr asset, AssetCallback onLoaded,
                                        AssetCallback onLoadFailed);
    // Cuts the sprites of `config` out of asset.texture into a new asset.sprites; false (sprites
    // absent, the reason in `why`) for a description that cannot be read or an asset without texture.
    bool ReadSpritesByXML(const std::string& config, Asset& asset, std::string* why = nullptr);
    // A fresh texture from the streaming-assets folder (or its writable-folder override), outside
    // the registry: the caller owns it. onLoadFailed gets the address that was tried.
    void LoadTexture2DFromStreamingAsset(const std::string& url, TextureCallback onLoaded, bool isAsyncInIOS = false,
                                         bool readOnly = true, FailCallback onLoadFailed = nullptr,
                                         bool useSearchPath = true);
    // The same, as one sprite over the whole (always readable) texture.
    void LoadSpriteFromStreamingAsset(const std::string& url, SpriteCallback onLoaded,
                                      engine::Vec2 pivot = {0.5f, 0.5f}, bool isAsyncInIOS = false,
                                      FailCallback onLoadFailed = nullptr, bool useSearchPath = true,
                                      int meshType = 0);

    // --- disposal and registry upkeep -------------------------------------------------------
    // Drops the asset's content (the record stays valid, its members absent; whoever else holds a
    // texture or sprite keeps it) and forgets its key.
    void DisposeAsset(Asset& asset);
    void DisposeAsset(const AssetPtr& asset);
    void DisposeAsset(const std::string& url, AssetPath path);
    // Disposes the first registered asset holding this very texture (or the sprite's texture).
    void DisposeAsset(const engine::TexturePtr& texture);
    void DisposeAsset(const engine::SpritePtr& sprite);
    // Forgets the key, loaded or failed, releasing nothing.
    void RemoveAssetDontDispose(const std::string& url, AssetPath path);
    void RemoveFailedAsset(const std::string& url, AssetPath path);
    void ClearFailedAssets();
    // Abandons every load (no callbacks), disposes every loaded asset not marked cached (all of
    // them with containCache) and forgets every failure.
    void DisposeAll(bool containCache);

    // --- registry, read-only ----------------------------------------------------------------
    const AssetMap& LoadedAssets() const { return m_LoadedKV; }
    const AssetMap& FailedAssets() const { return m_LoadFailedKV; }
    const AssetMap& LoadingAssets() const { return m_LoadingAssets; }
    int32_t CurrentCount() const { return m_CurrentCount; }

    void awake() override;
    void onDestroy() override;

private:
    struct FileData {
        std::vector<uint8_t> bytes;
        bool reversed = false;
        std::string address;  // the variant that gave them
    };
    struct Variant {
        std::string address;
        bool reversed = false;
    };

    engine::Routine LoadingAsset(AssetPtr asset, AssetCallback onLoaded, AssetCallback onLoadFailed);
    engine::Routine WaitLoad(AssetPtr asset, AssetCallback onLoaded, AssetCallback onLoadFailed);
    engine::Routine WWWSyncLoadTexture2D(std::string url, TextureCallback onLoaded, bool readOnly,
                                         FailCallback onLoadFailed);
    // Makes the texture of a finished direct-load request and hands it to onLoaded (when there is
    // one); false with the reason when its bytes are no picture.
    bool GetTexture(engine::Request& request, bool isEncrypted, const TextureCallback& onLoaded, bool readOnly,
                    std::string& why);
    void HandleLoadedAsset(const AssetPtr& asset, const AssetCallback& onLoaded);
    // `reason` is added to the error line for faults beyond a missing file.
    void HandleAssetFail(const AssetPtr& asset, const AssetCallback& onLoadFailed, const std::string& reason = {});

    // Why the request cannot be served at all (an unsafe address, a sheet that is no .xml), or empty.
    std::string Refusal(const Asset& asset) const;
    // The order the variants of a file are tried in by the loading routine.
    std::vector<Variant> LoadOrder(const std::string& full, AssetType type) const;
    // The order for pictures read on their own (sheet images, direct loads).
    std::vector<Variant> ImageOrder(const std::string& full) const;
    std::optional<FileData> ReadFirst(const std::vector<Variant>& order) const;
    // A folder address as a plain path ("file:///home/x/a.png" is "/home/x/a.png").
    static std::string PlainPath(const std::string& address);
    // Whether a copy of the file (plain or reversed) is in the writable data folder.
    bool Overridden(const std::string& relative);
    engine::Requests& requests();
    // Turns read data into the asset's content (every kind but Sprites); false with the reason.
    bool DecodeContent(Asset& asset, std::vector<uint8_t> bytes, bool reversed, std::string& why) const;
    // The texture of a picture's bytes (turned back first when reversed), or null with the
    // decoder's reason in `error`. One nothing may read is only checked now and decoded when first
    // drawn: a run that draws nothing never inflates it.
    static engine::TexturePtr DecodeTexture(std::vector<uint8_t> bytes, bool reversed, bool readonly,
                                            std::string& error);
    // "not a picture", with DecodeTexture's reason when it gave one.
    static std::string NotAPicture(const std::string& error);
    // Decodes the sheet image and cuts the frames into the asset; false with the reason.
    bool FinishSheet(Asset& asset, const std::vector<SheetFrame>& frames, std::vector<uint8_t> bytes, bool reversed,
                     std::string& why) const;
    AssetPtr LoadFromStoreNow(const AssetPtr& asset);
    void OnSceneLoaded(engine::LoadSceneMode mode);
    int32_t GateLimit() const;
    void Info(const std::string& line) const;
    void Warn(const std::string& line) const;

    AssetMap m_LoadedKV;
    AssetMap m_LoadFailedKV;
    AssetMap m_LoadingAssets;
    int32_t m_CurrentCount = 0;
    // Rises with every full clean-up, so a routine whose own callback ran one does not touch the
    // reset gate counter afterwards.
    uint64_t cleanups_ = 0;
    std::optional<PathUtil> paths_;

    static inline ResManager* instance_ = nullptr;
};
