// "Turn your phone upright": on a phone held sideways the portrait game would be a narrow column
// of unreadable text, so a cover over every screen asks for the phone to be turned, and the match
// pauses under it. It goes as soon as the screen is upright again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Object;
class World;
}  // namespace engine

class TurnPhoneHint : public engine::Component {
public:
    static constexpr int kSortingOrder = 9000;  // over everything but the loading cover's own fade
    static constexpr const char* kText = "Turn your phone upright to play";

    // The cover, kept across scenes, hidden until a sideways phone shows; `onlyInBrowser` false
    // lets a test (or a window) have it too.
    static TurnPhoneHint* Install(engine::World& world, bool onlyInBrowser = true);
    // Judged on the page the game stands in, not its canvas: the page keeps the canvas a portrait
    // column on a wide screen. A screen of `px` pixels at `dpi` is a phone held sideways: wider than tall and less than a
    // phone's short side (500 page pixels) high, which no desktop window or tablet is.
    static bool IsSidewaysPhone(engine::Vec2 px, float dpi);

    TurnPhoneHint() { setRunsWhilePaused(true); }  // it must see the phone turned back over a paused match

    bool onlyInBrowser = true;
    engine::Object* cover = nullptr;  // the cover and its words, shown while the phone is sideways
    bool showing() const;
    void lateUpdate() override;
};
