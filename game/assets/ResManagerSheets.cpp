// The asset loader's sprite-sheet routine and its direct texture and sprite loaders.
#include "game/assets/ResManager.h"

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace {
constexpr const char* kPrefix = "ResManager>>>>> ";
}  // namespace

// Decodes the picture first, because CutSheet needs the texture's height to place the frames. On
// failure asset.texture is left null, sprites stay untouched, and the reason names the image, so a
// sheet "ui/a.xml" reports "ui/a.png".
bool ResManager::FinishSheet(Asset& asset, const std::vector<SheetFrame>& frames, std::vector<uint8_t> bytes,
                             bool reversed, std::string& why) const {
    std::string error;
    asset.texture = DecodeTexture(std::move(bytes), reversed, asset.textureReadonly, error);
    if (!asset.texture) {
        why = "its picture " + SheetImageUrl(asset.url) + " is " + NotAPicture(error);
        return false;
    }
    asset.sprites = CutSheet(frames, asset.texture);
    return true;
}

// Works on a texture the asset already holds and never replaces it. The old sprites go first, so
// every failing return leaves them absent. The description is judged before the texture, so when
// both are wrong the reason is the description's.
bool ResManager::ReadSpritesByXML(const std::string& config, Asset& asset, std::string* why) {
    asset.sprites.reset();
    std::string reason;
    auto frames = ParseSheetDescription(config, &reason);
    if (!frames) {
        if (why) *why = reason;
        return false;
    }
    if (!asset.texture) {
        if (why) *why = "no texture to cut the sprites from";
        return false;
    }
    asset.sprites = CutSheet(*frames, asset.texture);
    return true;
}

// The text, record and callbacks are taken by value because the routine outlives the caller's own
// variables across its waits. Each way out goes through HandleLoadedAsset or HandleAssetFail once.
engine::Routine ResManager::LoadingSpritesByXML(std::string config, AssetPtr asset, AssetCallback onLoaded,
                                                AssetCallback onLoadFailed) {
    // The description is checked before its picture is read: a broken one fails at once.
    std::string why;
    auto frames = ParseSheetDescription(config, &why);
    if (!frames) {
        HandleAssetFail(asset, onLoadFailed, why);
        co_return;
    }
    const std::string image = GetPath(*asset) + SheetImageUrl(asset->url);
    const std::vector<Variant> order = ImageOrder(image);

    // A file that can be read directly is finished here without waiting a frame; the requests
    // below serve only when no variant could be read.
    if (std::optional<FileData> data = ReadFirst(order)) {
        asset->readFrom = PlainPath(data->address);
        if (FinishSheet(*asset, *frames, std::move(data->bytes), data->reversed, why))
            HandleLoadedAsset(asset, onLoaded);
        else
            HandleAssetFail(asset, onLoadFailed, why);
        co_return;
    }

    engine::RequestPtr request;
    bool reversed = false;
    // Each failed request is released before the next is made, but the last one is kept for the
    // check after the loop. The order must therefore hold at least one variant.
    for (const Variant& v : order) {
        if (request) request->release();
        request = requests().get(RequestAddress(v.address));
        // Remembered per attempt, so after the break it describes the variant whose bytes are
        // taken below.
        reversed = v.reversed;
        while (!request->done()) co_await engine::NextFrame{};
        if (request->error().empty()) break;
    }
    if (!request->error().empty()) {
        request->release();
        HandleAssetFail(asset, onLoadFailed, "no picture " + SheetImageUrl(asset->url));
        co_return;
    }
    // The bytes are moved out before the request is released.
    std::vector<uint8_t> bytes = request->takeBytes();
    request->release();
    if (FinishSheet(*asset, *frames, std::move(bytes), reversed, why))
        HandleLoadedAsset(asset, onLoaded);
    else
        HandleAssetFail(asset, onLoadFailed, why);
}

// --- direct loaders -------------------------------------------------------------------------

void ResManager::LoadTexture2DFromStreamingAsset(const std::string& url, TextureCallback onLoaded, bool,
                                                 bool readOnly, FailCallback onLoadFailed, bool useSearchPath) {
    // Joined without a separator: a searchPath of "ui/" and a url "a.png" give "ui/a.png", so the
    // prefix must bring its own slash.
    const std::string prefix = useSearchPath ? searchPath : std::string();
    // Checked with the prefix included, before any folder base is put in front. A refusal answers
    // inside this call with the url as given, while failures in the routine report the full
    // address.
    if (std::string why; !engine::isSafeRelativePath(prefix + url, &why)) {
        Warn(std::string(kPrefix) + "LoadTexture2DFromStreamingAsset Fail:" + url + " (refused address: " + why + ")");
        if (onLoadFailed) onLoadFailed(url);
        return;
    }
    const std::string base = Overridden(prefix + url) ? pathUtil().persistentDataPath : pathUtil().streamingAssetPath;
    startRoutine(WWWSyncLoadTexture2D(base + prefix + url, std::move(onLoaded), readOnly, std::move(onLoadFailed)));
}

// The wrapping callback is never empty, so GetTexture decodes the picture even when the caller
// passed no onLoaded.
void ResManager::LoadSpriteFromStreamingAsset(const std::string& url, SpriteCallback onLoaded, engine::Vec2 pivot,
                                              bool isAsyncInIOS, FailCallback onLoadFailed, bool useSearchPath,
                                              int) {
    // Always readable, whatever the caller would have wanted: the sprite is cut from it.
    LoadTexture2DFromStreamingAsset(
        url,
        [onLoaded = std::move(onLoaded), pivot](engine::TexturePtr texture) {
            // At 100 pixels per unit a 200 by 100 texture becomes a sprite of 2 by 1 units.
            engine::SpritePtr sprite = engine::Sprite::create(
                texture,
                engine::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                pivot, 100.f, texture->name());
            if (onLoaded) onLoaded(sprite);
        },
        isAsyncInIOS, false, std::move(onLoadFailed), useSearchPath);
}

// Only a request error moves on to the next variant. Once bytes have arrived the search is over:
// if they are no picture, the load fails without trying the rest.
engine::Routine ResManager::WWWSyncLoadTexture2D(std::string url, TextureCallback onLoaded, bool readOnly,
                                                 FailCallback onLoadFailed) {
    const std::vector<Variant> order = ImageOrder(url);
    for (const Variant& v : order) {
        engine::RequestPtr request = requests().get(RequestAddress(v.address));
        while (!request->done()) co_await engine::NextFrame{};
        if (!request->error().empty()) {
            request->release();
            continue;
        }
        std::string why;
        if (!GetTexture(*request, v.reversed, onLoaded, readOnly, why)) {
            Warn(std::string(kPrefix) + "LoadTexture2DFromStreamingAsset Fail:" + url + " (" + why + ")");
            if (onLoadFailed) onLoadFailed(url);
        }
        co_return;
    }
    // Reached only when no variant could be fetched, so there is no decoder reason to add.
    Warn(std::string(kPrefix) + "LoadTexture2DFromStreamingAsset Fail:" + url);
    if (onLoadFailed) onLoadFailed(url);
}

// Releases the request on every path, so the caller must not use it afterwards.
bool ResManager::GetTexture(engine::Request& request, bool isEncrypted, const TextureCallback& onLoaded,
                            bool readOnly, std::string& why) {
    // With nobody to receive the texture the bytes are not decoded, and the load counts as done
    // whatever they hold.
    if (!onLoaded) {
        request.release();
        return true;
    }
    std::vector<uint8_t> bytes = request.takeBytes();
    request.release();
    std::string error;
    engine::TexturePtr texture = DecodeTexture(std::move(bytes), isEncrypted, readOnly, error);
    if (!texture) {
        why = NotAPicture(error);
        return false;
    }
    onLoaded(texture);
    return true;
}
