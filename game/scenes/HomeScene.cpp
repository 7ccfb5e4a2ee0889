// The home scene: background, logo, medal count, name field, skin and play buttons, the settings
// drawer (switches and difficulty selector) and the platform and page buttons, laid out for a 720 x 1280
// portrait screen with its corners and edges anchored, so taller, wider and resized screens keep
// every control on screen.
#include <functional>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "game/scenes/ScreenScenes.h"
#include "game/scenes/SheetLoader.h"
#include "game/screens/HomeKeys.h"
#include "game/screens/HomeUICtr.h"
#include "game/screens/UITouchScale.h"
#include "game/screens/UiKit.h"

namespace {

using engine::Color;
using engine::Vec2;
using uikit::Place;

constexpr Color kInk = Color::rgb(0x1e2a44);

Place Corner(Vec2 anchor, float x, float y, float w, float h) { return {anchor, anchor, anchor, {x, y}, {w, h}}; }

engine::UiImage* Button(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p,
                        engine::SpritePtr sprite, std::function<void()> action) {
    engine::UiImage* img = uikit::Image(w, name, parent, p, std::move(sprite));
    auto* touch = img->object().addComponent<UITouchScale>();
    touch->onClick.push_back(std::move(action));
    return img;
}

// A switch drawn as its "on" look under its "off" look: on means muted, so the crossed-out
// picture shows while it is on.
engine::Toggle* Switch(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p,
                       engine::SpritePtr audible, engine::SpritePtr muted) {
    engine::UiImage* img = uikit::Image(w, name, parent, p, std::move(audible));
    engine::UiImage* mark = uikit::Image(w, "Muted", &img->transform(), uikit::Fill(), std::move(muted));
    mark->setRaycastTarget(false);
    auto* toggle = img->object().addComponent<engine::Toggle>();
    toggle->setGraphic(mark);
    img->object().addComponent<UITouchScale>();
    return toggle;
}

// The backdrop for the screen's shape: on a screen wider than it is tall the landscape picture,
// whose suit pattern and table run on into the sides, instead of the portrait one blown up until
// its table is off the bottom. The wide picture is read only when a wide screen first needs it.
class HomeBackdrop : public engine::Component {
public:
    engine::SpritePtr portrait, wide;
    bool wideRead = false;
    void update() override {
        auto* rt = object().getComponent<engine::RectTransform>();
        auto* img = object().getComponent<engine::UiImage>();
        auto* cover = object().getComponent<uikit::CoverParent>();
        if (!rt || !img || !cover) return;
        const engine::Rect parent = rt->parentRect();
        const bool landscape = parent.width > parent.height && parent.height > 0;
        if (landscape && !wideRead) {
            wideRead = true;
            wide = LoadPicture("UI/home_bg_wide");
        }
        const engine::SpritePtr& want = landscape && wide ? wide : portrait;
        if (img->sprite() == want) return;
        img->setSprite(want);
        cover->aspect = want == wide ? kWideAspect : uikit::kRefWidth / uikit::kRefHeight;
        cover->update();
    }

private:
    static constexpr float kWideAspect = 2400.f / 1280.f;  // art/sheets/ui_pictures.list
};

}  // namespace

engine::UiImage* HomeBackdropImage(engine::World& w, engine::Transform* root) {
    engine::UiImage* bg = uikit::Image(w, "Background", root, uikit::Center(0, 0, 720, 1280), LoadPicture("UI/home_bg"));
    bg->setRaycastTarget(false);
    bg->object().addComponent<uikit::CoverParent>()->aspect = 720.f / 1280.f;
    bg->object().addComponent<HomeBackdrop>()->portrait = bg->sprite();
    return bg;
}

void BuildHomeScene(engine::World& w, engine::Scene&) {
    // Without its sheet the home screen is white boxes with no play button: the program stops.
    BeginSceneSheets();
    auto sheet = RequiredSheet("UI/screens");
    auto sprite = [&](const char* name) { return SheetSprite(sheet, name); };

    engine::Object* cam = w.createObject("Main Camera");
    cam->addComponent<engine::Camera>()->setBackgroundColor(kHomeBackdropColor);
    cam->transform().setPosition({0, 0, -10});
    w.createObject("EventSystem")->addComponent<engine::EventSystem>();

    engine::Canvas* canvas = uikit::ScreenCanvas(w, "Canvas", 0);
    engine::Transform* root = &canvas->transform();
    auto* home = canvas->object().addComponent<HomeUICtr>();
    canvas->object().addComponent<HomeKeys>();

    HomeBackdropImage(w, root);

    engine::UiImage* logo = uikit::Image(w, "Logo", root, kHomeLogoPlace, LoadPicture("UI/logo"));
    logo->setRaycastTarget(false);
    logo->setPreserveAspect(true);
    // On a screen taller than the reference the title comes down, and the skin and play buttons go
    // up with the table's rim, which the background raises as it grows: the room is shared out.
    uikit::Spread(logo->object(), kHomeLogoSpread);

    // The controls in the corners hang from the screen's safe area, clear of notches and rounded
    // corners; the drawer and its button get their own, drawn over the drawer's shield.
    engine::Transform* edges = &uikit::SafeNode(w, "SafeArea", root, 0)->transform();

    // Medals, top left.
    engine::UiImage* medals = uikit::Image(w, "Medals", edges, Corner({0, 1}, 24, -24, 260, 88), sprite("medal_counter"));
    medals->setRaycastTarget(false);
    home->txtPrize = uikit::Label(w, "Count", &medals->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {36, 0}, {-96, 0}}, "0", 40,
                                  Color::white(), engine::TextAnchor::MiddleLeft);

    // The platform's views, top right.
    Button(w, "Achievements", edges, Corner({1, 1}, -24, -24, 110, 116), sprite("btn_achievements"),
           [home] { home->OnClickAchievement(); });
    Button(w, "Leaderboard", edges, Corner({1, 1}, -148, -24, 110, 116), sprite("btn_leaderboard"),
           [home] { home->OnClickLeadboard(); });

    // The name field.
    engine::Object* group = uikit::Node(w, "NameGroup", root, uikit::Center(0, 0, 440, 88));
    home->nameGroup = group->addComponent<engine::CanvasGroup>();
    engine::UiImage* field = uikit::Image(w, "InputName", &group->transform(), uikit::Fill(), sprite("name_field"));
    Place inside{{0, 0}, {1, 1}, {0.5f, 0.5f}, {38, 0}, {-116, -16}};
    engine::Text* typed = uikit::Label(w, "Text", &field->transform(), inside, "", 34, kInk, engine::TextAnchor::MiddleLeft);
    typed->setRichText(false);
    typed->setShrinkToFit(12);  // the longest name, in the widest letters, on one line
    engine::Text* hint = uikit::Label(w, "Placeholder", &field->transform(), inside, "Your name", 34,
                                      Color{0.12f, 0.16f, 0.27f, 0.45f}, engine::TextAnchor::MiddleLeft);
    auto* input = field->object().addComponent<engine::InputField>();
    input->setTextComponent(typed);
    input->setPlaceholder(hint);
    input->setCharacterLimit(GameConsts::NAME_CHARACTERS);
    home->inputName = input;

    home->btnSkin = Button(w, "BtnSkin", root, uikit::Bottom(0, 400, 150, 158), sprite("btn_skin"), [home] { home->OnClickSkinBtn(); });
    home->btnPlay = Button(w, "BtnPlay", root, uikit::Bottom(0, 200, 380, 150), sprite("btn_play"), [home] { home->OnClickPlay(); });
    uikit::Spread(home->btnSkin.get()->object(), 0.36f);
    uikit::Spread(home->btnPlay.get()->object(), 0.3f);

    // Pages, bottom right.
    Button(w, "Terms", edges, Corner({1, 0}, -24, 24, 110, 116), sprite("btn_terms"), [home] { home->OnClickTerm(); });
    Button(w, "Privacy", edges, Corner({1, 0}, -148, 24, 110, 116), sprite("btn_privacy"), [home] { home->OnClickPrivacy(); });

    // The settings drawer, bottom left. Its button stays where it is; open, the drawer stands
    // above it with the switches and the difficulty selector, closed it is below the screen's
    // edge. While it is open a shield over the rest of the screen closes it on a tap.
    engine::RawImage* shield = uikit::Plain(w, "SettingShield", root, uikit::Fill(), Color{0, 0, 0, 0});
    shield->object().addComponent<engine::Button>()->onClick.subscribe([home] {
        if (home->settingsOpen()) home->OnClickBtnSetting();
    });
    shield->object().setActive(false);
    home->settingShield = &shield->object();
    engine::Transform* drawerEdges = &uikit::SafeNode(w, "SafeDrawer", root, 0)->transform();
    engine::UiImage* bar = uikit::Image(w, "SettingBar", drawerEdges,
                                        {{0, 0}, {0, 0}, {0.5f, 0}, {94, HomeUICtr::kDrawerClosedY}, {140, 600}},
                                        sprite("settings_panel"));
    home->settingBar = &bar->rectTransform();
    engine::Transform* barT = &bar->transform();
    uikit::Label(w, "LevelCaption", barT, uikit::Top(0, 18, 124, 28), "LEVEL", 22, Color{1, 1, 1, 0.7f});
    home->choiceOn = sprite("choice_on");
    home->choiceOff = sprite("choice_off");
    const char* words[3] = {"EASY", "NORMAL", "HARD"};
    for (int i = 0; i < 3; ++i) {
        engine::UiImage* choice = Button(w, std::string("Difficulty") + words[i], barT,
                                         uikit::Top(0, 50.f + 56.f * static_cast<float>(i), 116, 50), home->choiceOff,
                                         [home, i] { home->OnSelectDifficulty(i); });
        uikit::Label(w, "Label", &choice->transform(), uikit::Fill(), words[i], 22, Color::white())->setRaycastTarget(false);
        home->difficultyChoices.push_back(choice);
    }
    home->btnMusic = Switch(w, "BtnMusic", barT, uikit::Top(0, 226, 110, 116), sprite("btn_music_on"), sprite("btn_music_off"));
    home->btnSound = Switch(w, "BtnSound", barT, uikit::Top(0, 350, 110, 116), sprite("btn_sound_on"), sprite("btn_sound_off"));
    Button(w, "BtnSetting", drawerEdges, Corner({0, 0}, 39, 24, 110, 116), sprite("btn_settings"), [home] { home->OnClickBtnSetting(); });
}
