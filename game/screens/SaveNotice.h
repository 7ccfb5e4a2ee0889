// The one line that tells the player their progress is not being kept: a dark band low across
// the screen, over every screen and across scene changes, that takes no taps (the game plays on)
// and goes after a few seconds. Shown once per run, however many saves fail.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class World;
}

class SaveNotice : public engine::Component {
public:
    static constexpr float kSeconds = 6.f;
    static constexpr int kSortingOrder = 8500;  // over the alerts, under the loading cover

    // The band with `text`; null when it was already shown in this run.
    static SaveNotice* Show(engine::World& world, const std::string& text);
    // Whether it was shown in this run; tests start a new run with Reset.
    static bool Shown();
    static void Reset();

    float remaining = kSeconds;
    void update() override;
};
