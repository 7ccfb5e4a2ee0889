// The renderer: the world's drawing service. It keeps the sorting layers, the cameras and every
// enabled drawable, and each frame (in the world's render phase) draws them through the main
// camera, then calls the overlay drawers (the UI toolkit) with the batch set to screen pixels.
//
// Draw order of the world pass: sorting layer (in the order of setSortingLayers), then sorting
// order, then depth — LOWER z is drawn IN FRONT, i.e. later — then creation order. Consecutive
// draws that share a texture (and effect) become one draw call, so an atlas-drawn crowd costs a
// draw call or two however large it is.
//
// Without a GL context (plain headless runs) render() returns at once; buildFrame() still builds
// the frame's draw list, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/SpriteBatch.h"

namespace engine {

class Camera;
class Drawable;
class GlDevice;

class Renderer : public Service {
public:
    explicit Renderer(World& world);  // made by world.service<Renderer>()
    ~Renderer() override;

    // --- sorting layers -------------------------------------------------------------------
    // Back to front. "Default" is always a layer: put first when the list lacks it.
    void setSortingLayers(std::vector<std::string> names);
    const std::vector<std::string>& sortingLayers() const { return layers_; }
    // The layer's place in the order; an unknown name answers Default's (one warning per name).
    int sortingLayerIndex(std::string_view name);
    uint32_t sortingLayersVersion() const { return layersVersion_; }

    // --- cameras --------------------------------------------------------------------------
    // The camera set with setMainCamera while it is enabled, else the first enabled camera.
    Camera* mainCamera() const;
    void setMainCamera(Camera* camera) { mainCamera_ = camera; }

    // --- screen ---------------------------------------------------------------------------
    // The drawable size in pixels (720 x 1280 until the app says otherwise).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height);

    // --- GL -------------------------------------------------------------------------------
    // Call with a GL ES 2.0 context current. False (logged) when the programs cannot be built;
    // drawing then stays off.
    bool attachContext();
    // Call while the context is still current, before it is destroyed.
    void detachContext();
    bool hasContext() const { return device_ != nullptr; }
    // Sends the texture to the GPU now rather than at its first draw, when there is a context
    // (current on this thread), so that its CPU copy can go at once: a scene that loads several
    // large pictures then never holds them all twice. Without a context, nothing.
    void upload(const TexturePtr& texture);
    // Lets the texture's GPU copy go now (what a scene has shown for the last time, such as an
    // intro); drawn again, it uploads again. Without a context, nothing.
    void release(const TexturePtr& texture);

    void render() override;
    // Builds the frame's draw list (world pass and overlays) without sending it anywhere.
    const SpriteBatch& buildFrame();
    // The framebuffer as drawn so far this frame (rows from the top); empty without a context.
    Image readPixels() const;

    struct Stats {
        int drawCalls = 0;   // draw calls of the last frame built
        int drawables = 0;   // enabled drawables considered by the world pass
        int vertices = 0;
        int triangles = 0;
        // Drawn frames only (with a context): the pixels the frame's triangles cover (see
        // SpriteBatch::shadedPixels; over the screen's pixels, the overdraw), and the bytes of
        // texture resident in the GL afterwards.
        double shadedPixels = 0;
        size_t textureBytes = 0;
    };
    const Stats& stats() const { return stats_; }
    int drawCalls() const { return stats_.drawCalls; }

    // --- overlays -------------------------------------------------------------------------
    // Called after the world pass, in ascending `order` (then in the order added), with the batch's
    // view set to screen pixels (origin bottom-left, screenWidth x screenHeight) and the default
    // effect. A drawer may change the view and effect; they are reset before the next one.
    using Overlay = std::function<void(SpriteBatch&)>;
    int addOverlay(Overlay drawer, int order = 0);
    void removeOverlay(int id);

    // The batch being filled; for overlay drawers and tests.
    SpriteBatch& batch() { return batch_; }

    // --- for drawables and cameras --------------------------------------------------------
    void add(Drawable* d);
    void remove(Drawable* d);
    void addCamera(Camera* c);
    void removeCamera(Camera* c);
    uint64_t nextSequence() { return ++sequence_; }
    size_t drawableCount() const { return drawables_.size(); }

private:
    void worldPass();

    std::vector<std::string> layers_{"Default"};
    uint32_t layersVersion_ = 1;
    std::set<std::string, std::less<>> warnedLayers_;
    std::vector<Drawable*> drawables_;
    // Layer and order in one key, depth and creation in the other, so sorting compares integers.
    struct SortItem {
        uint64_t layerOrder;
        uint64_t depthSequence;
        uint32_t quad;  // index into quads_, or kCustom
        Drawable* drawable;
    };
    static constexpr uint32_t kCustom = 0xffffffffu;
    std::vector<SortItem> sortItems_;
    std::vector<PreparedQuad> quads_;
    std::vector<Ref<Camera>> cameras_;
    Ref<Camera> mainCamera_;
    uint64_t sequence_ = 0;
    int screenWidth_ = 720, screenHeight_ = 1280;
    SpriteBatch batch_;
    std::unique_ptr<GlDevice> device_;
    struct OverlayEntry {
        int id;
        int order;
        Overlay draw;
    };
    std::vector<OverlayEntry> overlays_;
    int nextOverlayId_ = 0;
    Stats stats_;
};

}  // namespace engine
