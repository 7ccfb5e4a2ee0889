// The pointer-over-interface tests of the game.
#include "game/crowd/InputUtil.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/GameWorld.h"

// While set, CheckMouseOnUI and the canvas test answer true without looking; the test without
// arguments ignores it.
bool InputUtil::isOnUI = false;
// Scratch list shared by both raycasting tests, so its hits last only until the next one.
std::vector<engine::RaycastResult> InputUtil::m_list;

bool InputUtil::CheckMouseOnUI() { return isOnUI || IsPointerOverUI(); }

bool InputUtil::IsPointerOverUI() {
    engine::World* world = GameWorld::current();
    if (!world) return false;
    engine::EventSystem* events = engine::EventSystem::current(*world);
    if (!events) return false;
    engine::Input& input = world->service<engine::Input>();
    // Without touches the event system's default pointer decides; with touches, one finger over an
    // element is enough.
    if (input.touchCount() == 0) return events->isPointerOverElement();
    for (int i = 0; i < input.touchCount(); ++i)
        if (events->isPointerOverElement(input.getTouch(i).fingerId)) return true;
    // No finger is over an element: one last look where the pointer itself is.
    m_list.clear();
    events->raycastAll(input.mousePosition(), m_list);
    return !m_list.empty();
}

bool InputUtil::IsPointerOverUI(const engine::Canvas* canvas, engine::Vec2 screenPosition) {
    if (isOnUI) return true;
    engine::World* world = GameWorld::current();
    if (!world) return false;
    engine::EventSystem* events = engine::EventSystem::current(*world);
    if (!events) return false;
    // Emptied first because the answer is simply whether the list holds anything, and old hits
    // would read as a pointer over the canvas.
    m_list.clear();
    if (!canvas) {
        engine::logError("InputUtil: IsPointerOverUI was given no canvas");
        return false;
    }
    events->raycastCanvas(*canvas, screenPosition, m_list);
    return !m_list.empty();
}
