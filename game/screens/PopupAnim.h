// The way every popup of the screens opens and closes: the darkening mask fades in and the body
// grows with a slight overshoot; on closing the body shrinks and the mask fades after it, and the
// popup is hidden (it stays in the scene, inactive).
#pragma once

#include "engine/core/Routine.h"

namespace engine {
class Graphic;
class Object;
class RectTransform;
}  // namespace engine

namespace popup {

constexpr float kMaskAlpha = 0.5f;

// The opening, to be run as a routine of the popup: `block` (may be null) is shown while it runs,
// "Audio/popup" plays between the fade and the growth when `withSound`.
engine::Routine Open(engine::Graphic* mask, engine::RectTransform* container, engine::Object* block, bool withSound);
// The closing: "Audio/button_close", the body shrinks, the mask fades after 0.3 s, and when that
// fade ends `popup` is hidden. `block` (may be null) is shown for the whole closing.
void Close(engine::Object& popup, engine::Graphic& mask, engine::RectTransform& container, engine::Object* block);

}  // namespace popup
