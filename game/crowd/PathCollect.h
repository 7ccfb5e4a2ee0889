// A polyline held by a scene object, with point-in-polygon and segment-crossing tests.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class PathCollect : public engine::Component {
public:
    std::vector<engine::Vec3> m_Path;  // scene data
    bool isClosed = false;             // whether the last point joins the first; scene data only
    bool isLocalPosition = true;       // whether m_Path is relative to this object's transform

    // The path in world space: m_Path as it is when it is already world space (or empty),
    // otherwise every point through the full local-to-world map (position, rotation and scale).
    std::vector<engine::Vec3> worldPath() const;

    // Even-odd crossing rule in the x-y plane. Products replace the usual division, so horizontal
    // edges need no special case. Boundary points fall to one side by a fixed rule (on an
    // axis-aligned box: lower and left edges inside, upper and right edges outside). An empty
    // polygon holds nothing.
    static bool IsInPolygon(engine::Vec3 checkPoint, const std::vector<engine::Vec3>& polygonPoints);

    // The crossing point (z = 0) of segments A and B, ends included; the zero vector when they do
    // not cross, when both are vertical or both horizontal, and when they are parallel. A crossing
    // at the origin therefore reads the same as none.
    static engine::Vec3 FindIntersection(engine::Vec3 lineAStart, engine::Vec3 lineAEnd, engine::Vec3 lineBStart,
                                         engine::Vec3 lineBEnd);

private:
    // Whether (x, y) lies within the box spanned by the two ends, inclusive, in either order.
    static bool IsInsideLine(engine::Vec3 start, engine::Vec3 end, float x, float y);
};
