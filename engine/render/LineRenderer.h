// The line renderer: a polyline of a given width and colour through a list of points, with mitred
// joins, optionally closed into a loop. Points are world positions unless useWorldSpace is off,
// in which case they are in the object's own space and follow its transform.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace engine {

class LineRenderer : public Drawable {
public:
    void setPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
    const std::vector<Vec3>& positions() const { return positions_; }
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops points from the end.
    void setPositionCount(int count);
    // Out-of-range indices are ignored with an error line.
    void setPosition(int index, Vec3 position);
    Vec3 getPosition(int index) const;

    float width() const { return width_; }
    void setWidth(float w) { width_ = w; }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    // Joins the last point back to the first. A line whose last point repeats its first is drawn
    // closed as well, so the seam gets a proper join either way.
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool useWorldSpace() const { return worldSpace_; }
    void setUseWorldSpace(bool on) { worldSpace_ = on; }

protected:
    void draw(SpriteBatch& batch, const Rect& view) override;

private:
    std::vector<Vec3> positions_;
    std::vector<Vec2> scratch_;
    float width_ = 0.1f;
    Color color_ = Color::white();
    bool loop_ = false;
    bool worldSpace_ = true;
};

}  // namespace engine
