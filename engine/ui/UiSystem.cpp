// The interface toolkit's service: canvas registry, layout, element list, hit tests and drawing.
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UiSystem::UiSystem(World& world) : world_(world) {
    // Interface canvases go over the world pass; other overlays can sit below (negative orders) or
    // above (orders past 1000) them.
    overlayId_ = world_.service<Renderer>().addOverlay([this](SpriteBatch& b) { draw(b); }, 1000);
}

// The renderer may already be gone at world teardown (services die together), so the overlay is
// not removed here; the world draws no frame after its services start to go.
UiSystem::~UiSystem() = default;

// The fallback size lets layout and hit tests work in a world that has no renderer.
Vec2 UiSystem::screenSize() const {
    if (Renderer* r = world_.findService<Renderer>())
        return {static_cast<float>(r->screenWidth()), static_cast<float>(r->screenHeight())};
    return {720, 1280};
}

// Adding a canvas again gives it a new sequence number, which puts it above others of equal order.
// Dead references are cleared on the way.
void UiSystem::addCanvas(Canvas* c) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return r.gone() || r.get() == c; });
    c->enableSequence_ = ++canvasSequence_;
    canvases_.push_back(c);
}

void UiSystem::removeCanvas(Canvas* c) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return r.gone() || r.get() == c; });
}

// Nested canvases are not listed here; the walk in layout() reaches them through their parents.
std::vector<Canvas*> UiSystem::rootCanvases() const {
    std::vector<Canvas*> out;
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // Among camera canvases the farther plane is drawn first, so distance 100 lies under distance
    // 10, and sorting order decides only between equal distances. Overlay canvases go straight to
    // sorting order. The enable sequence settles ties.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        bool ao = a->renderMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        bool bo = b->renderMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        if (ao != bo) return !ao;  // camera canvases under overlay canvases
        if (!ao && a->planeDistance() != b->planeDistance()) return a->planeDistance() > b->planeDistance();
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->enableSequence() < b->enableSequence();
    });
    return out;
}

namespace {

// Walks depth first and lists a parent before its children, so children and later siblings are
// drawn on top. The group effect is passed by value, so one branch cannot change another's.
struct Walker {
    Vec2 screen;
    std::vector<UiSystem::Element>& out;

    void walk(Transform& t, Canvas* nearest, CanvasGroup::Effect effect) {
        Object& o = t.object();
        if (!o.activeInHierarchy()) return;
        if (Canvas* c = o.getComponent<Canvas>()) {
            if (!c->enabled()) return;  // a switched-off canvas hides everything on it
            nearest = c;
            // A parent is placed before the walk goes down to its children.
            c->refresh(screen);
        } else if (RectTransform* rt = o.getComponent<RectTransform>()) {
            rt->applyLayout();
        }
        for (CanvasGroup* g : o.getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            // The reset must come before this group's own values are applied, or they would be
            // lost. Without it the values combine: alpha 0.8 under 0.5 gives 0.4.
            if (g->ignoreParentGroups()) effect = {};
            effect.alpha *= g->alpha();
            effect.interactable = effect.interactable && g->interactable();
            effect.blocksRaycasts = effect.blocksRaycasts && g->blocksRaycasts();
        }
        for (Graphic* g : o.getComponents<Graphic>())
            if (g->enabled()) out.push_back({g, nearest, effect.alpha, effect.blocksRaycasts, effect.interactable});
        for (size_t i = 0; i < t.children().size(); ++i) walk(*t.children()[i], nearest, effect);
    }
};

}  // namespace

// The list holds plain pointers, so it is good only until one of the objects in it is destroyed.
void UiSystem::layout() {
    elements_.clear();
    Walker w{screenSize(), elements_};
    for (Canvas* c : rootCanvases()) w.walk(c->transform(), c, {});
}

// Runs layout() first, which rebuilds the element list, so references into elements() taken before
// the call become invalid.
void UiSystem::raycastAll(Vec2 p, std::vector<RaycastResult>& out, const Canvas* only) {
    out.clear();
    layout();
    // The list is in drawing order, so going backwards yields the topmost element first. The index
    // is also reported as the depth.
    for (size_t i = elements_.size(); i-- > 0;) {
        const Element& e = elements_[i];
        if (only && e.canvas != only) continue;
        if (!e.blocksRaycasts || !e.graphic->raycastTarget()) continue;
        if (!e.canvas || !e.canvas->receivesTouches()) continue;
        if (!e.graphic->hitTest(p)) continue;
        out.push_back({e.graphic, &e.graphic->object(), e.canvas, p, static_cast<int>(i)});
    }
}

// Goes to the back of the list, so an enabled system already registered stays the current one.
void UiSystem::addEventSystem(EventSystem* e) {
    std::erase_if(eventSystems_, [&](const Ref<EventSystem>& r) { return r.gone() || r.get() == e; });
    eventSystems_.push_back(e);
}

void UiSystem::removeEventSystem(EventSystem* e) {
    std::erase_if(eventSystems_, [&](const Ref<EventSystem>& r) { return r.gone() || r.get() == e; });
}

EventSystem* UiSystem::currentEventSystem() const {
    for (auto& r : eventSystems_)
        if (EventSystem* e = r.get(); e && e->isActiveAndEnabled()) return e;
    return nullptr;
}

// Moves the system to the front, registering it if needed. It becomes current only while it is
// active and enabled; null changes nothing.
void UiSystem::setCurrentEventSystem(EventSystem* e) {
    if (!e) return;
    std::erase_if(eventSystems_, [&](const Ref<EventSystem>& r) { return r.gone() || r.get() == e; });
    eventSystems_.insert(eventSystems_.begin(), Ref<EventSystem>(e));
}

FontPtr UiSystem::defaultFont() {
    if (!fontLooked_) {
        // Set before the lookup so that a failure is remembered too: it is logged once and not
        // tried again on each draw.
        fontLooked_ = true;
        defaultFont_ = Font::createDynamic("sans-serif");
        if (!defaultFont_) logError("UiSystem: no font found; texts will not be drawn");
    }
    return defaultFont_;
}

// Keeps weak references, so being listed does not keep a font alive. Each font is listed once.
void UiSystem::noteFontUsed(const FontPtr& f) {
    if (!f) return;
    for (auto& w : fonts_)
        if (w.lock() == f) return;
    fonts_.push_back(f);
}

void UiSystem::draw(SpriteBatch& batch) {
    // Evicting between frames keeps every glyph of this frame valid while it is drawn.
    std::erase_if(fonts_, [](const std::weak_ptr<Font>& w) { return w.expired(); });
    for (auto& w : fonts_)
        if (auto f = w.lock()) f->trim();
    // Laid out anew each frame, so drawing shows the current state of the scene.
    layout();
    UiDrawContext ctx;
    ctx.system = this;
    // A graphic's draw must not call layout() or raycastAll(): both clear the list being iterated
    // here.
    for (const Element& e : elements_) {
        ctx.alpha = e.alpha;
        e.graphic->draw(batch, ctx);
    }
}

}  // namespace engine
