// Canvases (the roots that interface elements are drawn and touched on), the scaler that fits a
// reference resolution to the screen, and canvas groups (alpha and input for a whole subtree).
//
// A root canvas owns its object's RectTransform: each layout it becomes the screen divided by the
// scale factor, placed so that canvas units times the factor are screen pixels (origin bottom-left).
// Under it, world positions are therefore screen pixels whatever the render mode.
//
// Draw order between canvases: camera canvases first (farther plane first), then overlay canvases;
// within each kind by sorting order, then in the order they were enabled. Within a canvas, the
// hierarchy in sibling order: later is drawn over earlier.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

    RenderMode renderMode() const { return renderMode_; }
    void setRenderMode(RenderMode m) { renderMode_ = m; }
    // The camera of a camera canvas; drawing does not depend on it beyond the order, but game code
    // that places things relative to the camera reads it back.
    Camera* worldCamera() const { return camera_.get(); }
    void setWorldCamera(Camera* c) { camera_ = c; }
    // Distance in front of the camera; a farther camera canvas is drawn under a nearer one.
    float planeDistance() const { return planeDistance_; }
    void setPlaneDistance(float d) { planeDistance_ = d; }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int o) { sortingOrder_ = o; }

    // Canvas units to screen pixels. A scaler on the same object decides it; otherwise the value set
    // here (1 by default; 0 or less is refused with a warning). A nested canvas answers its root's.
    float scaleFactor() const;
    void setScaleFactor(float f);

    // Whether the canvas's graphics take touches at all (the canvas's touch receiver).
    bool receivesTouches() const { return receivesTouches_; }
    void setReceivesTouches(bool on) { receivesTouches_ = on; }

    bool isRootCanvas() const;
    RectTransform& rectTransform();

    // Sizes and places a root canvas for the present screen; nested canvases only lay out.
    void refresh(Vec2 screenSize);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    uint64_t enableSequence() const { return enableSequence_; }

private:
    friend class UiSystem;
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> camera_;
    float planeDistance_ = 100.f;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1.f;
    bool receivesTouches_ = true;
    uint64_t enableSequence_ = 0;
    Ref<RectTransform> rect_;
};

// Fits a layout made for a reference resolution to any screen.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    // Expand: the smaller of the width and height ratios, so the whole reference area always fits
    // on screen. Shrink: the larger. MatchWidthOrHeight: between the two ratios on a log scale,
    // by `match` (0 follows the width, 1 the height).
    enum class ScreenMatch { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode m) { scaleMode_ = m; }
    Vec2 referenceResolution() const { return reference_; }
    // Components of 0 or less are refused with a warning (the old value stays).
    void setReferenceResolution(Vec2 r);
    ScreenMatch screenMatch() const { return match_; }
    void setScreenMatch(ScreenMatch m) { match_ = m; }
    float matchWidthOrHeight() const { return matchValue_; }
    void setMatchWidthOrHeight(float v) { matchValue_ = clamp01(v); }
    // ConstantPixelSize only.
    float constantScaleFactor() const { return constant_; }
    void setConstantScaleFactor(float f) { constant_ = f > 0 ? f : constant_; }

    // The factor for a screen of this size; 1 for an empty screen.
    float scaleFactorFor(Vec2 screenSize) const;

private:
    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    Vec2 reference_{768, 1136};
    ScreenMatch match_ = ScreenMatch::Expand;
    float matchValue_ = 0;
    float constant_ = 1;
};

// Alpha and input for a whole subtree: the alphas of nested groups multiply into every graphic
// below; a group that does not block raycasts lets touches through all its graphics; a group
// that is not interactable switches off every button, toggle and field below. A group that
// ignores its parents starts afresh.
class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = clamp01(a); }
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    // What the enabled groups on and above `t` allow, nearest first, up to the canvas.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect effectOn(const Transform& t);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
