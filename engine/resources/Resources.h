// The resource store: pictures, sounds and texts found by path without extension under one folder
// (the shipped data folder unless set), loaded at once or asynchronously, shared while loaded and
// released when asked.
//
//   auto logo = resources.loadSprite("UI/logo");            // data/UI/logo.png
//   auto clip = resources.loadClip("Audio/pickup");         // data/Audio/pickup.wav, else .ogg
//   auto frames = resources.loadAllSprites("Game/hero1");  // every frame of hero1.png + .xml
//   ResourceLoadPtr load = resources.loadAsync("UI/skin", ResourceKind::Sprite);
//   co_await *load;                                          // (name the load first, see Routine.h)
//
// Rules callers rely on:
// - Addresses are relative to the store's folder and never leave it: empty, absolute, backslashed
//   or ".."-climbing addresses are refused with an error line and give an empty result.
// - Extensions tried, in order: pictures .png .jpg .jpeg; sounds .wav .ogg; texts .txt .json .xml
//   .bytes .csv. An address that already ends in one of its kind's extensions is taken as it is.
// - A missing, truncated or foreign file gives an error line and an empty result (null, or an
//   empty list), never a crash.
// - What is loaded stays in the store and the same object is handed out again, until unload(path)
//   or unloadUnused() drops it. Dropping never invalidates anything a caller holds: assets are
//   shared, and live on with their last holder.
// - Asynchronous loads read and decode on the request worker (engine/io/Requests.h) and finish at
//   the start of a later frame; an asset already in the store gives a load that is done at once.
//   Two loads of the same asset under way share one read.
// - A sprite of a whole picture has its pivot at the centre, 100 pixels per unit, and is named after
//   the file (the last segment of the address); so are textures, clips and texts.
//
// Sprite sheets ("all sprites under a path"): a PNG with an XML description beside it, its top
// element "TextureAtlas", each child element one frame with "name", "x", "y", "width", "height" in
// pixels, y counted from the top of the image. Every frame becomes a sprite with pivot (0.5, 0.5) and
// 100 pixels per unit, named after the frame with each "/" turned into "_", in document order. A PNG
// without a description is one sprite; a folder gives the sprites of every picture under it, in
// path order.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/io/Requests.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

enum class ResourceKind { Sprite, Texture, AudioClip, Text };
const char* resourceKindName(ResourceKind kind);

// A text resource: its text and, the same content, its bytes.
struct TextAsset {
    std::string name;
    std::string text;
    std::vector<uint8_t> bytes() const { return {text.begin(), text.end()}; }
};
using TextAssetPtr = std::shared_ptr<const TextAsset>;

// An asynchronous load; wait with `co_await *load` or poll done().
class ResourceLoad : public std::enable_shared_from_this<ResourceLoad> {
public:
    ResourceKind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    bool done() const { return done_; }
    // Empty on success (and while not done).
    const std::string& error() const { return error_; }
    bool succeeded() const { return done_ && error_.empty(); }

    // The result of the load's kind; null otherwise, on failure and while not done.
    const SpritePtr& sprite() const { return sprite_; }
    const TexturePtr& texture() const { return texture_; }
    const AudioClipPtr& clip() const { return clip_; }
    const TextAssetPtr& text() const { return text_; }

    bool await_ready() const noexcept { return done_; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    friend class Resources;
    ResourceKind kind_ = ResourceKind::Sprite;
    std::string path_;
    bool done_ = false;
    std::string error_;
    SpritePtr sprite_;
    TexturePtr texture_;
    AudioClipPtr clip_;
    TextAssetPtr text_;
};
using ResourceLoadPtr = std::shared_ptr<ResourceLoad>;

class Resources : public Service {
public:
    explicit Resources(World& world);
    ~Resources() override;

    // The folder addresses are found under; the shipped data folder unless set.
    const std::string& root();
    void setRoot(std::string folder);

    // The file an address names for a kind, if there is one (no log line).
    std::optional<std::string> findFile(std::string_view path, ResourceKind kind);

    SpritePtr loadSprite(std::string_view path);
    TexturePtr loadTexture(std::string_view path);
    AudioClipPtr loadClip(std::string_view path);
    TextAssetPtr loadText(std::string_view path);
    // Every sprite under the path (see the top of this file); empty with an error line when none.
    std::vector<SpritePtr> loadAllSprites(std::string_view path);
    // The same sprites, looked up by name.
    std::shared_ptr<SpriteAtlas> loadAtlas(std::string_view path);

    ResourceLoadPtr loadAsync(std::string_view path, ResourceKind kind);

    // Drops every asset of the address from the store; true when there was one.
    bool unload(std::string_view path);
    // Drops every asset that nothing outside the store holds; how many were dropped.
    size_t unloadUnused();
    // Assets held by the store now (each kind of each address counts once).
    size_t loadedCount() const;
    bool isLoaded(std::string_view path, ResourceKind kind) const;

    // Templates live in the world; the store hands them out under the same resource paths.
    Template loadTemplate(std::string_view path) const { return world_.loadTemplate(path); }
    Object* instantiate(std::string_view path, Transform* parent = nullptr) { return world_.instantiate(path, parent); }

    void frameBegin() override;

private:
    struct Pending {
        ResourceLoadPtr load;
        RequestPtr request;
        std::string file;
    };

    bool checkAddress(std::string_view path) const;
    // The shape every cached load by kind shares: a checked address, the cache, the file found by
    // kind, and a decode that fills `error` and answers null when it fails.
    template <class Ptr, class Decode>
    Ptr loadCached(std::string_view rawPath, std::map<std::string, Ptr, std::less<>>& cache, ResourceKind kind,
                   const char* what, Decode decode);
    std::string assetName(std::string_view path) const;
    TexturePtr makeTexture(Image image, std::string_view path);
    SpritePtr makeWholeSprite(const TexturePtr& texture, std::string_view path);
    std::vector<SpritePtr> loadSheetOrPicture(const std::string& path);
    void finish(Pending& p);
    void storeResult(ResourceLoad& load);
    bool fillFromStore(ResourceLoad& load);

    World& world_;
    Requests& requests_;
    std::string root_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
    std::map<std::string, SpritePtr, std::less<>> sprites_;
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
    std::map<std::string, TextAssetPtr, std::less<>> texts_;
    std::map<std::string, std::vector<SpritePtr>, std::less<>> spriteSets_;
    std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases_;
    std::vector<Pending> pending_;
};

}  // namespace engine
