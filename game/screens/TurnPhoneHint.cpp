#include "game/screens/TurnPhoneHint.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/platform/Screen.h"
#include "game/screens/PauseCtr.h"
#include "game/screens/UiKit.h"

TurnPhoneHint* TurnPhoneHint::Install(engine::World& world, bool onlyInBrowser) {
    engine::Canvas* canvas = uikit::ScreenCanvas(world, "TurnPhoneHint", kSortingOrder);
    engine::Object& root = canvas->object();
    world.dontDestroyOnLoad(&root);
    // The whole screen, taking every tap while it shows: nothing under it is playable sideways.
    engine::RawImage* cover = uikit::Plain(world, "Cover", &root.transform(), uikit::Fill(), engine::Color{0.05f, 0.12f, 0.3f, 0.96f});
    // Large, for a screen whose canvas is scaled down to fit the portrait layout in its height.
    engine::Text* label = uikit::Label(world, "Text", &cover->transform(), uikit::Center(0, 0, 2000, 300), kText, 110,
                                       engine::Color{1.f, 0.86f, 0.3f, 1.f});
    label->setRaycastTarget(false);
    cover->object().setActive(false);
    auto* hint = root.addComponent<TurnPhoneHint>();
    hint->onlyInBrowser = onlyInBrowser;
    hint->cover = &cover->object();
    hint->lateUpdate();
    return hint;
}

bool TurnPhoneHint::IsSidewaysPhone(engine::Vec2 px, float dpi) {
    if (!(px.x > px.y) || !(px.y > 0)) return false;
    const float pagePixels = dpi > 0 ? 96.f / dpi : 1.f;
    return px.y * pagePixels < 500.f;
}

bool TurnPhoneHint::showing() const { return cover && cover->activeSelf(); }

void TurnPhoneHint::lateUpdate() {
    if (!cover) return;
    const engine::Screen& screen = world().service<engine::Screen>();
    const bool show = (!onlyInBrowser || engine::platformKind() == engine::PlatformKind::Web) &&
                      IsSidewaysPhone(screen.pageSize(), screen.dpi());
    if (show != cover->activeSelf()) cover->setActive(show);
    // No match plays on under the cover (one turned sideways, or one that started under it); the
    // player resumes it from the pause panel once upright.
    if (show)
        if (PauseCtr* pause = PauseCtr::Instance; pause && pause->CanPause()) pause->Pause();
}
