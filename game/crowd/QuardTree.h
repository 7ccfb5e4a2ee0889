// The process-wide, fixed-depth quad tree over a rectangle of the map centred on the world origin,
// which finds the objects near a rectangle without testing every object.
#pragma once

#include <memory>
#include <vector>

#include "game/crowd/GridNode.h"
#include "engine/core/Math.h"

class BaseGameObj;

// The whole node structure is built at Init (every node split down to a fixed level) and never
// changes afterwards; objects live only in the leaves and each remembers its leaf (BaseGameObj's
// gridNode), so moving is cheap. Search hands back the contents of every leaf overlapping the
// query, without testing the objects themselves.
//
// Tree coordinates: the tree covers (0, 0, width, height) and a world point (x, y) sits at
// (x + width / 2, y + height / 2). Every operation shifts positions and query rectangles so.
//
// Single game thread only; Search reuses one result list, so it is not reentrant.
class QuardTree {
public:
    using GridNode = ::GridNode;

    // The single tree, made on first use; it lives until the process ends.
    static QuardTree& GetInstance();

    // Size of the covered area, shared with GridNode's position tests.
    static inline float width = 1;
    static inline float height = 1;

    // Deepest split level Init accepts: 65,536 leaves (about 87,000 nodes), cells of 0.3 units on
    // the whole map; deeper only costs memory, every level quadrupling it.
    static constexpr int kLevelCap = 7;

    // Builds the tree: the root (0, 0, w, h) is always split, and each node with fewer than `level`
    // ancestors splits its quarters too, so there are 4^(level + 1) leaves for level >= 0 (4 for any
    // level below). A second Init replaces the structure: objects held before are let go (their
    // gridNode cleared) and must be added again. A level above kLevelCap is logged and capped.
    void Init(int level, float w, float h);
    // Empties every leaf and clears its objects' gridNode; the structure stays.
    void Reset();
    // Inserts at the object's current position; outside the covered area it is not inserted and its
    // gridNode stays unset. An object already in the tree leaves its old leaf first, so no object is
    // ever listed twice.
    void AddObj(BaseGameObj* obj);
    // Removes the object from the leaf at its current position; an object that moved to another
    // cell since it was added is not found this way (BaseGameObj::UpdateQuadTree handles moves).
    void RemoveObj(BaseGameObj* obj);
    // The objects of all leaves overlapping `rect`, a world rectangle; leaves that only touch it
    // along an edge are left out. The list is the tree's own and is overwritten by the next search.
    std::vector<BaseGameObj*>& Search(engine::Rect rect);

    bool initialised() const { return _rootNode != nullptr; }
    GridNode* rootNode() const { return _rootNode.get(); }
    int maxLevel() const { return _maxLevel; }

    QuardTree(const QuardTree&) = delete;
    QuardTree& operator=(const QuardTree&) = delete;
    ~QuardTree();

private:
    QuardTree() = default;
    void Split(GridNode& node, int ancestors);
    bool RequireRoot(const char* operation) const;

    static inline std::unique_ptr<QuardTree> _instance;
    std::unique_ptr<GridNode> _rootNode;
    int _maxLevel = 0;
    std::vector<BaseGameObj*> _searchList;
};
