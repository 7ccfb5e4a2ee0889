// The resource store: address checks, file lookup by kind, decoding, sheets, sharing and release.
#include "engine/resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <pugixml.hpp>

#include "engine/audio/ClipRequest.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/io/PngCheck.h"

namespace engine {

namespace {

// Turns asset addresses into shared objects. A load checks its address, normalises it into a map
// key, looks in the map of its kind, and searches the disk when nothing is stored. Direct loads
// decode within the call, though pictures get just a check; asynchronous ones leave a pending
// record that frameBegin() collects once the request is done. Both end in the same maps, so each
// finds what the other stored. Sheets, sets and atlases are built over those textures, which is
// why unused assets are released in repeated sweeps. Within a list here, the earlier extension
// wins when several files share a name.
const std::vector<std::string>& extensionsOf(ResourceKind kind) {
    static const std::vector<std::string> pictures = {".png", ".jpg", ".jpeg"};
    static const std::vector<std::string> sounds = {".wav", ".ogg"};
    static const std::vector<std::string> texts = {".txt", ".json", ".xml", ".bytes", ".csv"};
    switch (kind) {
        case ResourceKind::Sprite:
        case ResourceKind::Texture: return pictures;
        case ResourceKind::AudioClip: return sounds;
        case ResourceKind::Text: return texts;
    }
    return texts;
}

// The size test has to come first: the sizes are unsigned, so with a longer suffix the subtraction
// would wrap and substr would throw. The comparison is by exact bytes, so "logo.PNG" does not end
// with ".png".
bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "UI//logo" and "UI/./logo" name the same asset as "UI/logo"; one key for all three.
std::string normalisePath(std::string_view path) {
    std::string out;
    size_t start = 0;
    // Each turn takes one segment. "UI//logo" gives "UI" (0 to 2), an empty one at 3 that is
    // skipped, then "logo" (4 to 8); start becomes 9, past the size of 8, and the loop ends. A
    // ".." segment is kept as it is, so keeping addresses inside the folder is the work of
    // checkAddress().
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (!seg.empty() && seg != ".") {
            if (!out.empty()) out += '/';
            out += seg;
        }
        start = end + 1;
    }
    return out;
}

// A whole-string number; nothing for empty, partial or non-finite text.
std::optional<float> parseNumber(const char* text) {
    // strtof reads empty text as 0 and leaves end on the terminator, which the last test would
    // accept, so empty text is turned away first. An attribute missing from the XML arrives here
    // as empty text too.
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // "12" and "12 " both give 12, while "12px" stops at the p and gives nothing. strtof also
    // accepts "inf" and "nan", and returns infinity on overflow; the finite test keeps these out
    // of the frame rectangles.
    if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Cuts the frames a sheet description names out of its texture; nothing, with the reason in
// `error`, when the description is malformed anywhere.
std::optional<std::vector<SpritePtr>> cutSheet(const std::string& xml, const TexturePtr& texture, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("not well-formed XML (") + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ")";
        return std::nullopt;
    }
    pugi::xml_node atlas = doc.document_element();
    if (std::string_view(atlas.name()) != "TextureAtlas") {
        error = "the top element is not TextureAtlas";
        return std::nullopt;
    }
    // The height is known even though the texture's pixels may not be decoded yet, so cutting a
    // sheet does not force a decode.
    const float imageHeight = static_cast<float>(texture->height());
    std::vector<SpritePtr> out;
    int index = 0;
    for (pugi::xml_node frame : atlas.children()) {
        // Nodes that are not elements are passed over before the count rises, so the number in an
        // error line is the frame's place among the elements, starting at 1.
        if (frame.type() != pugi::node_element) continue;
        ++index;
        pugi::xml_attribute nameAttr = frame.attribute("name");
        auto x = parseNumber(frame.attribute("x").value());
        auto y = parseNumber(frame.attribute("y").value());
        auto w = parseNumber(frame.attribute("width").value());
        auto h = parseNumber(frame.attribute("height").value());
        // The name has to be present but may be empty; the four numbers have to parse. One bad
        // frame gives up the whole sheet, including frames already cut.
        if (!nameAttr || !x || !y || !w || !h) {
            error = "frame " + std::to_string(index) + " lacks a name, x, y, width or height that reads as a number";
            return std::nullopt;
        }
        if (*w <= 0 || *h <= 0) {
            error = "frame \"" + std::string(nameAttr.value()) + "\" has no area";
            return std::nullopt;
        }
        std::string name = nameAttr.value();
        std::replace(name.begin(), name.end(), '/', '_');
        // The description counts y down from the top; sprites count up from the bottom.
        Rect rect{*x, imageHeight - *h - *y, *w, *h};
        // In a picture 256 high, a frame with y 10 and height 32 gets its bottom edge at 256 - 32
        // - 10 = 214. Each sprite shares the one texture, so a sheet costs a single picture
        // however many frames it has.
        out.push_back(Sprite::create(texture, rect, {0.5f, 0.5f}, 100.f, std::move(name)));
    }
    // An empty list is a valid answer for a sheet without frames and differs from nullopt: the
    // caller warns about the first and logs the second as an error.
    return out;
}

}  // namespace

// Supplies the words used in log lines and load errors. The final return serves a value outside
// the enumerators.
const char* resourceKindName(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Sprite: return "sprite";
        case ResourceKind::Texture: return "texture";
        case ResourceKind::AudioClip: return "sound clip";
        case ResourceKind::Text: return "text";
    }
    return "asset";
}

// Hands the waiting routine to a WaitUntil whose condition watches this load. The condition holds
// the load weakly, so waiting does not keep it alive, and a load that has vanished counts as
// finished instead of leaving the routine waiting. This relies on the load being owned by a
// shared_ptr, as those from loadAsync() are.
void ResourceLoad::await_suspend(Routine::Handle h) const {
    std::weak_ptr<const ResourceLoad> self = weak_from_this();
    WaitUntil wait{[self] {
        auto l = self.lock();
        return !l || l->done();
    }};
    wait.await_suspend(h);
}

// Requests comes first so that, being the older service, it polls before the store each frame.
Resources::Resources(World& world) : world_(world), requests_(world.service<Requests>()) {}

Resources::~Resources() {
    // The request service may already be gone; only our own records are touched here.
    for (Pending& p : pending_)
        if (!p.load->done_) {
            // A caller may outlive the store with a load in hand; marking it done, with an error,
            // keeps code that polls done() from waiting for a frame that will not come.
            p.load->done_ = true;
            p.load->error_ = "load of \"" + p.load->path_ + "\" cancelled: its world ended";
        }
}

// An empty root_ means "not set", and the shipped folder is looked up on first use. setRoot("")
// therefore brings the default back at the next call.
const std::string& Resources::root() {
    if (root_.empty()) root_ = world_.service<Paths>().shippedDataDir();
    return root_;
}

void Resources::setRoot(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing slashes are gone by now because paths are joined as root + "/" + address; a lone
    // "/" is left as it is. The maps are keyed by address, not by folder, so assets already stored
    // are still handed out after a change of root until they are unloaded.
    root_ = std::move(folder);
}

// Has to see the address as the caller gave it, before normalisePath(): that drops empty segments,
// so "/UI/logo" would turn into the harmless-looking "UI/logo" and no longer be recognised as
// absolute.
bool Resources::checkAddress(std::string_view path) const {
    std::string why;
    if (isSafeRelativePath(path, &why)) return true;
    logError("resources: refused address \"" + std::string(path) + "\": " + why);
    return false;
}

// Takes the last segment and cuts at most one known extension, of whatever kind: "UI/logo.png" and
// "UI/logo" both give "logo", and "notes.v2" stays whole. A name that is nothing but an extension,
// such as ".png", is kept so that the result is not empty.
std::string Resources::assetName(std::string_view path) const {
    std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    for (ResourceKind k : {ResourceKind::Texture, ResourceKind::AudioClip, ResourceKind::Text})
        for (const std::string& ext : extensionsOf(k))
            if (endsWith(name, ext) && name.size() > ext.size()) return std::string(name.substr(0, name.size() - ext.size()));
    return std::string(name);
}

// Tries the address as a complete file name first, then with each extension added in list order.
// With both logo.png and logo.jpg present, "UI/logo" finds the PNG and "UI/logo.jpg" the JPEG. An
// extension of another kind is treated as part of the name: "a.txt" asked for as a texture is
// looked for as "a.txt.png" and so on.
std::optional<std::string> Resources::findFile(std::string_view path, ResourceKind kind) {
    std::string base = root() + "/" + normalisePath(path);
    const auto& exts = extensionsOf(kind);
    for (const std::string& ext : exts)
        if (endsWith(base, ext) && fileExists(base)) return base;
    for (const std::string& ext : exts)
        if (fileExists(base + ext)) return base + ext;
    return std::nullopt;
}

TexturePtr Resources::makeTexture(Image image, std::string_view path) {
    // Store pictures are for drawing; CPU reads are refused as for any shipped texture.
    TexturePtr texture = Texture::create(std::move(image), false);
    texture->setName(assetName(path));
    return texture;
}

SpritePtr Resources::makeWholeSprite(const TexturePtr& texture, std::string_view path) {
    return Sprite::whole(texture, {0.5f, 0.5f}, 100.f, assetName(path));
}

template <class Ptr, class Decode>
Ptr Resources::loadCached(std::string_view rawPath, std::map<std::string, Ptr, std::less<>>& cache, ResourceKind kind,
                          const char* what, Decode decode) {
    if (!checkAddress(rawPath)) return nullptr;
    std::string path = normalisePath(rawPath);
    // A hit returns before the disk is touched, so a file changed or deleted since its load still
    // gives the stored object until it is unloaded.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto file = findFile(path, kind);
    if (!file) {
        logError(std::string("resources: no ") + what + " \"" + path + "\" under " + root());
        return nullptr;
    }
    std::string error;
    Ptr asset = decode(*file, path, error);
    if (!asset) {
        logError(std::string("resources: ") + what + " \"" + path + "\" unreadable: " + error);
        return nullptr;
    }
    // Reached only after a successful decode. Failures leave no entry, so the next load of the
    // address tries the file again.
    cache[path] = asset;
    return asset;
}

TexturePtr Resources::loadTexture(std::string_view rawPath) {
    return loadCached(rawPath, textures_, ResourceKind::Texture, "picture",
                      [this](const std::string& file, const std::string& path, std::string& error) -> TexturePtr {
                          // Store pictures are not readable: checked now, decoded when first drawn.
                          auto bytes = readFileBytes(file, &error);
                          // Left empty when the file cannot be read, which makes the result null
                          // and has loadCached() log the reason. An image with a size but no
                          // pixels yet is not empty, so an undecoded picture passes the test.
                          Image image;
                          if (bytes) image = undecodedPng(std::move(*bytes), &error);
                          return image.empty() ? nullptr : makeTexture(std::move(image), path);
                      });
}

SpritePtr Resources::loadSprite(std::string_view rawPath) {
    if (!checkAddress(rawPath)) return nullptr;
    std::string path = normalisePath(rawPath);
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    // Going through loadTexture() stores the texture under the same address, so sprite and texture
    // callers share one picture. It also logs any failure, so nothing is logged again here.
    TexturePtr texture = loadTexture(path);
    if (!texture) return nullptr;
    SpritePtr sprite = makeWholeSprite(texture, path);
    sprites_[path] = sprite;
    return sprite;
}

AudioClipPtr Resources::loadClip(std::string_view rawPath) {
    return loadCached(rawPath, clips_, ResourceKind::AudioClip, "sound",
                      [this](const std::string& file, const std::string& path, std::string& error) -> AudioClipPtr {
                          auto bytes = readFileBytes(file, &error);
                          // Unlike a picture, a clip is decoded in full before the call returns,
                          // so a long sound costs its decoding time on the calling thread.
                          return bytes ? AudioClip::decode(*bytes, assetName(path), &error) : nullptr;
                      });
}

TextAssetPtr Resources::loadText(std::string_view rawPath) {
    return loadCached(rawPath, texts_, ResourceKind::Text, "text",
                      [this](const std::string& file, const std::string& path, std::string& error) -> TextAssetPtr {
                          auto text = readFileText(file, &error);
                          if (!text) return nullptr;
                          return std::make_shared<const TextAsset>(TextAsset{assetName(path), std::move(*text)});
                      });
}

// Expects a path already checked and normalised. The texture lands in the store through
// loadTexture(), but the sprites made here do not enter sprites_; loadAllSprites() keeps them as
// part of a set.
std::vector<SpritePtr> Resources::loadSheetOrPicture(const std::string& path) {
    TexturePtr texture = loadTexture(path);
    if (!texture) return {};
    auto picture = findFile(path, ResourceKind::Texture);
    // The description sits beside the picture under the same name.
    std::string base = picture ? picture->substr(0, picture->rfind('.')) : root() + "/" + path;
    // For "Game/heroes" found as data/Game/heroes.png, the base is data/Game/heroes and the
    // description data/Game/heroes.xml. The base falls back to the address itself when the texture
    // came from the store and its file can no longer be found.
    std::string xmlFile = base + ".xml";
    if (!fileExists(xmlFile)) return {makeWholeSprite(texture, path)};
    std::string error;
    auto xml = readFileText(xmlFile, &error);
    std::optional<std::vector<SpritePtr>> sprites;
    if (xml) sprites = cutSheet(*xml, texture, error);
    // Covers both an unreadable file and a malformed description, as either leaves sprites unset
    // with the reason in error. The whole picture is not used as a substitute, since callers would
    // take it for a frame.
    if (!sprites) {
        logError("resources: sprite sheet \"" + path + "\" (" + xmlFile + "): " + error);
        return {};
    }
    if (sprites->empty()) logWarning("resources: sprite sheet \"" + path + "\" describes no frames");
    return std::move(*sprites);
}

std::vector<SpritePtr> Resources::loadAllSprites(std::string_view rawPath) {
    if (!checkAddress(rawPath)) return {};
    std::string path = normalisePath(rawPath);
    if (auto it = spriteSets_.find(path); it != spriteSets_.end()) return it->second;
    std::vector<SpritePtr> sprites;
    // A picture takes precedence over a folder of the same name.
    if (findFile(path, ResourceKind::Texture)) {
        sprites = loadSheetOrPicture(path);
    } else if (directoryExists(root() + "/" + path)) {
        // Every picture under the folder, in path order so the result is the same on every machine.
        std::vector<std::string> pictures;
        std::error_code ec;
        std::filesystem::path folder = root() + "/" + path;
        // With an error_code the walk does not throw on a failed open or step; it ends there, and
        // the pictures found so far are still used.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string ext = it->path().extension().string();
            const auto& exts = extensionsOf(ResourceKind::Texture);
            if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
            // The address is made relative to the root, not to the folder asked for, so that it
            // works as an ordinary address: data/Game/a.png under the root data becomes "Game/a".
            std::string rel = std::filesystem::relative(it->path(), root(), ec).string();
            pictures.push_back(rel.substr(0, rel.size() - ext.size()));
        }
        std::sort(pictures.begin(), pictures.end());
        // hero.png and hero.jpg both shorten to "hero", which would load the same picture twice.
        // unique removes only neighbours, so it depends on the sort before it.
        pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
        for (const std::string& p : pictures) {
            // A picture that fails has logged its own error and adds nothing here; the others
            // still load.
            std::vector<SpritePtr> part = loadSheetOrPicture(p);
            sprites.insert(sprites.end(), part.begin(), part.end());
        }
    } else {
        logError("resources: no picture or folder \"" + path + "\" under " + root());
    }
    // An empty result is not stored, so a later call looks again.
    if (!sprites.empty()) spriteSets_[path] = sprites;
    return sprites;
}

std::shared_ptr<SpriteAtlas> Resources::loadAtlas(std::string_view rawPath) {
    if (!checkAddress(rawPath)) return nullptr;
    std::string path = normalisePath(rawPath);
    if (auto it = atlases_.find(path); it != atlases_.end()) return it->second;
    // The atlas is built over the same sprite objects that loadAllSprites() hands out, and the set
    // stays in the store beside it.
    std::vector<SpritePtr> sprites = loadAllSprites(path);
    if (sprites.empty()) return nullptr;
    auto atlas = std::make_shared<SpriteAtlas>(assetName(path));
    for (const SpritePtr& s : sprites) atlas->add(s);
    atlases_[path] = atlas;
    return atlas;
}

// Completes a load from the maps when its asset is there, and tells whether it did; setting done_
// is left to the caller. For a sprite, a stored texture alone is not enough: the load goes on to a
// request, and storeResult() then builds the sprite over the stored texture.
bool Resources::fillFromStore(ResourceLoad& load) {
    const std::string& path = load.path_;
    switch (load.kind_) {
        case ResourceKind::Sprite:
            if (auto it = sprites_.find(path); it != sprites_.end()) {
                load.sprite_ = it->second;
                load.texture_ = it->second->texture();
                return true;
            }
            return false;
        case ResourceKind::Texture:
            if (auto it = textures_.find(path); it != textures_.end()) {
                load.texture_ = it->second;
                return true;
            }
            return false;
        case ResourceKind::AudioClip:
            if (auto it = clips_.find(path); it != clips_.end()) {
                load.clip_ = it->second;
                return true;
            }
            return false;
        case ResourceKind::Text:
            if (auto it = texts_.find(path); it != texts_.end()) {
                load.text_ = it->second;
                return true;
            }
            return false;
    }
    return false;
}

// The result is not null even on failure: a refused address or missing file gives a load that is
// already done, with its error set, so callers can await it without a separate check.
ResourceLoadPtr Resources::loadAsync(std::string_view rawPath, ResourceKind kind) {
    auto load = std::make_shared<ResourceLoad>();
    load->kind_ = kind;
    load->path_ = std::string(rawPath);
    if (!checkAddress(rawPath)) {
        load->done_ = true;
        load->error_ = "refused address \"" + std::string(rawPath) + "\"";
        return load;
    }
    load->path_ = normalisePath(rawPath);
    if (fillFromStore(*load)) {
        load->done_ = true;
        return load;
    }
    // A repeated call while the read is under way gets the very same load object. The kind has to
    // match too, so a sprite and a texture load of one address run as two requests, and
    // storeResult() brings them to one texture.
    for (Pending& p : pending_)
        if (p.load->kind_ == kind && p.load->path_ == load->path_) return p.load;
    auto file = findFile(load->path_, kind);
    if (!file) {
        load->done_ = true;
        load->error_ = std::string("no ") + resourceKindName(kind) + " \"" + load->path_ + "\" under " + root();
        logError("resources: " + load->error_);
        return load;
    }
    RequestPtr request;
    switch (kind) {
        case ResourceKind::Sprite:
        case ResourceKind::Texture: request = requests_.getImage(fileUrl(*file)); break;
        case ResourceKind::AudioClip: request = requestAudioClip(requests_, fileUrl(*file)); break;
        case ResourceKind::Text: request = requests_.get(fileUrl(*file)); break;
    }
    // The record shares ownership of the load, so the asset still reaches the store when the
    // caller drops its load early.
    pending_.push_back(Pending{load, std::move(request), *file});
    return load;
}

void Resources::storeResult(ResourceLoad& load) {
    // A synchronous load of the same asset may have landed meanwhile: the stored object wins, so
    // every caller sees one object per asset.
    const std::string& path = load.path_;
    switch (load.kind_) {
        // The texture is settled before the sprite, because a new sprite has to be built over the
        // texture the store hands out, not over a second copy just decoded.
        case ResourceKind::Sprite:
            if (auto it = textures_.find(path); it != textures_.end()) load.texture_ = it->second;
            else textures_[path] = load.texture_;
            if (auto it = sprites_.find(path); it != sprites_.end()) load.sprite_ = it->second;
            else sprites_[path] = load.sprite_ = makeWholeSprite(load.texture_, path);
            break;
        case ResourceKind::Texture:
            if (auto it = textures_.find(path); it != textures_.end()) load.texture_ = it->second;
            else textures_[path] = load.texture_;
            break;
        case ResourceKind::AudioClip:
            if (auto it = clips_.find(path); it != clips_.end()) load.clip_ = it->second;
            else clips_[path] = load.clip_;
            break;
        case ResourceKind::Text:
            if (auto it = texts_.find(path); it != texts_.end()) load.text_ = it->second;
            else texts_[path] = load.text_;
            break;
    }
}

// Marks the load done on failure as well as success, so a waiting routine goes on either way. A
// failed load stores nothing, and the next one starts a new request.
void Resources::finish(Pending& p) {
    ResourceLoad& load = *p.load;
    Request& request = *p.request;
    load.done_ = true;
    if (!request.error().empty()) {
        load.error_ = request.error();
        logError("resources: " + std::string(resourceKindName(load.kind_)) + " \"" + load.path_ + "\" unreadable: " +
                 load.error_);
        return;
    }
    switch (load.kind_) {
        case ResourceKind::Sprite:
        case ResourceKind::Texture: load.texture_ = makeTexture(request.takeImage(), load.path_); break;
        case ResourceKind::AudioClip:
            load.clip_ = clipOf(request);
            if (load.clip_) load.clip_->setName(assetName(load.path_));
            break;
        case ResourceKind::Text:
            load.text_ = std::make_shared<const TextAsset>(TextAsset{assetName(load.path_), request.text()});
            break;
    }
    storeResult(load);
    // Released last, once the result has been taken out of the request above.
    request.release();
}

void Resources::frameBegin() {
    if (pending_.empty()) return;
    // Finished loads are taken out first: a continuation may start new loads.
    std::vector<Pending> ready;
    // Moving the record out before the erase keeps its load and request alive for finish(). Loads
    // complete in the order they were started among those ready in the same frame.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->request->done()) {
            ready.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : ready) finish(p);
}

// One address can have entries in several maps, and all six are cleared. Only this exact key goes:
// unloading a folder drops its set but not the textures of the pictures under it. A load still
// under way is not cancelled and stores its result when it finishes.
bool Resources::unload(std::string_view rawPath) {
    std::string path = normalisePath(rawPath);
    size_t n = textures_.erase(path) + sprites_.erase(path) + clips_.erase(path) + texts_.erase(path) +
               spriteSets_.erase(path) + atlases_.erase(path);
    return n > 0;
}

size_t Resources::unloadUnused() {
    // Only the store holds an asset when its use count is 1. Dropping one asset can leave another
    // unheld (a sprite held its texture, an atlas its sprites), so sweep until nothing changes.
    size_t dropped = 0;
    auto sweep = [&](auto& map, auto unheld) {
        size_t before = map.size();
        std::erase_if(map, [&](const auto& entry) { return unheld(entry.second); });
        dropped += before - map.size();
        return before != map.size();
    };
    auto single = [](const auto& ptr) { return ptr.use_count() == 1; };
    // A set is dropped whole or not at all: one sprite held elsewhere keeps all of it in the
    // store.
    auto allSingle = [](const std::vector<SpritePtr>& set) {
        return std::all_of(set.begin(), set.end(), [](const SpritePtr& s) { return s.use_count() == 1; });
    };
    bool changed = true;
    while (changed) {
        changed = false;
        // Holders are swept before what they hold, so an unheld atlas of one sheet goes in a
        // single pass: atlas, set, then texture, three dropped; the next pass finds nothing and
        // ends the loop. Using |= runs each sweep even after an earlier one has changed something.
        changed |= sweep(atlases_, single);
        changed |= sweep(spriteSets_, allSingle);
        changed |= sweep(sprites_, single);
        changed |= sweep(textures_, single);
        changed |= sweep(clips_, single);
        changed |= sweep(texts_, single);
    }
    return dropped;
}

// Counts map entries, so one call can add several: a first loadSprite() adds two, the sprite and
// its texture, and an atlas of a single sheet adds three, the texture, the set and the atlas.
size_t Resources::loadedCount() const {
    return textures_.size() + sprites_.size() + clips_.size() + texts_.size() + spriteSets_.size() + atlases_.size();
}

// Looks only at the map of the given kind. Sets and atlases are not consulted, so after
// loadAllSprites() on a sheet its address counts as loaded as a texture but not, by that call, as
// a sprite. A load still under way does not count.
bool Resources::isLoaded(std::string_view rawPath, ResourceKind kind) const {
    std::string path = normalisePath(rawPath);
    switch (kind) {
        case ResourceKind::Sprite: return sprites_.count(path) > 0;
        case ResourceKind::Texture: return textures_.count(path) > 0;
        case ResourceKind::AudioClip: return clips_.count(path) > 0;
        case ResourceKind::Text: return texts_.count(path) > 0;
    }
    return false;
}

}  // namespace engine
