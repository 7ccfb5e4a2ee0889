// Whether the player's pointer is over the user interface, so a touch meant for a button never
// steers the hero; and the switch the loading overlay uses to keep the game's input off.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiSystem.h"

namespace engine {
class Canvas;
}  // namespace engine

class InputUtil {
public:
    // While true, every test reports the pointer as over the interface (the loading overlay sets
    // it while it is shown).
    static bool isOnUI;
    // The hit list the interface tests reuse (emptied at the start of each).
    static std::vector<engine::RaycastResult> m_list;

    // isOnUI, or else IsPointerOverUI().
    static bool CheckMouseOnUI();
    // Whether the mouse, or any touch, is over an interface element of the current world. False
    // when there is no world or no event system switched on.
    static bool IsPointerOverUI();
    // Whether a screen position hits an element of one canvas; true while isOnUI.
    static bool IsPointerOverUI(const engine::Canvas* canvas, engine::Vec2 screenPosition);
};
