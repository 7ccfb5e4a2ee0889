// The launch scene's routine: the logo fades in, the configuration loads, and the home scene
// replaces the launch scene once the configuration is in.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class Graphic;
}

class LaunchUICtr : public engine::Component {
public:
    engine::Ref<engine::Graphic> logo;
    // Longest wait for the configuration after the usual pause. Replacing the scene abandons the
    // loader's work under way, so the launch never leaves before the configuration is in; a load
    // still unfinished by then is read at once instead.
    float configTimeout = 10.f;
    // Off where the logo is already up when the scene begins (the browser's page faded it in over
    // the same backdrop): fading it in again would blink it out first.
    bool fadeLogoIn = true;

    void start() override;

private:
    engine::Routine Launch();
};
