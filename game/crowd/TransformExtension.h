// Set one component of a position, size or scale and keep the others.
#pragma once

#include "engine/core/Transform.h"

namespace TransformExtension {

// Reads the whole world position, replaces x and writes it all back: (1, 2, 3) with v = 9 becomes
// (9, 2, 3). Changing two components through these helpers costs two full reads and writes.
inline void SetPosX(engine::Transform& t, float v) { auto p = t.position(); p.x = v; t.setPosition(p); }
inline void SetPosY(engine::Transform& t, float v) { auto p = t.position(); p.y = v; t.setPosition(p); }
inline void SetPosZ(engine::Transform& t, float v) { auto p = t.position(); p.z = v; t.setPosition(p); }
// The local variants work in the parent's space, so the same v lands elsewhere in the world when
// the parent is moved.
inline void SetLocalPosX(engine::Transform& t, float v) { auto p = t.localPosition(); p.x = v; t.setLocalPosition(p); }
inline void SetLocalPosY(engine::Transform& t, float v) { auto p = t.localPosition(); p.y = v; t.setLocalPosition(p); }
inline void SetLocalPosZ(engine::Transform& t, float v) { auto p = t.localPosition(); p.z = v; t.setLocalPosition(p); }
// Only a local scale is written; x, y and z can differ afterwards.
inline void SetLocalScaleX(engine::Transform& t, float v) { auto s = t.localScale(); s.x = v; t.setLocalScale(s); }
inline void SetLocalScaleY(engine::Transform& t, float v) { auto s = t.localScale(); s.y = v; t.setLocalScale(s); }
inline void SetLocalScaleZ(engine::Transform& t, float v) { auto s = t.localScale(); s.z = v; t.setLocalScale(s); }

// Interface rectangles: any type with anchoredPosition()/setAnchoredPosition(Vec2) and
// sizeDelta()/setSizeDelta(Vec2).
template <class R>
void SetAnchoredPosX(R& t, float v) { auto p = t.anchoredPosition(); p.x = v; t.setAnchoredPosition(p); }
// Any R with the two accessor pairs will do, without a common base class.
template <class R>
void SetAnchoredPosY(R& t, float v) { auto p = t.anchoredPosition(); p.y = v; t.setAnchoredPosition(p); }
// Width is the x of sizeDelta; y, the height, is written back as read.
template <class R>
void SetWidth(R& t, float v) { auto s = t.sizeDelta(); s.x = v; t.setSizeDelta(s); }
template <class R>
void SetHeight(R& t, float v) { auto s = t.sizeDelta(); s.y = v; t.setSizeDelta(s); }

}  // namespace TransformExtension
