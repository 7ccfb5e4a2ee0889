// Copying the canvas's scale, before the first frame and once more after it.
#include "game/screens/Native2DLayerScaler.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

void Native2DLayerScaler::start() { startRoutine(Follow()); }

void Native2DLayerScaler::Copy() {
    engine::CanvasScaler* scaler = referenceCanvas.get();
    if (!scaler) return;
    engine::Canvas* canvas = scaler->object().getComponent<engine::Canvas>();
    engine::Vec3 s = canvas ? canvas->transform().localScale() : scaler->transform().localScale();
    transform().setLocalScale(s * 100.f);
}

engine::Routine Native2DLayerScaler::Follow() {
    Copy();
    // By the end of the first frame the canvas has its final scale for the screen.
    co_await engine::EndOfFrame{};
    Copy();
}
