// The quad tree and its nodes: building, insertion, removal, search and reset.
#include "game/crowd/QuardTree.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/crowd/BaseGameObj.h"
#include "engine/core/Log.h"

namespace {

// Files object pointers into the leaves of a four-way tree of rectangles and gathers them again
// leaf by leaf. Init lays out the nodes; adding, removing and searching then descend from the
// root, skipping branches whose rectangle does not match. A leaf lists its objects and each object
// points back to its leaf, so the two must change together. Positions are shifted by half the
// shared width and height at every test, which therefore have to agree with the root's rectangle.
engine::Vec2 ToTree(engine::Vec3 world) {
    return {world.x + QuardTree::width * 0.5f, world.y + QuardTree::height * 0.5f};
}

}  // namespace

// --- GridNode -------------------------------------------------------------------------------

bool GridNode::CheckRectIntersect(const BaseGameObj& obj) const { return CheckRectIntersect(obj.Position()); }

bool GridNode::CheckRectIntersect(engine::Vec3 pos) const { return rect.contains(ToTree(pos)); }

bool GridNode::CheckRectIntersect(const engine::Rect& r) const {
    return rect.xMax() > r.x && r.xMax() > rect.x && rect.yMax() > r.y && r.yMax() > rect.y;
}

bool GridNode::CheckRadius(engine::Vec3, float) const { return false; }

void GridNode::Clear() {
    // A list is only created in a leaf, so a node that has one needs no walk into children.
    if (baseGameObjs) {
        for (BaseGameObj* o : *baseGameObjs) o->gridNode = nullptr;
        baseGameObjs->clear();
        return;
    }
    for (GridNode* c : {node1.get(), node2.get(), node3.get(), node4.get()})
        if (c) c->Clear();
}

bool GridNode::AddObj(BaseGameObj* obj) {
    if (!CheckRectIntersect(*obj)) return false;
    if (IsLeaf()) {
        if (!baseGameObjs) baseGameObjs.emplace();
        baseGameObjs->push_back(obj);
        obj->gridNode = this;
    } else {
        // The chain stops at the first quarter that accepts, so one call files the object in one
        // leaf at most.
        node1->AddObj(obj) || node2->AddObj(obj) || node3->AddObj(obj) || node4->AddObj(obj);
    }
    return true;
}

bool GridNode::RemoveObj(BaseGameObj* obj) {
    if (!CheckRectIntersect(*obj)) return false;
    if (IsLeaf())
        Detach(obj);
    else
        node1->RemoveObj(obj) || node2->RemoveObj(obj) || node3->RemoveObj(obj) || node4->RemoveObj(obj);
    return true;
}

// Looks through this leaf's list without checking the position, so it still works after the object
// has moved away. When the object is not listed, its back pointer is cleared only if it names this
// node; a pointer to another leaf is left alone.
bool GridNode::Detach(BaseGameObj* obj) {
    bool found = false;
    if (baseGameObjs) {
        auto it = std::find(baseGameObjs->begin(), baseGameObjs->end(), obj);
        if (it != baseGameObjs->end()) {
            baseGameObjs->erase(it);  // erase, not swap: the remaining objects keep insertion order
            found = true;
        }
    }
    if (found || obj->gridNode == this) obj->gridNode = nullptr;
    return found;
}

void GridNode::Search(std::vector<BaseGameObj*>& objs, const engine::Rect& r) const {
    // Quarters lie within their parent, so a miss here rules out the whole branch.
    if (!CheckRectIntersect(r)) return;
    if (baseGameObjs) {
        objs.insert(objs.end(), baseGameObjs->begin(), baseGameObjs->end());
        return;
    }
    // A leaf that never received an object has neither list nor children; without this return the
    // calls below would go through null pointers.
    if (IsLeaf()) return;
    node1->Search(objs, r);
    node2->Search(objs, r);
    node3->Search(objs, r);
    node4->Search(objs, r);
}

// --- QuardTree ------------------------------------------------------------------------------

QuardTree& QuardTree::GetInstance() {
    // std::make_unique cannot reach the private constructor, hence the plain new.
    if (!_instance) _instance.reset(new QuardTree());
    return *_instance;
}

QuardTree::~QuardTree() {
    // Objects that outlive the tree must not point into freed nodes.
    if (_rootNode) _rootNode->Clear();
}

bool QuardTree::RequireRoot(const char* operation) const {
    if (_rootNode) return true;
    engine::logError(std::string("QuardTree: ") + operation + " before Init; ignored");
    return false;
}

void QuardTree::Init(int level, float w, float h) {
    if (level > kLevelCap) {
        engine::logError("QuardTree: split level " + std::to_string(level) + " is too deep; using " +
                         std::to_string(kLevelCap));
        level = kLevelCap;
    }
    // Written as !(w > 0) so that NaN is caught too. The message does not stop the build.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        engine::logError("QuardTree: covered area " + std::to_string(w) + " x " + std::to_string(h) +
                         " holds no point; nothing will be inserted");
    // Let go of the objects of the old structure before it is freed.
    if (_rootNode) _rootNode->Clear();
    // These change together with the root below, because ToTree shifts by them while the nodes
    // compare against rectangles cut from w and h.
    width = w;
    height = h;
    _maxLevel = level;
    _rootNode = std::make_unique<GridNode>();
    _rootNode->rect = {0, 0, w, h};
    Split(*_rootNode, 0);
}

// Children are made before the depth is checked, so even level 0 yields four leaves. With level 1
// the root makes 4 nodes and each of those 4 more, giving 16 leaves.
void QuardTree::Split(GridNode& node, int ancestors) {
    const engine::Rect r = node.rect;
    const float hw = r.width / 2, hh = r.height / 2;
    const engine::Rect quarters[4] = {
        {r.x, r.y, hw, hh}, {r.x + hw, r.y, hw, hh}, {r.x, r.y + hh, hw, hh}, {r.x + hw, r.y + hh, hw, hh}};
    std::unique_ptr<GridNode>* slots[4] = {&node.node1, &node.node2, &node.node3, &node.node4};
    for (int i = 0; i < 4; ++i) {
        *slots[i] = std::make_unique<GridNode>();
        (*slots[i])->rect = quarters[i];
        (*slots[i])->parentNode = &node;
    }
    if (ancestors < _maxLevel)
        for (auto* s : slots) Split(**s, ancestors + 1);
}

void QuardTree::Reset() {
    if (!RequireRoot("Reset")) return;
    _rootNode->Clear();
}

void QuardTree::AddObj(BaseGameObj* obj) {
    if (!obj || !RequireRoot("AddObj")) return;
    // Goes through the remembered leaf, not a descent from the root, since the object may have
    // left that cell. It is taken out even when its new position lies outside the tree.
    if (obj->gridNode) obj->gridNode->Detach(obj);
    _rootNode->AddObj(obj);
}

void QuardTree::RemoveObj(BaseGameObj* obj) {
    if (!obj || !RequireRoot("RemoveObj")) return;
    _rootNode->RemoveObj(obj);
}

std::vector<BaseGameObj*>& QuardTree::Search(engine::Rect rect) {
    // Emptied before the root check, so a search without a tree returns nothing instead of the
    // previous result.
    _searchList.clear();
    if (!RequireRoot("Search")) return _searchList;
    // rect is the caller's copy, so shifting it here changes nothing outside; the size needs no
    // change.
    rect.x += width * 0.5f;
    rect.y += height * 0.5f;
    _rootNode->Search(_searchList, rect);
    return _searchList;
}
