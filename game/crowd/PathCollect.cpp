// PathCollect: world path, point-in-polygon and segment crossing.
#include "game/crowd/PathCollect.h"

#include "engine/core/Transform.h"

// Turns a stored polyline into world points and answers two questions in the x-y plane, ignoring
// z. Both tests are static and never read the stored path, so callers must pass points that
// already share one space. The crossing test solves the two endless lines first, then uses the box
// test to confine the answer to both segments.
std::vector<engine::Vec3> PathCollect::worldPath() const {
    if (!isLocalPosition || m_Path.empty()) return m_Path;
    std::vector<engine::Vec3> out;
    out.reserve(m_Path.size());
    const engine::Transform& t = transform();
    for (const engine::Vec3& p : m_Path) out.push_back(t.transformPoint(p));
    return out;
}

bool PathCollect::IsInPolygon(engine::Vec3 checkPoint, const std::vector<engine::Vec3>& polygonPoints) {
    if (polygonPoints.empty()) return false;
    const float px = checkPoint.x, py = checkPoint.y;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested without
    // repeating the first point.
    for (size_t i = 0, j = polygonPoints.size() - 1; i < polygonPoints.size(); j = i++) {
        const float xi = polygonPoints[i].x, yi = polygonPoints[i].y;
        const float xj = polygonPoints[j].x, yj = polygonPoints[j].y;
        // The lower end counts and the upper does not, so a corner the outline climbs through is
        // counted once. For (1,1) in the square (0,0), (2,0), (2,2), (0,2), only the right edge
        // toggles.
        if (py >= yi && py < yj) {
            if ((py - yi) * (xj - xi) > (px - xi) * (yj - yi)) inside = !inside;
        } else if (py < yi && py >= yj) {
            // On this branch yj - yi is negative, so the comparison turns round.
            if ((py - yi) * (xj - xi) < (px - xi) * (yj - yi)) inside = !inside;
        }
    }
    return inside;
}

bool PathCollect::IsInsideLine(engine::Vec3 start, engine::Vec3 end, float x, float y) {
    const bool inX = (x >= start.x && x <= end.x) || (x >= end.x && x <= start.x);
    const bool inY = (y >= start.y && y <= end.y) || (y >= end.y && y <= start.y);
    return inX && inY;
}

engine::Vec3 PathCollect::FindIntersection(engine::Vec3 a0, engine::Vec3 a1, engine::Vec3 b0, engine::Vec3 b1) {
    const bool aVertical = a0.x == a1.x, bVertical = b0.x == b1.x;
    const bool aHorizontal = a0.y == a1.y, bHorizontal = b0.y == b1.y;
    if ((aVertical && bVertical) || (aHorizontal && bHorizontal)) return {};

    // A slope is only taken of a segment that is not vertical, so no division by zero happens.
    auto slope = [](engine::Vec3 p, engine::Vec3 q) { return (q.y - p.y) / (q.x - p.x); };
    float x, y;
    if (aVertical) {
        const float mB = slope(b0, b1), cB = b0.y - b0.x * mB;
        x = a0.x;
        y = mB * x + cB;
    } else {
        const float mA = slope(a0, a1), cA = a0.y - a0.x * mA;
        if (bVertical) {
            x = b0.x;
            y = mA * x + cA;
        } else {
            const float mB = slope(b0, b1), cB = b0.y - b0.x * mB;
            if (mB == mA) return {};  // parallel: no single crossing
            // For (0,0)-(2,2) and (0,2)-(2,0): (0 - 2) / (-1 - 1) gives x = 1, then y = 1.
            x = (cA - cB) / (mB - mA);
            y = mB * x + cB;
        }
    }
    if (IsInsideLine(a0, a1, x, y) && IsInsideLine(b0, b1, x, y)) return {x, y, 0};
    return {};
}
