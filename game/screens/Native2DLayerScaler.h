// Keeps a 2D layer's scale at the scale of a reference interface canvas times 100, so world
// sprites made at 100 pixels per unit line up with the canvas on any screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class CanvasScaler;
}

class Native2DLayerScaler : public engine::Component {
public:
    engine::Ref<engine::CanvasScaler> referenceCanvas;  // may be none: the scale is left alone

    void start() override;

private:
    engine::Routine Follow();
    void Copy();
};
