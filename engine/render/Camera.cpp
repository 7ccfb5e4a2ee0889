// Camera view and point conversions.
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace engine {

Renderer& Camera::renderer() const {
    // Looked up on first use and kept, so the per-point conversions don't repeat the service
    // lookup.
    if (!renderer_) renderer_ = &world().service<Renderer>();
    return *renderer_;
}

void Camera::setOrthographicSize(float size) {
    // Written as a negation so that NaN is refused too. A size above 0 keeps the view's height
    // from being a zero divisor in worldToViewportPoint.
    if (!(size > 0)) {
        logWarning("Camera: orthographic size " + std::to_string(size) + " refused; keeping " +
                   std::to_string(orthographicSize_));
        return;
    }
    orthographicSize_ = size;
}

int Camera::pixelWidth() const { return renderer().screenWidth(); }
int Camera::pixelHeight() const { return renderer().screenHeight(); }

float Camera::aspect() const {
    if (aspectOverride_ > 0) return aspectOverride_;
    int w = pixelWidth(), h = pixelHeight();
    // A screen without height counts as square instead of dividing by zero.
    return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.f;
}

Rect Camera::viewRect() const {
    Vec3 c = transform().position();
    // Size 5 on a 720x1280 screen has aspect 0.5625, so hw is 2.8125 and the view is 5.625 x 10
    // units around the camera.
    float hh = orthographicSize_, hw = orthographicSize_ * aspect();
    return {c.x - hw, c.y - hh, 2 * hw, 2 * hh};
}

Vec3 Camera::worldToViewportPoint(Vec3 p) const {
    Rect v = viewRect();
    // The camera's own x and y land at 0.5, 0.5. With the camera at z -10, a point at z 0 gets z
    // 10.
    return {(p.x - v.x) / v.width, (p.y - v.y) / v.height, p.z - transform().position().z};
}

// Undoes worldToViewportPoint: z comes in as a distance from the camera and leaves as a world z.
Vec3 Camera::viewportToWorldPoint(Vec3 p) const {
    Rect v = viewRect();
    return {v.x + p.x * v.width, v.y + p.y * v.height, transform().position().z + p.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 p) const {
    return {p.x * static_cast<float>(pixelWidth()), p.y * static_cast<float>(pixelHeight()), p.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 p) const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // An empty screen gives 0 instead of a division by zero.
    return {w > 0 ? p.x / w : 0.f, h > 0 ? p.y / h : 0.f, p.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const { return viewportToScreenPoint(worldToViewportPoint(p)); }
Vec3 Camera::screenToWorldPoint(Vec3 p) const { return viewportToWorldPoint(screenToViewportPoint(p)); }

void Camera::onEnable() { renderer().addCamera(this); }
void Camera::onDisable() {
    // Tests the cached pointer instead of calling renderer(), so a camera that never reached the
    // renderer doesn't look it up just to leave.
    if (renderer_) renderer_->removeCamera(this);
}

}  // namespace engine
