// The interface toolkit's service: it knows the world's canvases and event systems, lays the
// canvases out for the present screen, keeps the list of drawn elements in drawing order (what
// hit tests walk, topmost last), and draws every canvas as the renderer's overlay.
//
//   engine::UiSystem& ui = world.service<engine::UiSystem>();
//   std::vector<engine::RaycastResult> hits;
//   ui.raycastAll({120, 300}, hits);   // topmost first
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/ui/Font.h"

namespace engine {

class Canvas;
class EventSystem;
class Graphic;
class Object;
class SpriteBatch;

// One element under a screen position.
struct RaycastResult {
    Graphic* graphic = nullptr;
    Object* object = nullptr;
    Canvas* canvas = nullptr;  // the nearest canvas above the element
    Vec2 screenPosition{};
    int depth = 0;  // place in the drawing order of all canvases; higher is drawn later (on top)
};

class UiSystem : public Service {
public:
    explicit UiSystem(World& world);
    ~UiSystem() override;

    World& world() const { return world_; }
    // The screen in pixels, as the renderer has it.
    Vec2 screenSize() const;

    // --- canvases -------------------------------------------------------------------------
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);
    // Enabled root canvases in drawing order.
    std::vector<Canvas*> rootCanvases() const;

    // Places every canvas for the present screen and lays out the rectangles under it, then
    // rebuilds the element list. Cheap enough to run before every hit test, so answers always
    // reflect what game code changed a moment ago.
    void layout();

    struct Element {
        Graphic* graphic;
        Canvas* canvas;  // nearest canvas
        float alpha;     // canvas groups' alpha product
        bool blocksRaycasts;
        bool interactable;
    };
    // Drawn elements, back to front, as of the last layout().
    const std::vector<Element>& elements() const { return elements_; }

    // Every element that takes touches at a screen position, topmost first. Hidden objects,
    // disabled graphics, graphics that do not receive touches, those under a group that does not
    // block raycasts and those of a canvas that takes no touches are skipped. With `only`, just the
    // elements whose nearest canvas is that one.
    void raycastAll(Vec2 screenPosition, std::vector<RaycastResult>& out, const Canvas* only = nullptr);

    // --- event systems --------------------------------------------------------------------
    void addEventSystem(EventSystem* e);
    void removeEventSystem(EventSystem* e);
    // The current one: the first enabled event system; nullptr when none is on.
    EventSystem* currentEventSystem() const;
    void setCurrentEventSystem(EventSystem* e);

    // --- fonts ----------------------------------------------------------------------------
    // The font texts use when they name none: the device's best match for "sans-serif",
    // looked up once. Null (with one error line) when the device has no scalable font.
    FontPtr defaultFont();
    void setDefaultFont(FontPtr f) { defaultFont_ = std::move(f); fontLooked_ = true; }
    // Fonts drawn from this frame; their new glyphs are uploaded after the pass.
    void noteFontUsed(const FontPtr& f);

    // --- drawing --------------------------------------------------------------------------
    // Draws every canvas into the batch (view: screen pixels, origin bottom-left).
    void draw(SpriteBatch& batch);

private:
    World& world_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<EventSystem>> eventSystems_;
    std::vector<Element> elements_;
    FontPtr defaultFont_;
    bool fontLooked_ = false;
    std::vector<std::weak_ptr<Font>> fonts_;
    uint64_t canvasSequence_ = 0;
    int overlayId_ = -1;
};

}  // namespace engine
