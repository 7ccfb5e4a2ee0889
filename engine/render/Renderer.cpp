// Sorting, the world pass, overlays and handing the frame to the GL device.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/GlDevice.h"

namespace engine {

// Each frame render() has buildFrame() refill the one shared batch, then replays it on the device.
// Within buildFrame() the world pass asks each listed drawable to prepare itself, sorts the
// survivors by two integer keys and emits them, after which the overlays append on top. Drawables
// hold a back pointer, their slot in the list and a cached layer index, so registration and layer
// changes must keep those in step. With no device attached, a frame can still be built but
// render() does nothing.
Renderer::Renderer(World&) {}

Renderer::~Renderer() {
    // Drawables still listed (a world torn down without disabling them) must not call back.
    for (Drawable* d : drawables_) d->renderer_ = nullptr;
}

void Renderer::setSortingLayers(std::vector<std::string> names) {
    std::vector<std::string> out;
    // Duplicates keep their first position, so a later repeat does not move a layer.
    for (auto& n : names)
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(std::move(n));
    // For example, {"Back", "Front"} becomes {"Default", "Back", "Front"}.
    if (std::find(out.begin(), out.end(), "Default") == out.end()) out.insert(out.begin(), "Default");
    layers_ = std::move(out);
    // Makes the layer index cached in each drawable stale, so the next world pass looks it up
    // again.
    ++layersVersion_;
    warnedLayers_.clear();
}

int Renderer::sortingLayerIndex(std::string_view name) {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    if (!warnedLayers_.count(name)) {
        warnedLayers_.emplace(name);
        logWarning("Renderer: unknown sorting layer \"" + std::string(name) + "\"; drawing it as \"Default\"");
    }
    // The recursion ends at once because the list holds "Default" from construction on and
    // setSortingLayers() puts it back when absent.
    return sortingLayerIndex("Default");
}

Camera* Renderer::mainCamera() const {
    if (Camera* c = mainCamera_.get(); c && c->isActiveAndEnabled()) return c;
    for (auto& r : cameras_)
        if (Camera* c = r.get(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Renderer::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        logWarning("Renderer: screen size " + std::to_string(width) + "x" + std::to_string(height) + " ignored");
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

void Renderer::add(Drawable* d) {
    if (d->renderer_) return;
    d->renderer_ = this;
    d->slot_ = drawables_.size();
    drawables_.push_back(d);
}

void Renderer::remove(Drawable* d) {
    if (d->renderer_ != this) return;
    size_t i = d->slot_;
    if (i < drawables_.size() && drawables_[i] == d) {
        // Moves the last entry into the gap, so removal takes constant time. The moved drawable's
        // slot must be updated with it. List order may change freely, since the sort keys decide
        // the drawing order.
        drawables_[i] = drawables_.back();
        drawables_[i]->slot_ = i;
        drawables_.pop_back();
    }
    d->renderer_ = nullptr;
}

void Renderer::addCamera(Camera* c) {
    for (auto& r : cameras_)
        if (r.get() == c) return;
    cameras_.push_back(c);
}

void Renderer::removeCamera(Camera* c) {
    // Also drops references whose camera no longer exists.
    cameras_.erase(std::remove_if(cameras_.begin(), cameras_.end(),
                                  [c](const Ref<Camera>& r) { return !r.get() || r.get() == c; }),
                   cameras_.end());
}

bool Renderer::attachContext() {
    // The old device goes first, and device_ is set again only on success, so a failed attach
    // leaves rendering off.
    device_.reset();
    auto dev = std::make_unique<GlDevice>();
    if (!dev->ok()) {
        logError("Renderer: the GL ES 2.0 programs could not be built; nothing will be drawn");
        return false;
    }
    device_ = std::move(dev);
    return true;
}

void Renderer::detachContext() { device_.reset(); }

void Renderer::upload(const TexturePtr& texture) {
    if (device_ && texture) device_->upload(*texture);
}

void Renderer::release(const TexturePtr& texture) {
    if (device_ && texture) device_->release(*texture);
}

int Renderer::addOverlay(Overlay drawer, int order) {
    int id = ++nextOverlayId_;
    OverlayEntry e{id, order, std::move(drawer)};
    // Finds the place after all entries of equal order: adding order 5 to 0, 5, 9 inserts before
    // the 9.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                               [](int o, const OverlayEntry& x) { return o < x.order; });
    overlays_.insert(at, std::move(e));
    return id;
}

void Renderer::removeOverlay(int id) {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](const OverlayEntry& e) { return e.id == id; }),
                    overlays_.end());
}

namespace {
// Maps a float onto an unsigned integer of the same order, then flips it: higher z sorts first.
uint32_t depthKey(float z) {
    uint32_t bits;
    std::memcpy(&bits, &z, sizeof bits);
    // Negative floats grow in magnitude as their bits grow, so they are inverted; the rest only
    // get the top bit set. With the final flip, z = 1 gives 0x407FFFFF and z = -1 gives
    // 0xBF800000, so z = -1 is drawn later, in front.
    bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    return ~bits;
}
}  // namespace

void Renderer::worldPass() {
    Camera* cam = mainCamera();
    stats_.drawables = static_cast<int>(drawables_.size());
    // Without an enabled camera the world adds nothing, but overlays still draw.
    if (!cam) return;
    Rect view = cam->viewRect();
    sortItems_.clear();
    sortItems_.reserve(drawables_.size());
    // One slot per drawable is enough, as nq advances at most once for each.
    quads_.resize(drawables_.size());
    uint32_t nq = 0;
    for (Drawable* d : drawables_) {
        Drawable::Prepared kind = d->prepare(quads_[nq], view);
        if (kind == Drawable::Prepared::Nothing) continue;
        // Name lookup runs only when the layer list has changed since this drawable's last lookup.
        if (d->layerStamp_ != layersVersion_) {
            d->layerIndex_ = sortingLayerIndex(d->sortingLayerName_);
            d->layerStamp_ = layersVersion_;
        }
        SortItem it;
        // Flipping the sign bit makes signed orders compare correctly as unsigned: -1 becomes
        // 0x7FFFFFFF and 0 becomes 0x80000000.
        it.layerOrder = (static_cast<uint64_t>(static_cast<uint32_t>(d->layerIndex_)) << 32) |
                        (static_cast<uint32_t>(d->sortingOrder_) ^ 0x80000000u);
        // Creation order past 2^32 drawables would wrap; ties that far apart are not a real case.
        it.depthSequence = (static_cast<uint64_t>(depthKey(d->transform().localToWorld().tz)) << 32) |
                           static_cast<uint32_t>(d->sequence_);
        // Only a quad claims its slot; otherwise the next drawable reuses it.
        it.quad = kind == Drawable::Prepared::Quad ? nq++ : kCustom;
        it.drawable = d;
        sortItems_.push_back(it);
    }
    // std::sort is not stable, so the creation sequence in the low bits is what settles equal
    // depths.
    std::sort(sortItems_.begin(), sortItems_.end(), [](const SortItem& a, const SortItem& b) {
        return a.layerOrder != b.layerOrder ? a.layerOrder < b.layerOrder : a.depthSequence < b.depthSequence;
    });
    batch_.setView(view);
    batch_.setEffect({});
    for (const SortItem& it : sortItems_) {
        if (it.quad != kCustom) {
            const PreparedQuad& q = quads_[it.quad];
            batch_.drawQuad(*q.texture, q.corners, q.uv, q.color);
        } else {
            it.drawable->draw(batch_, view);
        }
    }
}

const SpriteBatch& Renderer::buildFrame() {
    batch_.clear();
    worldPass();
    // Drawers may remove themselves (or others) while running: walk a copy.
    std::vector<Overlay> drawers;
    drawers.reserve(overlays_.size());
    for (auto& e : overlays_) drawers.push_back(e.draw);
    for (auto& draw : drawers) {
        batch_.setView({0, 0, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)});
        batch_.setEffect({});
        if (draw) draw(batch_);
    }
    stats_.drawCalls = batch_.drawCallCount();
    stats_.vertices = static_cast<int>(batch_.vertices().size());
    stats_.triangles = static_cast<int>(batch_.indices().size() / 3);
    return batch_;
}

void Renderer::render() {
    if (!device_) return;
    // Must come before beginFrame(), whose clear flag depends on the finished batch.
    buildFrame();
    Camera* cam = mainCamera();
    // A frame opening with an opaque cover of the whole view (the table) overwrites every pixel.
    device_->beginFrame(screenWidth_, screenHeight_, cam ? cam->backgroundColor() : Color::black(),
                        !batch_.opensWithFullCover());
    stats_.drawCalls = device_->execute(batch_);
    stats_.shadedPixels = batch_.shadedPixels(screenWidth_, screenHeight_);
    // Read after execute(), because drawing can upload textures.
    stats_.textureBytes = device_->textureBytes();
}

Image Renderer::readPixels() const {
    if (!device_) return {};
    return device_->readPixels(screenWidth_, screenHeight_);
}

}  // namespace engine
