// One node of the fixed-depth quad tree: its area in tree coordinates, its four quarters and, in
// leaves only, the objects it holds.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"

class BaseGameObj;

// Areas follow engine::Rect: lower edges inside, upper edges outside, so every point of the tree's
// area lies in exactly one leaf; two areas overlap only when each one's maximum is strictly greater
// than the other's minimum on both axes (touching edges do not overlap).
class GridNode {
public:
    engine::Rect rect;  // tree coordinates
    // The quarters: lower-left, lower-right, upper-left, upper-right. A leaf has none; an inner node
    // has all four.
    std::unique_ptr<GridNode> node1, node2, node3, node4;
    GridNode* parentNode = nullptr;  // none for the root
    // Made on the first insertion, so only leaves that ever received an object have one; an emptied
    // list stays. Objects take themselves out when destroyed, so no entry ever dangles.
    std::optional<std::vector<BaseGameObj*>> baseGameObjs;

    GridNode() = default;
    GridNode(const GridNode&) = delete;
    GridNode& operator=(const GridNode&) = delete;

    bool IsLeaf() const { return !node1; }

    // Whether the area holds the object's world position, shifted into tree coordinates.
    bool CheckRectIntersect(const BaseGameObj& obj) const;
    // Whether the area holds the world point (pos.x, pos.y), shifted into tree coordinates.
    bool CheckRectIntersect(engine::Vec3 pos) const;
    // Whether the area overlaps `r`, given in tree coordinates (no shift).
    bool CheckRectIntersect(const engine::Rect& r) const;
    // Circle queries are not supported by this tree: always false.
    bool CheckRadius(engine::Vec3 center, float radius) const;

    // The recursive steps of the tree's operations. AddObj and RemoveObj answer false only when the
    // object's position lies outside this node; an inner node answers true after offering it to its
    // quarters in order. RemoveObj follows the object's current position.
    void Clear();
    bool AddObj(BaseGameObj* obj);
    bool RemoveObj(BaseGameObj* obj);
    // Appends the objects of every leaf overlapping `r` (tree coordinates), leaf by leaf in quarter
    // order at every level, each leaf's objects in insertion order.
    void Search(std::vector<BaseGameObj*>& objs, const engine::Rect& r) const;

    // Takes `obj` out of this node's list if it is there, and clears its gridNode if it pointed here.
    bool Detach(BaseGameObj* obj);
};
