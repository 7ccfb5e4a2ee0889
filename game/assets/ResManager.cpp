// The asset loader's set-up, requests, loading routines, groups and the synchronous load.
#include "game/assets/ResManager.h"

#include <algorithm>

#include "engine/audio/ClipRequest.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/io/PngCheck.h"
#include "engine/resources/Resources.h"
#include "game/foundation/GameWorld.h"

namespace {

// Loads pictures, sheets, sounds, text and raw bytes, over several frames or at once, and shares
// loaded records by key. LoadAsset answers from the failed and loaded maps where it can; otherwise
// it checks the address and starts a routine that either waits for a running load or does the work
// itself. Folder loads go from GetPath through LoadOrder and ReadFirst to DecodeContent, with
// requests as the fallback. HandleLoadedAsset and HandleAssetFail record an outcome before calling
// back, so the maps must be consulted before new work starts.
constexpr const char* kPrefix = "ResManager>>>>> ";

// "ui/icons/coin.png" gives "coin.png"; a url without a slash comes back whole, and one ending in
// a slash gives an empty name.
std::string lastSegment(const std::string& url) {
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// Values outside the four known modes fall to the clamp side, so 7 behaves like 1.
engine::WrapMode wrapOf(int warpMode) {
    // The engine wraps by repeating or clamping; a mirror tiles like a repeat, a single mirror
    // stops at the edge like a clamp.
    return (warpMode == 0 || warpMode == 2) ? engine::WrapMode::Repeat : engine::WrapMode::Clamp;
}

}  // namespace

engine::TexturePtr ResManager::DecodeTexture(std::vector<uint8_t> bytes, bool reversed, bool readonly,
                                             std::string& error) {
    // The reversal has to come before either way of reading the picture, because both expect the
    // bytes in their proper order.
    if (reversed) ReverseBytes(bytes);
    // A read-only texture takes the bytes over undecoded, while a readable one is decoded here.
    // The vector is moved from in the first case, so nothing below may use it.
    engine::Image image = readonly ? engine::undecodedPng(std::move(bytes), &error) : engine::Image::decode(bytes, &error);
    if (image.empty()) return nullptr;
    auto texture = engine::Texture::create(std::move(image), !readonly);
    // Clamp is only the starting mode; DecodeContent sets the one from warpMode afterwards for a
    // Texture2D.
    texture->setWrapMode(engine::WrapMode::Clamp);
    return texture;
}

std::string ResManager::NotAPicture(const std::string& error) {
    return "not a picture" + (error.empty() ? std::string() : ": " + error);
}

// --- the single manager ---------------------------------------------------------------------

ResManager* ResManager::Instance() {
    // Callers must be ready for null: it is returned while the world is quitting, even though the
    // manager still exists, and also when there is no current world to create one in.
    if (instance_) return instance_->world().quitting() ? nullptr : instance_;
    engine::World* world = GameWorld::current();
    if (!world || world->quitting()) return nullptr;
    engine::Object* o = world->createObject("[ResManager]");
    // Registered at once: inside a scene build awake comes only when the build ends, and every use
    // until then must reach this same manager rather than make another.
    ResManager* made = o->addComponent<ResManager>();
    // If awake already ran inside addComponent it has set instance_, and that value is kept.
    if (!instance_) instance_ = made;
    return instance_;
}

// Unlike Instance, this never creates a manager, so it can be asked without side effects. It stays
// true while the world quits, when Instance already returns null.
bool ResManager::IsInited() { return instance_ != nullptr; }

void ResManager::awake() {
    if (instance_ && instance_ != this) {
        world().destroy(&object());  // a second copy removes itself
        return;
    }
    object().setName("[ResManager]");
    instance_ = this;
    world().dontDestroyOnLoad(&object());
    world().sceneLoaded().subscribe([this](engine::Scene&, engine::LoadSceneMode mode) { OnSceneLoaded(mode); },
                                    this);
    // Brings a configured limit into 1 to 20: 0 becomes 1 and 50 becomes 20.
    maxLoadingCount = std::clamp(maxLoadingCount, 1, 20);
    Info(std::string(kPrefix) + "persistentDataPath :" + world().service<engine::Paths>().writableDataDir());
}

void ResManager::onDestroy() {
    // Only the registered manager clears the pointer. A surplus copy destroyed by awake also comes
    // through here and must not unregister the one in use.
    if (instance_ == this) instance_ = nullptr;
}

void ResManager::Info(const std::string& line) const {
    if (debug) engine::logDebug(line);
}

void ResManager::Warn(const std::string& line) const {
    if (debug) engine::logWarning(line);
}

int32_t ResManager::GateLimit() const {
    // Clamped here as well: a limit changed to 0 after set-up would hold every load at the gate.
    return std::clamp(maxLoadingCount, 1, 20);
}

engine::Requests& ResManager::requests() { return world().service<engine::Requests>(); }

// --- folders --------------------------------------------------------------------------------

const PathUtil& ResManager::pathUtil() {
    // Worked out on first use and then kept, so a folder that changes later is not noticed by this
    // manager.
    if (!paths_) paths_ = PathUtil::From(world().service<engine::Paths>());
    return *paths_;
}

std::string ResManager::streamingAssetPath() {
    // Asking for a folder can create the manager through Instance. When there is none to be had,
    // the result is an empty string rather than an error.
    ResManager* m = Instance();
    return m ? m->pathUtil().streamingAssetPath : std::string();
}

std::string ResManager::persistentDataPath() {
    ResManager* m = Instance();
    return m ? m->pathUtil().persistentDataPath : std::string();
}

std::string ResManager::temporaryCachePath() {
    ResManager* m = Instance();
    return m ? m->pathUtil().temporaryCachePath : std::string();
}

bool ResManager::Overridden(const std::string& relative) {
    // Either form counts as an override. With data folder "/d" and relative "ui/a.png", the files
    // looked for are "/d/ui/a.png" and "/d/ui/a.png.txt".
    const std::string plain = pathUtil().persistentDataDir + "/" + relative;
    return engine::fileExists(plain) || engine::fileExists(plain + ".txt");
}

std::string ResManager::GetPath(const Asset& asset) {
    const std::string prefix = asset.useSearchPath ? searchPath : std::string();
    // A copy in the writable data folder beats the folder the asset names, so this test must stay
    // ahead of the switch. The result is only the base; callers append asset.url themselves.
    if (Overridden(prefix + asset.url)) return pathUtil().persistentDataPath + prefix;
    switch (asset.path) {
        case AssetPath::StreamingAssets: return pathUtil().streamingAssetPath + prefix;
        case AssetPath::PersistentData: return pathUtil().persistentDataPath + prefix;
        // The cache base takes no search path, which matches how Refusal builds the address it
        // checks.
        case AssetPath::TemporaryCache: return pathUtil().temporaryCachePath;
        case AssetPath::Resources: return searchPath;
    }
    return pathUtil().streamingAssetPath + prefix;
}

std::optional<std::vector<uint8_t>> ResManager::ReadFileBytes(const std::string& url) const {
    auto eraseAll = [](std::string s, const std::string& what) {
        for (size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
        return s;
    };
    std::string path = eraseAll(eraseAll(url, "file://"), "file:///");
    try {
        if (!engine::fileExists(path)) return std::nullopt;
        return engine::readFileBytes(path);
    } catch (...) {
        // A file that exists but fails to read is reported like a missing one, which lets
        // ReadFirst go on to its next candidate.
        return std::nullopt;
    }
}

std::string ResManager::PlainPath(const std::string& address) {
    constexpr std::string_view scheme = "file://";
    return address.starts_with(scheme) ? address.substr(scheme.size()) : address;
}

std::vector<uint8_t>& ResManager::ReverseBytes(std::vector<uint8_t>& bytes) {
    // Works in place and returns the same vector; doing it twice restores the original order.
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

std::vector<ResManager::Variant> ResManager::LoadOrder(const std::string& full, AssetType type) const {
    // A sheet description is always asked for under its plain name first; a reversed copy is only
    // looked for second, and only when plain names come first.
    if (type == AssetType::Sprites)
        return priorityLoadEncrypted ? std::vector<Variant>{{full, false}, {full, false}}
                                     : std::vector<Variant>{{full, false}, {full + ".txt", true}};
    return ImageOrder(full);
}

std::vector<ResManager::Variant> ResManager::ImageOrder(const std::string& full) const {
    // For "ui/a.png" with priorityLoadEncrypted set, "ui/a.png.txt" is tried first and marked as
    // reversed, then the plain file. The flag travels with each name, so whichever file is found
    // is decoded the right way round.
    return priorityLoadEncrypted ? std::vector<Variant>{{full + ".txt", true}, {full, false}}
                                 : std::vector<Variant>{{full, false}, {full + ".txt", true}};
}

std::optional<ResManager::FileData> ResManager::ReadFirst(const std::vector<Variant>& order) const {
    // The first readable file ends the search, whatever it contains. If its content then fails to
    // decode, the load fails and the remaining names are not tried.
    for (const Variant& v : order)
        if (auto bytes = ReadFileBytes(v.address)) return FileData{std::move(*bytes), v.reversed, v.address};
    return std::nullopt;
}

// --- requests -------------------------------------------------------------------------------

AssetPtr ResManager::GetAsset(const std::string& url, AssetPath path) const {
    // Finds finished loads only; a key that is still loading or has failed gives null, and nothing
    // is started.
    auto it = m_LoadedKV.find(AssetKey(url, path));
    return it == m_LoadedKV.end() ? nullptr : it->second;
}

std::string ResManager::Refusal(const Asset& asset) const {
    // The address as it is joined to its folder: the resource store and the cache take no prefix.
    const bool prefixed =
        asset.useSearchPath && asset.path != AssetPath::Resources && asset.path != AssetPath::TemporaryCache;
    const std::string address = (prefixed ? searchPath : std::string()) + asset.url;
    std::string why;
    // The check runs on the joined address, so a bad searchPath is refused as well as a bad url.
    // An empty result from this method means the asset is accepted.
    if (!engine::isSafeRelativePath(address, &why)) return "refused address \"" + address + "\": " + why;
    if (asset.type == AssetType::Sprites && asset.path != AssetPath::Resources && !asset.url.ends_with(".xml"))
        return "a sprite sheet is read from its .xml description";
    return {};
}

void ResManager::LoadAsset(AssetPtr asset, AssetCallback onLoaded, AssetCallback onLoadFailed) {
    if (!asset) {
        engine::logError(std::string(kPrefix) + "LoadAsset without an asset");
        return;
    }
    const std::string key = asset->key();
    // A recorded failure is final for as long as its key stays in the map: the callback runs at
    // once and the file is not tried again. The caller gets its own record back, while the reason
    // stays on the record that failed first.
    if (m_LoadFailedKV.contains(key)) {
        if (onLoadFailed) onLoadFailed(asset);
        return;
    }
    if (auto it = m_LoadedKV.find(key); it != m_LoadedKV.end()) {
        // The registered record is handed out instead of the caller's. The key is made of path
        // name and url, so the type plays no part in the match; a differing textureReadonly is
        // logged, and the existing record is used regardless.
        AssetPtr registered = it->second;
        if (registered->textureReadonly != asset->textureReadonly)
            engine::logError("已加载:" + asset->url + ",但textureReadonly不一致!");
        if (onLoaded) onLoaded(registered);
        return;
    }
    if (std::string why = Refusal(*asset); !why.empty()) {
        // A refusal is recorded like any other failure, so repeating the request is answered by
        // the first check above.
        HandleAssetFail(asset, onLoadFailed, why);
        return;
    }
    if (m_LoadingAssets.contains(key)) {
        // Someone else is already loading this key, so the request only waits for that outcome and
        // takes no place at the gate.
        startRoutine(WaitLoad(std::move(asset), std::move(onLoaded), std::move(onLoadFailed)));
        return;
    }
    startRoutine(LoadingAsset(std::move(asset), std::move(onLoaded), std::move(onLoadFailed)));
}

engine::Routine ResManager::WaitLoad(AssetPtr asset, AssetCallback onLoaded, AssetCallback onLoadFailed) {
    const std::string key = asset->key();
    for (;;) {
        // Polls the two outcome maps once per fixed step instead of being notified, so it relies
        // on the loading routine recording its result there. Failure returns the caller's own
        // record, success the registered one.
        if (m_LoadFailedKV.contains(key)) {
            if (onLoadFailed) onLoadFailed(asset);
            co_return;
        }
        if (auto it = m_LoadedKV.find(key); it != m_LoadedKV.end()) {
            AssetPtr registered = it->second;
            if (onLoaded) onLoaded(registered);
            co_return;
        }
        co_await engine::NextFixedStep{};
    }
}

engine::Routine ResManager::LoadingAsset(AssetPtr asset, AssetCallback onLoaded, AssetCallback onLoadFailed) {
    const std::string key = asset->key();
    if (m_LoadFailedKV.contains(key)) {
        if (onLoadFailed) onLoadFailed(asset);
        co_return;
    }
    while (m_CurrentCount >= GateLimit()) co_await engine::NextFrame{};
    // The wait at the gate can last many frames, and another routine may have loaded the same key
    // meanwhile. Looking again avoids a second load, and returning here is correct because no
    // place has been counted yet.
    if (auto it = m_LoadedKV.find(key); it != m_LoadedKV.end()) {
        AssetPtr registered = it->second;
        if (registered->textureReadonly != asset->textureReadonly)
            engine::logError(std::string(kPrefix) + "已加载:" + asset->url + ",但textureReadonly不一致!");
        if (onLoaded) onLoaded(registered);
        co_return;
    }

    // Nothing suspends between the gate check and this line, so two waiting routines cannot both
    // take the last place. Every path from here on must reach the end of the routine, where the
    // place is given back.
    ++m_CurrentCount;
    // Remembers which clean-up period this load belongs to; the end of the routine compares it
    // before touching the count.
    const uint64_t cleanups = cleanups_;
    Info(std::string(kPrefix) + "Load CurrentCount :" + std::to_string(m_CurrentCount));

    if (asset->path == AssetPath::Resources) {
        m_LoadingAssets[key] = asset;
        engine::Resources& store = world().service<engine::Resources>();
        bool ok = false;
        switch (asset->type) {
            case AssetType::Sprite: {
                engine::ResourceLoadPtr load = store.loadAsync(asset->url, engine::ResourceKind::Sprite);
                co_await *load;
                // No suspension follows before the outcome is recorded below, so a routine waiting
                // on this key does not wake to find it in none of the maps.
                m_LoadingAssets.erase(key);
                if (load->sprite()) {
                    asset->_sprite = load->sprite();
                    // The texture comes from the sprite itself, so both fields of the record refer
                    // to the same picture.
                    asset->texture = load->sprite()->texture();
                    ok = true;
                }
                break;
            }
            case AssetType::Texture2D: {
                engine::ResourceLoadPtr load = store.loadAsync(asset->url, engine::ResourceKind::Texture);
                co_await *load;
                m_LoadingAssets.erase(key);
                if (load->texture()) {
                    asset->texture = load->texture();
                    ok = true;
                }
                break;
            }
            case AssetType::Sprites: {
                // This call returns the sprites directly, with nothing to await, so the whole
                // sheet is loaded within this step.
                std::vector<engine::SpritePtr> all = store.loadAllSprites(asset->url);
                m_LoadingAssets.erase(key);
                if (!all.empty()) {
                    asset->sprites.emplace();
                    // Sprites are filed by name, so if two share a name the later one replaces the
                    // earlier.
                    for (const engine::SpritePtr& s : all) (*asset->sprites)[s->name()] = s;
                    ok = true;
                }
                break;
            }
            case AssetType::AudioClip: {
                engine::ResourceLoadPtr load = store.loadAsync(asset->url, engine::ResourceKind::AudioClip);
                co_await *load;
                m_LoadingAssets.erase(key);
                if (load->clip()) {
                    asset->audioClip = load->clip();
                    ok = true;
                }
                break;
            }
            case AssetType::Text:
            case AssetType::Bytes: {
                // Text and Bytes load the same kind of resource and differ only in which form is
                // copied out.
                engine::ResourceLoadPtr load = store.loadAsync(asset->url, engine::ResourceKind::Text);
                co_await *load;
                m_LoadingAssets.erase(key);
                if (load->text()) {
                    if (asset->type == AssetType::Text) asset->text = load->text()->text;
                    else asset->bytes = load->text()->bytes();
                    ok = true;
                }
                break;
            }
        }
        if (ok) HandleLoadedAsset(asset, onLoaded);
        else HandleAssetFail(asset, onLoadFailed);
    } else {
        Info(std::string(kPrefix) + "Load Start :" + asset->pathName() + "->" + asset->url);
        std::string full = GetPath(*asset) + asset->url;
        // Marks the key as loading before the first suspension, so that later requests for it go
        // to WaitLoad.
        m_LoadingAssets[key] = asset;
        std::vector<Variant> order = LoadOrder(full, asset->type);

        // A sound is decoded by its request on the worker, so it is never read here.
        std::optional<FileData> data;
        // When nothing can be read directly, data stays empty and the request branch below takes
        // over; sounds take that branch by design.
        if (asset->type != AssetType::AudioClip) data = ReadFirst(order);

        if (data) {
            asset->readFrom = PlainPath(data->address);
            Info(std::string(kPrefix) + "Load Success :" + asset->pathName() + "->" + asset->url);
            // The decode waits for the next frame, so no frame both reads and decodes a file.
            co_await engine::NextFrame{};
            m_LoadingAssets.erase(key);
            if (asset->type == AssetType::Sprites) {
                // Named first: see the compiler caveat in engine/core/Routine.h.
                engine::Routine sheet = LoadingSpritesByXML(std::string(data->bytes.begin(), data->bytes.end()), asset,
                                                            onLoaded, onLoadFailed);
                // The sheet routine receives both callbacks and reports the outcome itself.
                // Awaiting it keeps this load's place at the gate until the sheet is done.
                co_await std::move(sheet);
            } else {
                std::string why;
                if (DecodeContent(*asset, std::move(data->bytes), data->reversed, why))
                    HandleLoadedAsset(asset, onLoaded);
                else
                    HandleAssetFail(asset, onLoadFailed, why);
            }
        } else {
            full = GetPath(*asset) + asset->url;
            order = LoadOrder(full, asset->type);
            engine::RequestPtr request;
            bool reversed = false;
            // Tries the names one after another and stops at the first without an error. The order
            // has two entries, so request is set once the loop ends; if both fail, it holds the
            // second error.
            for (size_t i = 0; i < order.size(); ++i) {
                // The previous attempt failed and is released before its pointer is overwritten.
                if (request) request->release();
                const std::string address = RequestAddress(order[i].address);
                request = asset->type == AssetType::AudioClip ? engine::requestAudioClip(requests(), address)
                                                              : requests().get(address);
                // Kept in step with request, so after the loop it describes the file that actually
                // answered.
                reversed = order[i].reversed;
                while (!request->done()) co_await engine::NextFrame{};
                if (request->error().empty()) break;
            }
            m_LoadingAssets.erase(key);
            if (!request->error().empty()) {
                // No reason is passed, so failure stays empty, the state that stands for a plain
                // missing file.
                HandleAssetFail(asset, onLoadFailed);
            } else {
                Info(std::string(kPrefix) + "Load Success :" + full);
                if (asset->type == AssetType::Sprites) {
                    // The description is copied out before the request is released, because the
                    // sheet routine runs on after that.
                    std::string description = request->text();
                    request->release();
                    engine::Routine sheet = LoadingSpritesByXML(std::move(description), asset, onLoaded, onLoadFailed);
                    co_await std::move(sheet);
                } else if (asset->type == AssetType::AudioClip) {
                    asset->audioClip = engine::clipOf(*request);
                    if (asset->audioClip) {
                        asset->audioClip->setName(asset->url);
                        HandleLoadedAsset(asset, onLoaded);
                    } else {
                        HandleAssetFail(asset, onLoadFailed, "no sound clip");
                    }
                } else {
                    std::string why;
                    if (DecodeContent(*asset, request->takeBytes(), reversed, why))
                        HandleLoadedAsset(asset, onLoaded);
                    else
                        HandleAssetFail(asset, onLoadFailed, why);
                }
            }
            request->release();
        }
    }

    // The place is given back only if no clean-up has moved cleanups_ on since this load began;
    // otherwise the count is left as it stands.
    if (cleanups == cleanups_) {
        --m_CurrentCount;
        Info(std::string(kPrefix) + "Load CurrentCount :" + std::to_string(m_CurrentCount));
    }
}

bool ResManager::DecodeContent(Asset& asset, std::vector<uint8_t> bytes, bool reversed, std::string& why) const {
    switch (asset.type) {
        case AssetType::Sprite:
        case AssetType::Texture2D: {
            std::string error;
            engine::TexturePtr texture = DecodeTexture(std::move(bytes), reversed, asset.textureReadonly, error);
            if (!texture) {
                why = NotAPicture(error);
                return false;
            }
            // The name must be set before the sprite is made, since the sprite takes its own name
            // from the texture.
            texture->setName(lastSegment(asset.url));
            asset.texture = texture;
            if (asset.type == AssetType::Sprite) {
                texture->setWrapMode(engine::WrapMode::Clamp);
                asset._sprite = engine::Sprite::create(
                    texture,
                    engine::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                    {0.5f, 0.5f}, 100.f, texture->name());
            } else {
                texture->setWrapMode(wrapOf(asset.warpMode));
            }
            return true;
        }
        case AssetType::Text: asset.text = std::string(bytes.begin(), bytes.end()); return true;
        case AssetType::Bytes: asset.bytes = std::move(bytes); return true;
        // Reached from LoadAssetNow; the routine takes its clips from the request instead.
        case AssetType::AudioClip: {
            std::string error;
            asset.audioClip = engine::AudioClip::decode(bytes, asset.url, &error);
            if (!asset.audioClip) why = "not a sound: " + error;
            return asset.audioClip != nullptr;
        }
        // A sheet needs a second file, its picture, which this method has no means to fetch.
        case AssetType::Sprites: why = "a sprite sheet is cut by the sheet loader"; return false;
    }
    return false;
}

// --- outcomes -------------------------------------------------------------------------------

void ResManager::HandleLoadedAsset(const AssetPtr& asset, const AssetCallback& onLoaded) {
    const std::string key = asset->key();
    // Recorded before the callback, so a callback that asks for the same key is answered at once
    // from the map. The failed entry goes too, or LoadAsset, which looks there first, would keep
    // reporting failure.
    m_LoadedKV[key] = asset;
    m_LoadFailedKV.erase(key);
    if (onLoaded) onLoaded(asset);
}

void ResManager::HandleAssetFail(const AssetPtr& asset, const AssetCallback& onLoadFailed, const std::string& reason) {
    asset->failure = reason;
    // The key says which request failed; the file read says where to look (a broken copy in the
    // player's data folder is read instead of a sound shipped one).
    std::string detail = reason;
    // Only the log line gains this detail; asset->failure keeps the bare reason. With data folder
    // "/d", "not a picture" becomes "not a picture; read from /d/a.png". The added slash stops a
    // folder such as "/data" from matching.
    if (asset->readFrom.starts_with(pathUtil().persistentDataDir + "/"))
        detail += (detail.empty() ? "" : "; ") + std::string("read from ") + asset->readFrom;
    Warn(std::string(kPrefix) + "Load error :" + asset->pathName() + "->" + asset->url +
         (detail.empty() ? std::string() : " (" + detail + ")"));
    m_LoadFailedKV[asset->key()] = asset;
    if (onLoadFailed) onLoadFailed(asset);
}

// --- groups ---------------------------------------------------------------------------------

void ResManager::LoadGroup(std::vector<AssetPtr> group, GroupCallback onLoaded, GroupProgress onProgress) {
    // An empty group is complete at once. Leaving here also keeps report() from dividing by a size
    // of zero.
    if (group.empty()) {
        if (onLoaded) onLoaded(group);
        return;
    }
    struct State {
        std::vector<AssetPtr> array;
        size_t remaining = 0;
        GroupCallback onLoaded;
        GroupProgress onProgress;
        void report() {
            // Progress counts answers, failures included: after the first of four it is 1 - 3/4 =
            // 0.25. The final callback therefore runs even when members failed, so its receiver
            // has to check the records.
            if (onProgress)
                onProgress(array, 1.f - static_cast<float>(remaining) / static_cast<float>(array.size()));
            if (remaining == 0 && onLoaded) onLoaded(array);
        }
    };
    // Shared by both callbacks, because answers may arrive long after LoadGroup has returned.
    auto state = std::make_shared<State>();
    state->array = group;
    state->remaining = group.size();
    state->onLoaded = std::move(onLoaded);
    state->onProgress = std::move(onProgress);

    AssetCallback succeeded = [state](AssetPtr a) {
        // Ignores any answer beyond the expected number; without this, remaining would wrap below
        // zero and the final callback could run again.
        if (state->remaining == 0) return;
        // Slots follow the order of the answers, not of the requests: with three members the first
        // answer gives 3 - 3 = 0. The slot must be worked out before remaining is lowered.
        size_t slot = state->array.size() - state->remaining;
        --state->remaining;
        state->array[slot] = std::move(a);
        state->report();
    };
    AssetCallback failed = [state](AssetPtr) {
        if (state->remaining == 0) return;
        --state->remaining;
        state->report();
    };
    // Walk the caller's copy: answers given inside LoadAsset already write into the state's array.
    for (const AssetPtr& member : group) {
        // A null member counts as a failed one, since LoadAsset would return without calling back
        // and the group would never finish.
        if (member) LoadAsset(member, succeeded, failed);
        else failed(nullptr);
    }
}

// --- loading now ----------------------------------------------------------------------------

AssetPtr ResManager::LoadAssetNow(AssetPtr asset) {
    // Does all its work before returning, without the gate or m_CurrentCount. It shares both maps
    // with LoadAsset, so each sees the other's results; null means failure.
    if (!asset) return nullptr;
    const std::string key = asset->key();
    if (m_LoadFailedKV.contains(key)) return nullptr;
    if (auto it = m_LoadedKV.find(key); it != m_LoadedKV.end()) {
        if (it->second->textureReadonly != asset->textureReadonly)
            engine::logError("已加载:" + asset->url + ",但textureReadonly不一致!");
        return it->second;
    }
    if (std::string why = Refusal(*asset); !why.empty()) {
        HandleAssetFail(asset, nullptr, why);
        return nullptr;
    }
    if (asset->path == AssetPath::Resources) return LoadFromStoreNow(asset);

    Info(std::string(kPrefix) + "Load Start :" + asset->pathName() + "->" + asset->url);
    std::optional<FileData> data = ReadFirst(LoadOrder(GetPath(*asset) + asset->url, asset->type));
    if (!data) {
        HandleAssetFail(asset, nullptr);
        return nullptr;
    }
    asset->readFrom = PlainPath(data->address);
    Info(std::string(kPrefix) + "Load Success :" + asset->pathName() + "->" + asset->url);
    std::string why;
    bool ok = false;
    if (asset->type == AssetType::Sprites) {
        // The view borrows data->bytes without copying, so the buffer must not be moved or
        // released while the description is parsed.
        auto frames = ParseSheetDescription(std::string_view(reinterpret_cast<const char*>(data->bytes.data()),
                                                             data->bytes.size()),
                                            &why);
        if (frames) {
            const std::string image = GetPath(*asset) + SheetImageUrl(asset->url);
            // The picture uses ImageOrder, so its reversed copy can be found even though the
            // description was read under its plain name.
            if (std::optional<FileData> picture = ReadFirst(ImageOrder(image))) {
                // Set before the sheet is cut, so that a failure there names the picture and not
                // the description.
                asset->readFrom = PlainPath(picture->address);
                ok = FinishSheet(*asset, *frames, std::move(picture->bytes), picture->reversed, why);
            } else {
                why = "no picture " + SheetImageUrl(asset->url);
            }
        }
    } else {
        ok = DecodeContent(*asset, std::move(data->bytes), data->reversed, why);
    }
    if (!ok) {
        HandleAssetFail(asset, nullptr, why);
        return nullptr;
    }
    HandleLoadedAsset(asset, nullptr);
    return asset;
}

// Blocking counterpart of the resource store branch in LoadingAsset: it fills the same fields for
// each type and ends in the same two outcome methods, so a change to one should be matched in the
// other.
AssetPtr ResManager::LoadFromStoreNow(const AssetPtr& asset) {
    engine::Resources& store = world().service<engine::Resources>();
    bool ok = false;
    switch (asset->type) {
        case AssetType::Sprite:
            if (engine::SpritePtr s = store.loadSprite(asset->url)) {
                asset->_sprite = s;
                asset->texture = s->texture();
                ok = true;
            }
            break;
        case AssetType::Texture2D:
            asset->texture = store.loadTexture(asset->url);
            ok = asset->texture != nullptr;
            break;
        case AssetType::Sprites: {
            std::vector<engine::SpritePtr> all = store.loadAllSprites(asset->url);
            if (!all.empty()) {
                asset->sprites.emplace();
                for (const engine::SpritePtr& s : all) (*asset->sprites)[s->name()] = s;
                ok = true;
            }
            break;
        }
        case AssetType::AudioClip:
            asset->audioClip = store.loadClip(asset->url);
            ok = asset->audioClip != nullptr;
            break;
        case AssetType::Text:
        case AssetType::Bytes:
            if (engine::TextAssetPtr t = store.loadText(asset->url)) {
                if (asset->type == AssetType::Text) asset->text = t->text;
                else asset->bytes = t->bytes();
                ok = true;
            }
            break;
    }
    if (!ok) {
        HandleAssetFail(asset, nullptr);
        return nullptr;
    }
    HandleLoadedAsset(asset, nullptr);
    return asset;
}

void ResManager::OnSceneLoaded(engine::LoadSceneMode mode) {
    // An additive load keeps the current scene, whose assets may still be in use, so only a
    // replacing load triggers the clean-up.
    if (mode == engine::LoadSceneMode::Single && disposeAssetsOnSceneLoad) DisposeAll(false);
}
