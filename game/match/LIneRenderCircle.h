// The drawn border of the shrinking zone: a circle of radius r around its object's origin, kept on
// the object's line renderer as a closed polyline of n segments.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class LineRenderer;
}

class LIneRenderCircle : public engine::Component {
public:
    int n = 36;
    float r = 10;
    engine::LineRenderer* _line = nullptr;

    void start() override;
    void update() override;
    // Draws the circle of the current r now, whether or not the component is on: the zone calls
    // it as it freezes the border, so a border frozen in the frame it appeared still shows.
    void Redraw();

    // The n + 1 points of a circle of radius r: clockwise from (0, r), the last closing on the
    // first. Fewer than one segment is refused with an error line and drawn with 36.
    static std::vector<engine::Vec3> CirclePoints(int n, float r);
};
