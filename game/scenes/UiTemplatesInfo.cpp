// The templates of the game's own records, achievements and page screens ("UI/RecordsPopup",
// "UI/AchievementsPopup", "UI/PagePopup"), laid out like the skin popup: a darkening mask that
// closes the screen on a tap, a framed body that grows in, and a close button at its corner.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/foundation/PlayerRecords.h"
#include "game/scenes/ScreenScenes.h"
#include "game/scenes/SheetLoader.h"
#include "game/screens/InfoPopups.h"
#include "game/screens/UITouchScale.h"
#include "game/screens/UiKit.h"

namespace {

using engine::Color;
using uikit::Place;

// Builds three popups as object trees and registers each builder under its template path. A
// builder makes a full-size root, adds the popup's controller to it, and lets Frame() add the
// mask, body and close button. It then fills the body with rows or text and calls Finish() last.
// Along the way it stores the pieces the controller works on in the controller's fields, so a new
// piece needs both its node here and its field there.
constexpr Color kInk = Color::rgb(0x1e2a44);

// The popup's root, mask, body and close button; returns the body.
engine::Transform* Frame(engine::World& w, engine::Object* root, InfoPopup* pop, const char* frame, float width, float height) {
    auto sheet = LoadSheet("UI/screens");
    engine::RawImage* mask = uikit::Plain(w, "Mask", &root->transform(), uikit::Fill(), Color{0, 0, 0, 0.5f});
    // The handler keeps a bare pointer to pop, which holds because the mask sits under the root
    // that carries pop; the close button below relies on the same.
    mask->object().addComponent<engine::Button>()->onClick.subscribe([pop] { pop->Close(); });
    pop->mask = mask;
    engine::UiImage* body = uikit::Image(w, "Container", &root->transform(), uikit::Center(0, 0, width, height), SheetSprite(sheet, frame));
    pop->container = &body->rectTransform();
    // Anchored to the body's top right corner by its own centre, 10 in and 14 down, so at 90 by 96
    // it sticks out 35 to the right and 34 above the frame.
    engine::UiImage* close = uikit::Image(w, "BtnClose", &body->transform(), {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-10, -14}, {90, 96}},
                                          SheetSprite(sheet, "btn_close"));
    close->object().addComponent<UITouchScale>()->onClick.push_back([pop] { pop->Close(); });
    return &body->transform();
}

// Lays an invisible layer over the whole popup to take touches while it animates. Call it after
// the rest of the tree is built: later siblings lie over earlier ones, so a body added afterwards
// would not be covered.
void Finish(engine::World& w, engine::Object* root, InfoPopup* pop) {
    pop->block = &uikit::Plain(w, "Block", &root->transform(), uikit::Fill(), Color{0, 0, 0, 0})->object();
}

engine::Object* BuildRecords(engine::World& w) {
    auto sheet = LoadSheet("UI/screens");
    engine::Object* o = uikit::Node(w, "RecordsPopup", nullptr, uikit::Fill());
    auto* pop = o->addComponent<RecordsPopCtr>();
    engine::Transform* in = Frame(w, o, pop, "records_frame", 640, 900);
    // Row i shows kLabels[i] and its value goes into pop->rows at the same index, so this count
    // must not exceed the labels. Rows step by 96: the last starts at 120 + 5 * 96 = 600 and ends
    // at 684, leaving 28 before the Extra area at 712.
    for (int i = 0; i < 6; ++i) {
        engine::UiImage* row = uikit::Image(w, "Row" + std::to_string(i + 1), in, uikit::Top(0, 120.f + 96.f * static_cast<float>(i), 560, 84),
                                            SheetSprite(sheet, "stat_row"));
        row->setRaycastTarget(false);
        // Stretched over the row but 64 narrower, so 32 stays free on each side. The label and the
        // value share this rectangle and keep apart only by their left and right alignment.
        Place inside{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 2}, {-64, 0}};
        uikit::Label(w, "Label", &row->transform(), inside, RecordsPopCtr::kLabels[i], 28, kInk, engine::TextAnchor::MiddleLeft)
            ->setRaycastTarget(false);
        engine::Text* value = uikit::Label(w, "Value", &row->transform(), inside, "0", 36, Color::rgb(0x8d4fd6),
                                           engine::TextAnchor::MiddleRight);
        value->setRaycastTarget(false);
        pop->rows.push_back({value});
    }
    pop->extraArea = uikit::Node(w, "Extra", in, uikit::Top(0, 712, 560, 150))->getComponent<engine::RectTransform>();
    Finish(w, o, pop);
    return o;
}

// Makes one row per entry of Achievements(), in the same order, so an index into pop->rows is also
// an index into that list. Titles and progress start empty and each icon starts locked. lockedIcon
// and barWidth must be set before the loop, which reads both.
engine::Object* BuildAchievements(engine::World& w) {
    auto sheet = LoadSheet("UI/screens");
    auto skins = LoadSheet("UI/skin");
    engine::Object* o = uikit::Node(w, "AchievementsPopup", nullptr, uikit::Fill());
    auto* pop = o->addComponent<AchievementsPopCtr>();
    engine::Transform* in = Frame(w, o, pop, "trophies_frame", 640, 1000);
    pop->unlockedIcon = SheetSprite(sheet, "medal_icon");
    pop->lockedIcon = SheetSprite(skins, "lock");
    pop->barWidth = 420;
    // The frame's height is fixed while the count is not: row 20 ends at 104 + 19 * 43 + 40 = 961
    // of 1000, and a 21st would end at 1004.
    const size_t n = Achievements().size();
    for (size_t i = 0; i < n; ++i) {
        engine::UiImage* bg = uikit::Image(w, "Row" + std::to_string(i + 1), in,
                                           uikit::Top(0, 104.f + 43.f * static_cast<float>(i), 580, 40), SheetSprite(sheet, "mask"));
        bg->setRaycastTarget(false);
        engine::Transform* r = &bg->transform();
        AchievementsPopCtr::Row row;
        row.bg = bg;
        row.icon = uikit::Image(w, "Icon", r, {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {22, 0}, {32, 32}}, pop->lockedIcon);
        row.icon.get()->setRaycastTarget(false);
        // The size is added to the row's own: 580 - 150 = 430 wide from 46 in, and 40 - 6 = 34
        // high, raised by 3 to leave the bottom edge to the bar.
        row.title = uikit::Label(w, "Title", r, {{0, 0}, {1, 1}, {0, 0.5f}, {46, 3}, {-150, -6}}, "", 22, kInk,
                                 engine::TextAnchor::MiddleLeft);
        row.progress = uikit::Label(w, "Progress", r, {{1, 0}, {1, 1}, {1, 0.5f}, {-10, 3}, {110, -6}}, "", 22,
                                    Color::rgb(0x5a6a85), engine::TextAnchor::MiddleRight);
        uikit::Plain(w, "Track", r, {{0, 0}, {0, 0}, {0, 0}, {46, 3}, {pop->barWidth, 4}}, Color{0.12f, 0.16f, 0.27f, 0.15f})
            ->setRaycastTarget(false);
        // Same corner and offset as the track but zero width, so widening it towards barWidth
        // fills the track from the left.
        engine::RawImage* fill = uikit::Plain(w, "Fill", r, {{0, 0}, {0, 0}, {0, 0}, {46, 3}, {0, 4}}, Color::rgb(0xffb300));
        fill->setRaycastTarget(false);
        row.bar = &fill->rectTransform();
        pop->rows.push_back(row);
    }
    Finish(w, o, pop);
    return o;
}

engine::Object* BuildPage(engine::World& w) {
    engine::Object* o = uikit::Node(w, "PagePopup", nullptr, uikit::Fill());
    auto* pop = o->addComponent<PagePopCtr>();
    engine::Transform* in = Frame(w, o, pop, "page_frame", 660, 1060);
    pop->title = uikit::Label(w, "Title", in, uikit::Top(-20, 44, 520, 64), "", 34, kInk);
    // Fully transparent, but still a graphic, because the drag listener needs something that a
    // press can hit.
    engine::RawImage* area = uikit::Plain(w, "BodyArea", in, uikit::Top(-12, 128, 564, 884), Color{0, 0, 0, 0});
    pop->bodyArea = &area->rectTransform();
    auto* drag = area->object().addComponent<engine::PointerListener>();
    drag->onDown.subscribe([pop](engine::PointerEventData& e) { pop->DragBegin(e.position); });
    drag->onUp.subscribe([pop](engine::PointerEventData&) { pop->DragEnd(); });
    engine::Text* body = uikit::Label(w, "Body", &area->transform(), uikit::Fill(), "", 26, kInk, engine::TextAnchor::UpperLeft);
    // Keeps the text from taking the press, which then lands on the area that carries the
    // listener.
    body->setRaycastTarget(false);
    body->setLineSpacing(1.1f);
    pop->body = body;
    engine::RawImage* track = uikit::Plain(w, "Track", in, uikit::Top(292, 128, 10, 884), Color{0.12f, 0.16f, 0.27f, 0.12f});
    track->setRaycastTarget(false);
    // Must equal the track's height above, which also matches the body area's, so that the thumb's
    // travel and the visible page agree.
    pop->trackHeight = 884;
    // Hung by its top edge from the top of the track, so position 0 is the upper end and a
    // negative y moves it down.
    engine::RawImage* thumb = uikit::Plain(w, "Thumb", &track->transform(), {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {10, 100}},
                                           Color::rgb(0x1fa35c));
    thumb->setRaycastTarget(false);
    pop->scrollThumb = &thumb->rectTransform();
    Finish(w, o, pop);
    return o;
}

}  // namespace

// These paths are the keys the world instantiates the popups by, so they must match what the
// opening code asks for. RegisterScreenTemplates() calls this along with its own registrations.
void RegisterInfoTemplates(engine::World& w) {
    w.registerTemplate("UI/RecordsPopup", BuildRecords);
    w.registerTemplate("UI/AchievementsPopup", BuildAchievements);
    w.registerTemplate("UI/PagePopup", BuildPage);
}
