// The quad tree's object kind: its cached transform and its move between leaves.
#include "game/crowd/BaseGameObj.h"

#include "game/crowd/QuardTree.h"
#include "engine/core/Transform.h"

void BaseGameObj::awake() { trans = &transform(); }

void BaseGameObj::onDestroy() {
    if (gridNode) gridNode->Detach(this);
}

engine::Vec3 BaseGameObj::Position() const { return (trans ? *trans : transform()).position(); }

void BaseGameObj::UpdateQuadTree() {
    if (!gridNode) return;
    if (gridNode->CheckRectIntersect(*this)) return;
    gridNode->Detach(this);
    QuardTree::GetInstance().AddObj(this);
}
