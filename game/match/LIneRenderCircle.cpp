#include "game/match/LIneRenderCircle.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/LineRenderer.h"

namespace {
// Degrees to radians as the border has always been drawn, in single precision.
constexpr float kDegToRad = 0.017453292f;

int usableSegments(int n) {
    if (n >= 1) return n;
    engine::logError("LIneRenderCircle: n = " + std::to_string(n) + " segments cannot make a circle; using 36");
    return 36;
}
}  // namespace

std::vector<engine::Vec3> LIneRenderCircle::CirclePoints(int n, float r) {
    n = usableSegments(n);
    std::vector<engine::Vec3> out(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // Kept in this order of operations, so each point is the same to the last bit everywhere.
        float a = static_cast<float>(i) * 360.f / static_cast<float>(n) * kDegToRad;
        out[static_cast<size_t>(i)] = {r * std::sin(a), r * std::cos(a), 0};
    }
    return out;
}

void LIneRenderCircle::start() {
    _line = object().getComponent<engine::LineRenderer>();
    if (!_line) {
        engine::logError("LIneRenderCircle: object \"" + object().name() + "\" has no line renderer; nothing is drawn");
        return;
    }
    if (n < 1) n = usableSegments(n);
    _line->setPositionCount(n + 1);
}

void LIneRenderCircle::update() {
    if (_line) Redraw();
}

void LIneRenderCircle::Redraw() {
    if (!_line) _line = object().getComponent<engine::LineRenderer>();
    if (!_line) return;
    if (n < 1) n = usableSegments(n);
    _line->setPositions(CirclePoints(n, r));
}
