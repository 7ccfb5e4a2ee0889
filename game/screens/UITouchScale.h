// Touch feedback for a button: the element grows while pressed and shrinks back on release; a
// click runs the bound actions, then plays the click sound.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"

class UITouchScale : public engine::Component,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler,
                     public engine::PointerClickHandler {
public:
    // Run on a click, in the order they were bound.
    std::vector<std::function<void()>> onClick;
    float during = 0.25f;
    float changeScale = 1.2f;
    bool playClickSound = true;

    void start() override;
    void onPointerDown(engine::PointerEventData& e) override;
    void onPointerUp(engine::PointerEventData& e) override;
    void onPointerClick(engine::PointerEventData& e) override;

    engine::Vec3 restingScale() const { return _scale; }

private:
    engine::Vec3 _scale{1, 1, 1};
    bool started_ = false;
};
