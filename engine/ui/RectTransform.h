// The rectangle of an interface element, placed inside its parent's rectangle by anchors, a pivot,
// an anchored position and a size delta. It lives beside the object's Transform and drives that
// Transform's local position, so everything under a canvas has its world placement in the canvas's
// space (screen pixels for the canvases of this toolkit). Local scale, rotation and sibling order
// (drawing order: later siblings are drawn over earlier ones) stay the Transform's.
//
//   anchorMin/anchorMax  corners of the anchor box, as fractions of the parent's rectangle
//   pivot                the point of this rectangle that anchoredPosition places (fractions)
//   anchoredPosition     pivot position relative to the anchor box's point under the pivot
//   sizeDelta            this size minus the anchor box's size (the size itself when the anchors meet)
//
// Setting the Transform's local position directly also works: the anchored position follows it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform : public Component {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 v);
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 v);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 v);
    // Anchors, pivot, position and size in one call: the usual way builders place an element.
    void set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);
    // Anchors at the parent's corners, no margin: the element fills its parent.
    void stretchToParent();

    // This rectangle in its own space: the pivot at the origin.
    Rect rect() const;
    Vec2 size() const;
    // The parent's rectangle in the parent's own space; an empty rectangle at the origin when the
    // parent is no interface element.
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;

    // Corners in world space (the canvas's pixels), counter-clockwise from the bottom-left.
    void worldCorners(Vec2 (&corners)[4]) const;
    // The axis-aligned bounds of the world corners.
    Rect worldRect() const;
    // Whether a world point lies inside the rectangle (rotation and scale respected). A rectangle
    // scaled to nothing contains no point.
    bool containsWorldPoint(Vec2 p) const;

    // Writes the local position that the anchors imply for the parent's present rectangle; the
    // canvas calls it top-down before drawing and hit testing, so anchored elements follow a
    // resized screen.
    void applyLayout();

    void awake() override;

private:
    Vec2 anchorReference() const;  // the anchor box's point under the pivot, parent space
    void sync() const;             // adopts a local position set directly on the Transform
    void write();

    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    mutable Vec2 anchored_{};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 written_{};      // the local position this rectangle last wrote
    mutable bool wrote_ = false;
};

}  // namespace engine
