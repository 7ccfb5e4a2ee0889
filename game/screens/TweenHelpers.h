// The few interface animations the match display and the result popup use, written once: an
// anchored x, an alpha (of a graphic or a canvas group) and a uniform scale, each returning the
// tween so callers can add a delay, an easing or callbacks.
#pragma once

#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace screens_anim {

inline engine::TweenHandle AnchoredX(engine::RectTransform& rt, float to, float duration) {
    engine::RectTransform* r = &rt;
    return rt.world().tweens().to<float>(
        r, [r] { return r->anchoredPosition().x; },
        [r](float x) { r->setAnchoredPosition({x, r->anchoredPosition().y}); }, to, duration);
}

inline engine::TweenHandle Alpha(engine::Graphic& g, float to, float duration) {
    engine::Graphic* p = &g;
    return g.world().tweens().to<float>(p, [p] { return p->alpha(); }, [p](float a) { p->setAlpha(a); }, to, duration);
}

inline engine::TweenHandle Alpha(engine::CanvasGroup& g, float to, float duration) {
    engine::CanvasGroup* p = &g;
    return g.world().tweens().to<float>(p, [p] { return p->alpha(); }, [p](float a) { p->setAlpha(a); }, to, duration);
}

inline engine::TweenHandle UniformScale(engine::Transform& t, float to, float duration) {
    return t.object().world().tweens().scale(t, {to, to, to}, duration);
}

}  // namespace screens_anim
