// The orthographic camera: what part of the world fills the screen, and conversions between world
// points, screen pixels (origin bottom-left) and the viewport (0..1).
//
// The camera looks along +z from its transform's position; its rotation and scale are ignored.
// Its view is 2 x orthographicSize world units tall and aspect times that wide, the aspect being
// the screen's unless set. Depth (z) decides draw order, not visibility: nearClipPlane and
// farClipPlane are reported for code that places things relative to the camera, but the world
// pass draws every z.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Renderer;

class Camera : public Component {
public:
    float orthographicSize() const { return orthographicSize_; }
    // Half the view's height in world units; values of 0 or less are refused with a warning.
    void setOrthographicSize(float size);

    // Width over height: the screen's, unless set to a value above 0.
    float aspect() const;
    void setAspect(float aspect) { aspectOverride_ = aspect; }
    void resetAspect() { aspectOverride_ = 0; }

    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color c) { background_ = c; }

    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float d) { near_ = d; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float d) { far_ = d; }

    // The screen size in pixels the camera renders to.
    int pixelWidth() const;
    int pixelHeight() const;

    // The world rectangle in view.
    Rect viewRect() const;
    // Screen points are in pixels from the bottom-left; their z is the distance in front of the
    // camera along z (world z minus the camera's z).
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;
    Vec3 viewportToScreenPoint(Vec3 viewport) const;

    void onEnable() override;
    void onDisable() override;

private:
    Renderer& renderer() const;

    float orthographicSize_ = 5.f;
    float aspectOverride_ = 0;
    Color background_{0.19f, 0.30f, 0.47f, 1.f};
    float near_ = 0.3f;
    float far_ = 1000.f;
    mutable Renderer* renderer_ = nullptr;
};

}  // namespace engine
