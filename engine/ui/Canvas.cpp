// Canvases, the reference-resolution scaler and canvas groups.
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// Fits root canvases to the screen and works out what the groups above an element allow. refresh()
// takes its factor from an enabled CanvasScaler on the same object, or else from the canvas's own
// value, and writes size, scale and position into the transform; a nested canvas only applies its
// layout. scaleFactor() gives the same factor to callers that have no screen size at hand, by
// asking UiSystem for it. CanvasGroup::effectOn() stands apart: it walks the parents anew on every
// call.
void Canvas::awake() { rectTransform(); }

RectTransform& Canvas::rectTransform() {
    if (!rect_) rect_ = object().getOrAddComponent<RectTransform>();
    return *rect_.get();
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->object().getComponent<Canvas>()) return false;
    return true;
}

float Canvas::scaleFactor() const {
    // Canvases in between are passed over, as isRootCanvas() fails for them. The root finds no
    // canvas above itself, so the call goes one level deep.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* above = t->object().getComponent<Canvas>(); above && above->isRootCanvas()) return above->scaleFactor();
    if (CanvasScaler* s = object().getComponent<CanvasScaler>(); s && s->enabled())
        if (UiSystem* ui = world().findService<UiSystem>()) return s->scaleFactorFor(ui->screenSize());
    return scaleFactor_;
}

void Canvas::setScaleFactor(float f) {
    // Negated so that NaN, which fails every comparison, is refused as well.
    if (!(f > 0)) {
        logWarning("Canvas: scale factor must be above 0; keeping " + std::to_string(scaleFactor_));
        return;
    }
    scaleFactor_ = f;
}

void Canvas::refresh(Vec2 screen) {
    RectTransform& rt = rectTransform();
    if (!isRootCanvas()) {
        rt.applyLayout();
        return;
    }
    float s = 1;
    if (CanvasScaler* sc = object().getComponent<CanvasScaler>(); sc && sc->enabled())
        s = sc->scaleFactorFor(screen);
    else
        s = scaleFactor_;
    // The root covers the screen: size in canvas units, centre at the screen's centre.
    Vec2 size{screen.x / s, screen.y / s};
    // From here on each value is compared first, so a setter runs only on a difference.
    if (rt.anchorMin() != Vec2{0.5f, 0.5f} || rt.anchorMax() != Vec2{0.5f, 0.5f}) rt.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    if (rt.pivot() != Vec2{0.5f, 0.5f}) rt.setPivot({0.5f, 0.5f});
    if (rt.sizeDelta() != size) rt.setSizeDelta(size);
    Transform& t = transform();
    Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
    // Cancels the parent's scale: a factor of 2 under a parent scaled by 4 gives a local scale of
    // 0.5. A parent scale near 0 cannot be cancelled, so the factor is then used as it is.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    Vec3 wantScale{div(s, parentScale.x), div(s, parentScale.y), t.localScale().z};
    if (t.localScale() != wantScale) t.setLocalScale(wantScale);
    if (t.rotation() != 0) t.setRotation(0);
    Vec3 p = t.position();
    if (p.x != screen.x * 0.5f || p.y != screen.y * 0.5f) t.setPosition({screen.x * 0.5f, screen.y * 0.5f, p.z});
}

void Canvas::onEnable() {
    world().service<UiSystem>().addCanvas(this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = world().findService<UiSystem>()) ui->removeCanvas(this);
}

void CanvasScaler::setReferenceResolution(Vec2 r) {
    if (!(r.x > 0) || !(r.y > 0)) {
        logWarning("CanvasScaler: a reference resolution needs both sides above 0");
        return;
    }
    reference_ = r;
}

float CanvasScaler::scaleFactorFor(Vec2 screen) const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize) return constant_;
    if (!(screen.x > 0) || !(screen.y > 0)) return 1;
    // With the default 768x1136 reference, a 1536x1136 screen gives ratios 2 and 1: Expand answers
    // 1, Shrink 2, and a match value of 0.5 about 1.41.
    float wr = screen.x / reference_.x, hr = screen.y / reference_.y;
    switch (match_) {
        case ScreenMatch::Expand:
            return std::fmin(wr, hr);
        case ScreenMatch::Shrink:
            return std::fmax(wr, hr);
        case ScreenMatch::MatchWidthOrHeight:
            break;
    }
    return std::exp2(lerpf(std::log2(wr), std::log2(hr), matchValue_));
}

CanvasGroup::Effect CanvasGroup::effectOn(const Transform& start) {
    Effect e;
    for (const Transform* t = &start; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->object().getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            e.alpha *= g->alpha_;
            e.interactable = e.interactable && g->interactable_;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts_;
            if (g->ignoreParentGroups_) stop = true;
        }
        // Checked after the inner loop, so other groups on the same object still count.
        if (stop) break;
    }
    return e;
}

}  // namespace engine
