/*
 * Shows a single text band on its own canvas, which outlives scene changes, counts down each frame
 * and then destroys its own object. A file-wide flag, set before anything is built, makes later
 * requests return null.
 */
#include "game/screens/SaveNotice.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/screens/UiKit.h"

namespace {
bool g_shown = false;
}

SaveNotice* SaveNotice::Show(engine::World& world, const std::string& text) {
    if (g_shown) return nullptr;
    g_shown = true;
    engine::Canvas* canvas = uikit::ScreenCanvas(world, "SaveNotice", kSortingOrder);
    engine::Object& root = canvas->object();
    world.dontDestroyOnLoad(&root);
    engine::RawImage* band =
        uikit::Plain(world, "Band", &root.transform(), uikit::Bottom(0, 200, 700, 96), engine::Color{0.1f, 0.05f, 0.05f, 0.85f});
    band->setRaycastTarget(false);
    engine::Text* label = uikit::Label(world, "Text", &band->transform(), uikit::Fill(), text, 26,
                                       engine::Color{1.f, 0.85f, 0.6f, 1.f});
    label->setRaycastTarget(false);
    return root.addComponent<SaveNotice>();
}

bool SaveNotice::Shown() { return g_shown; }
// Clears the flag alone: a band still on screen stays until its time runs out.
void SaveNotice::Reset() { g_shown = false; }

void SaveNotice::update() {
    remaining -= world().deltaTime();
    if (remaining <= 0) world().destroy(&object());
}
