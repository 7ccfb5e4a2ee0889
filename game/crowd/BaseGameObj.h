// A scene object kind that the quad tree can hold: it remembers its leaf and moves itself to a new
// one when it leaves its cell.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Transform;
}
class GridNode;

class BaseGameObj : public engine::Component {
public:
    engine::Transform* trans = nullptr;  // cached at creation
    GridNode* gridNode = nullptr;        // the leaf holding this object; none while not in the tree

    void awake() override;
    // A destroyed object leaves the tree, so the tree's lists never hold a dead object.
    void onDestroy() override;

    // Call after moving: when the object has left its leaf's area it is taken out of that leaf and
    // added again from the root (landing nowhere if it left the covered area). Does nothing while
    // the object is not in the tree.
    void UpdateQuadTree();

    // World position; usable even before the creation hook has cached `trans`.
    engine::Vec3 Position() const;
};
