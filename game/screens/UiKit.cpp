// Element placement, the screen canvas and the screens' animations.
#include "game/screens/UiKit.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace uikit {

Place Center(float x, float y, float w, float h) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}}; }
Place Top(float x, float y, float w, float h) { return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {x, -y}, {w, h}}; }
Place Bottom(float x, float y, float w, float h) { return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {x, y}, {w, h}}; }
Place Fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }

engine::Object* Node(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p) {
    engine::Object* o = w.createObject(name, parent);
    auto* rt = o->getOrAddComponent<engine::RectTransform>();
    rt->set(p.anchorMin, p.anchorMax, p.pivot, p.position, p.size);
    o->transform().setLocalScale({1, 1, 1});
    return o;
}

engine::UiImage* Image(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p,
                       engine::SpritePtr sprite, engine::Color color) {
    auto* img = Node(w, name, parent, p)->addComponent<engine::UiImage>();
    img->setSprite(std::move(sprite));
    img->setColor(color);
    return img;
}

engine::RawImage* Plain(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p,
                        engine::Color color) {
    auto* img = Node(w, name, parent, p)->addComponent<engine::RawImage>();
    img->setColor(color);
    return img;
}

engine::Text* Label(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p,
                    const std::string& text, int size, engine::Color color, engine::TextAnchor align) {
    auto* t = Node(w, name, parent, p)->addComponent<engine::Text>();
    t->setText(text);
    t->setFontSize(size);
    t->setColor(color);
    t->setAlignment(align);
    t->setRaycastTarget(false);  // labels never swallow the touch meant for their button
    return t;
}

engine::Canvas* ScreenCanvas(engine::World& w, const std::string& name, int sortingOrder, engine::Transform* parent) {
    engine::Object* o = w.createObject(name, parent);
    o->addComponent<engine::RectTransform>();
    auto* canvas = o->addComponent<engine::Canvas>();
    canvas->setRenderMode(engine::Canvas::RenderMode::ScreenSpaceOverlay);
    canvas->setSortingOrder(sortingOrder);
    auto* scaler = o->addComponent<engine::CanvasScaler>();
    scaler->setScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution({kRefWidth, kRefHeight});
    scaler->setScreenMatch(engine::CanvasScaler::ScreenMatch::Expand);
    return canvas;
}

// A screen's canvas takes the screen's size only when it is drawn: in a scene's first frame it
// still has its made-up size (100 units), and what is sized or placed from it would be drawn that
// frame in the wrong place (the backdrop small in the middle of the screen, the title higher than
// in the next frame). Laid out now, the first frame is already right.
namespace {
void LayOutScreenParent(engine::Component& c) {
    if (engine::Transform* up = c.transform().parent())
        if (auto* canvas = up->object().getComponent<engine::Canvas>(); canvas && canvas->isRootCanvas())
            if (auto* ui = c.world().findService<engine::UiSystem>()) canvas->refresh(ui->screenSize());
}
}  // namespace

void CoverParent::update() {
    auto* rt = object().getComponent<engine::RectTransform>();
    if (!rt || aspect <= 0) return;
    LayOutScreenParent(*this);
    engine::Rect parent = rt->parentRect();
    if (parent.width <= 0 || parent.height <= 0) return;
    float w = parent.width, h = parent.width / aspect;
    if (h < parent.height) {
        h = parent.height;
        w = h * aspect;
    }
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->setSizeDelta({w, h});
}

engine::Screen::Insets SafeArea::Edges(engine::Vec2 screenPx, engine::Screen::Insets in, float scale, float margin) {
    if (!(scale > 0)) scale = 1;
    // A screen taller than 16:9 is a modern phone: its corners are rounded and a status bar or a
    // notch sits at the top, whether or not anyone told us.
    if (screenPx.x > 0 && screenPx.y / screenPx.x > 1.9f) {
        in.top = std::max(in.top, screenPx.y * 0.035f);
        in.bottom = std::max(in.bottom, screenPx.y * 0.015f);
    }
    return {in.left / scale + margin, in.top / scale + margin, in.right / scale + margin, in.bottom / scale + margin};
}

engine::Screen::Insets SafeArea::edges() const {
    engine::Screen& screen = world().service<engine::Screen>();
    // Pixels per canvas unit come from the canvas itself: the parent's rectangle may not have been
    // laid out for this screen yet (a fresh node is a default square).
    float scale = 1;
    for (engine::Transform* t = &transform(); t; t = t->parent())
        if (auto* canvas = t->object().getComponent<engine::Canvas>()) {
            scale = canvas->scaleFactor();
            break;
        }
    return Edges(screen.size(), screen.safeArea(), scale, margin);
}

void SafeArea::lateUpdate() {
    auto* rt = object().getComponent<engine::RectTransform>();
    if (!rt) return;
    const engine::Screen::Insets e = edges();
    rt->setAnchors({0, 0}, {1, 1});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({-(e.left + e.right), -(e.top + e.bottom)});
    rt->setAnchoredPosition({(e.left - e.right) / 2, (e.bottom - e.top) / 2});
}

void TallSpread::lateUpdate() {
    auto* rt = object().getComponent<engine::RectTransform>();
    if (!rt) return;
    LayOutScreenParent(*this);
    const float extra = std::max(0.f, rt->parentRect().height - kRefHeight);
    rt->setAnchoredPosition({rt->anchoredPosition().x, baseY + share * extra});
}

void Spread(engine::Object& o, float share) {
    auto* spread = o.addComponent<TallSpread>();
    if (auto* rt = o.getComponent<engine::RectTransform>()) spread->baseY = rt->anchoredPosition().y;
    spread->share = share;
}

engine::Object* SafeNode(engine::World& w, const std::string& name, engine::Transform* parent, float margin) {
    engine::Object* o = Node(w, name, parent, Fill());
    o->addComponent<SafeArea>()->margin = margin;
    return o;
}

engine::TweenHandle FadeTo(engine::Graphic& g, float alpha, float duration, engine::Ease ease) {
    engine::Graphic* p = &g;
    return g.world()
        .tweens()
        .to<float>(&g.object(), [p] { return p->alpha(); }, [p](float a) { p->setAlpha(a); }, alpha, duration)
        .ease(ease);
}

engine::TweenHandle FadeTo(engine::CanvasGroup& g, float alpha, float duration, engine::Ease ease) {
    engine::CanvasGroup* p = &g;
    return g.world()
        .tweens()
        .to<float>(&g.object(), [p] { return p->alpha(); }, [p](float a) { p->setAlpha(a); }, alpha, duration)
        .ease(ease);
}

engine::TweenHandle ScaleTo(engine::Transform& t, float scale, float duration, engine::Ease ease) {
    return t.object().world().tweens().scale(t, {scale, scale, scale}, duration).ease(ease);
}

engine::TweenHandle AnchoredYTo(engine::RectTransform& r, float y, float duration, engine::Ease ease) {
    engine::RectTransform* p = &r;
    return r.world()
        .tweens()
        .to<float>(&r.object(), [p] { return p->anchoredPosition().y; },
                   [p](float v) { p->setAnchoredPosition({p->anchoredPosition().x, v}); }, y, duration)
        .ease(ease);
}

engine::TweenHandle Pulse(engine::Transform& t, float scale, float period) {
    return ScaleTo(t, scale, period, engine::Ease::Linear).loops(-1, engine::LoopType::Yoyo);
}

void StopAnims(engine::Object& o) { o.world().tweens().killTarget(&o); }

}  // namespace uikit
