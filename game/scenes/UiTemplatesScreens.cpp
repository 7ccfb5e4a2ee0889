// The templates of the screens around the match: the loading overlay ("UI/Loading"), the skin
// popup ("UI/SkinPopup"), the new-skin popup ("UI/NewSkinUnlockPop") and the alert
// ("UI/AlertPopup"). Popups fill the screen they are opened on; the overlay and the alert bring
// canvases of their own, above every screen.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/scenes/ScreenScenes.h"
#include "game/scenes/SheetLoader.h"
#include "game/screens/AlertPopCtr.h"
#include "game/screens/HoleImage.h"
#include "game/screens/Loading.h"
#include "game/screens/NewSkinPopCtr.h"
#include "game/screens/SkinPopCtr.h"
#include "game/screens/UITouchScale.h"
#include "game/screens/UiKit.h"

namespace {

using engine::Color;
using uikit::Place;

constexpr Color kInk = Color::rgb(0x1e2a44);
// The alert's own canvas sits over every screen and popup; the loading cover over the alert.
constexpr int kAlertOrder = 8000, kLoadingOrder = 9000;

// The darkening layer, which also takes every touch meant for the screen underneath.
engine::RawImage* Mask(engine::World& w, engine::Transform* root) {
    return uikit::Plain(w, "Mask", root, uikit::Fill(), Color{0, 0, 0, 0.5f});
}

// Shown while a popup animates, so no button of it can be hit half-grown.
engine::Object* Block(engine::World& w, engine::Transform* root) {
    return &uikit::Plain(w, "Block", root, uikit::Fill(), Color{0, 0, 0, 0})->object();
}

engine::UiImage* OkButton(engine::World& w, engine::Transform* parent, const Place& p, engine::SpritePtr sprite,
                          std::function<void()> action) {
    engine::UiImage* img = uikit::Image(w, "BtnOK", parent, p, std::move(sprite));
    img->object().addComponent<UITouchScale>()->onClick.push_back(std::move(action));
    return img;
}

engine::Object* BuildLoading(engine::World& w) {
    auto sheet = LoadSheet("UI/screens");
    engine::Object* o = w.createObject("Loading");
    o->addComponent<engine::RectTransform>();
    auto* canvas = o->addComponent<engine::Canvas>();
    // Pixels, no scaler: the cover is sized from the screen itself.
    canvas->setRenderMode(engine::Canvas::RenderMode::ScreenSpaceOverlay);
    canvas->setSortingOrder(kLoadingOrder);
    auto* cover = uikit::Node(w, "Cover", &o->transform(), uikit::Center(0, 0, 1280, 1280))->addComponent<HoleImage>();
    cover->setSprite(SheetSprite(sheet, "loading_cover"));
    cover->material = engine::Material::create(engine::Material::kCircleHole);
    engine::UiImage* iconImg = uikit::Image(w, "Icon", &o->transform(), uikit::Center(0, 0, 200, 200), nullptr);
    iconImg->setRaycastTarget(false);

    auto* loading = o->addComponent<Loading>();
    loading->holeMat = cover->material;
    loading->iconImg = iconImg;
    loading->icon = SheetSprite(sheet, "loading_icon");
    // Nothing in the game calls Remove(): the overlay goes by itself once the next scene is in.
    loading->showLoadingAlways = false;
    return o;
}

engine::Object* BuildAlert(engine::World& w) {
    auto sheet = LoadSheet("UI/screens");
    engine::Canvas* canvas = uikit::ScreenCanvas(w, "AlertPopup", kAlertOrder);
    engine::Transform* root = &canvas->transform();
    auto* alert = canvas->object().addComponent<AlertPopCtr>();
    alert->mask = Mask(w, root);
    // Raised over the screen's middle, its OK inside the frame: nothing of it lies over the
    // result's reward panel, so a tap on OK is never taken for one on what is under it.
    engine::UiImage* body = uikit::Image(w, "Container", root, uikit::Center(0, 120, 580, 380), SheetSprite(sheet, "alert_frame"));
    alert->container = &body->rectTransform();
    alert->text = uikit::Label(w, "Text", &body->transform(), uikit::Center(0, 20, 500, 160),
                               "No video is ready just now.\nPlease try again in a moment.", 32, kInk);
    OkButton(w, &body->transform(), uikit::Bottom(0, 26, 250, 100), SheetSprite(sheet, "btn_ok"), [alert] { alert->OnClickOK(); });
    alert->block = Block(w, root);
    return &canvas->object();
}

// The question before the desktop program quits: the alert's frame with OK, a close button, and
// a tap beside it that closes as the close button does.
engine::Object* BuildQuitAsk(engine::World& w) {
    auto sheet = LoadSheet("UI/screens");
    engine::Canvas* canvas = uikit::ScreenCanvas(w, "QuitPopup", kAlertOrder);
    engine::Transform* root = &canvas->transform();
    auto* ask = canvas->object().addComponent<AlertPopCtr>();
    engine::RawImage* mask = Mask(w, root);
    ask->mask = mask;
    mask->object().addComponent<engine::Button>()->onClick.subscribe([ask] { ask->Close(); });
    engine::UiImage* body = uikit::Image(w, "Container", root, uikit::Center(0, 120, 580, 380), SheetSprite(sheet, "quit_frame"));
    ask->container = &body->rectTransform();
    ask->text = uikit::Label(w, "Text", &body->transform(), uikit::Center(0, 30, 500, 160), "Quit the game?", 40, kInk);
    OkButton(w, &body->transform(), uikit::Bottom(0, 26, 250, 100), SheetSprite(sheet, "btn_ok"), [ask] { ask->OnClickOK(); });
    engine::UiImage* close = uikit::Image(w, "BtnClose", &body->transform(), {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-10, -14}, {90, 96}},
                                          SheetSprite(sheet, "btn_close"));
    close->object().addComponent<UITouchScale>()->onClick.push_back([ask] { ask->Close(); });
    ask->block = Block(w, root);
    return &canvas->object();
}

engine::Object* BuildNewSkin(engine::World& w) {
    auto sheet = LoadSheet("UI/screens");
    auto skins = LoadSheet("UI/skin");
    engine::Object* o = uikit::Node(w, "NewSkinUnlockPop", nullptr, uikit::Fill());
    auto* pop = o->addComponent<NewSkinPopCtr>();
    pop->uiAtlas = skins;
    pop->mask = Mask(w, &o->transform());
    engine::UiImage* body = uikit::Image(w, "Container", &o->transform(), uikit::Center(0, 0, 600, 720),
                                         SheetSprite(sheet, "new_skin_frame"));
    pop->container = &body->rectTransform();
    pop->heroImg = uikit::Image(w, "HeroImg", &body->transform(), uikit::Center(0, 30, 420, 420), SheetSprite(skins, "juese01"));
    pop->heroImg.get()->setRaycastTarget(false);
    pop->heroName = uikit::Label(w, "HeroName", &body->transform(), uikit::Bottom(0, 160, 480, 56), "", 44, kInk);
    pop->heroName.get()->setRaycastTarget(false);
    OkButton(w, &body->transform(), uikit::Bottom(0, 40, 280, 112), SheetSprite(sheet, "btn_ok"), [pop] { pop->OnClickOK(); });
    pop->block = Block(w, &o->transform());
    return o;
}

engine::Object* BuildSkinPopup(engine::World& w) {
    auto sheet = LoadSheet("UI/screens");
    auto skins = LoadSheet("UI/skin");
    engine::Object* o = uikit::Node(w, "SkinPopup", nullptr, uikit::Fill());
    auto* pop = o->addComponent<SkinPopCtr>();
    pop->skinPopAtlas = skins;
    engine::RawImage* mask = Mask(w, &o->transform());
    pop->mask = mask;
    // A tap beside the popup closes it as its close button does, keeping the stored skins.
    mask->object().addComponent<engine::Button>()->onClick.subscribe([pop] { pop->Close(); });
    engine::UiImage* body = uikit::Image(w, "Container", &o->transform(), uikit::Center(0, 0, 640, 820), SheetSprite(sheet, "popup_frame"));
    pop->container = &body->rectTransform();
    engine::Transform* in = &body->transform();
    engine::UiImage* close = uikit::Image(w, "BtnClose", in, {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-10, -14}, {90, 96}},
                                          SheetSprite(sheet, "btn_close"));
    close->object().addComponent<UITouchScale>()->onClick.push_back([pop] { pop->Close(); });

    auto tab = [&](const char* name, float x, const char* look, int idx) {
        engine::UiImage* img = uikit::Image(w, name, in, uikit::Top(x, 72, 270, 90), SheetSprite(skins, look));
        img->object().addComponent<engine::Button>()->onClick.subscribe([pop, idx] { pop->OnSelectTab(idx); });
        return img;
    };
    pop->tabHero = tab("TabHero", -142, "my hero01", 0);
    pop->tabSoldier = tab("TabSoldier", 142, "my guard02", 1);

    engine::Object* heroPage = uikit::Node(w, "HeroPanel", in, uikit::Center(0, -20, 600, 500));
    pop->heroPanel = heroPage;
    for (int i = 0; i < 6; ++i) {
        const std::string no = std::to_string(i + 1);
        float x = -195.f + 195.f * static_cast<float>(i % 3), y = i < 3 ? 118.f : -128.f;
        engine::UiImage* item = uikit::Image(w, "Hero" + no, &heroPage->transform(), uikit::Center(x, y, 180, 220),
                                             SheetSprite(skins, "skin_item_bg"));
        item->object().addComponent<engine::Button>()->onClick.subscribe([pop, i] { pop->OnClickPlatform(i); });
        engine::Transform* it = &item->transform();
        // 0: the picture, shown locked but for the first skin (Init turns the available ones). It
        // stands on its bottom edge, so the picked one's pulse grows upwards inside the tile and
        // never over the name below it.
        uikit::Image(w, "Picture", it, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, -72}, {150, 165}},
                     SheetSprite(skins, i == 0 ? "skinhero1" : "skinhero" + no + "L"))
            ->setRaycastTarget(false);
        // 1: the name tag, its button off while the skin is locked; Init writes the configured name.
        engine::Text* tag = uikit::Label(w, "Tag", it, uikit::Bottom(0, 4, 170, 34), "HERO " + no, 22, kInk);
        tag->object().addComponent<engine::Button>();
        // 2: the lock, on the hero's body; 3: the price, a dark plate over the feet, clear of the
        // hats and of the name.
        engine::UiImage* lock = uikit::Image(w, "Lock", it, uikit::Center(0, 22, 72, 72), SheetSprite(skins, "lock"));
        lock->setRaycastTarget(false);
        engine::UiImage* price = uikit::Image(w, "Price", it, uikit::Bottom(0, 38, 132, 46), SheetSprite(skins, "price_tag"));
        price->setRaycastTarget(false);
        uikit::Image(w, "Medal", &price->transform(), {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 2}, {34, 34}}, SheetSprite(skins, "price_medal"))
            ->setRaycastTarget(false);
        uikit::Label(w, "Text", &price->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {20, 2}, {-48, 0}}, "0", 28, Color::white(),
                     engine::TextAnchor::MiddleCenter)
            ->setRaycastTarget(false);
        // 4: what a locked skin needs, shown over its price when it is picked.
        engine::UiImage* need = uikit::Image(w, "Need", it, uikit::Bottom(0, 38, 170, 46), SheetSprite(skins, "need_tag"));
        need->setRaycastTarget(false);
        uikit::Label(w, "Text", &need->transform(), uikit::Fill(), "", 22, Color::white())->setRaycastTarget(false);
        need->object().setActive(false);
        if (i == 0) {
            lock->object().setActive(false);
            price->object().setActive(false);
        }
        pop->heros.push_back(&item->rectTransform());
    }

    engine::Object* soldierPage = uikit::Node(w, "SoldierPanel", in, uikit::Center(0, -20, 600, 500));
    pop->soldierPanel = soldierPage;
    uikit::Image(w, "ShowBg", &soldierPage->transform(), uikit::Center(0, 90, 300, 300), SheetSprite(skins, "soldier_show_bg"))
        ->setRaycastTarget(false);
    pop->soldierShow = uikit::Image(w, "SoldierShow", &soldierPage->transform(), uikit::Center(0, 90, 120, 136), SheetSprite(skins, "skinsoldier1"));
    pop->soldierShow.get()->setRaycastTarget(false);
    for (int i = 0; i < 4; ++i) {
        float x = -213.f + 142.f * static_cast<float>(i);
        engine::UiImage* img = uikit::Image(w, "Soldier" + std::to_string(i + 1), &soldierPage->transform(),
                                            uikit::Center(x, -160, 90, 102), SheetSprite(skins, "skinsoldier" + std::to_string(i + 1)));
        img->transform().setLocalScale({1.3f, 1.3f, 1.3f});
        img->object().addComponent<engine::Button>()->onClick.subscribe([pop, i] { pop->OnClickPlatform(i); });
        pop->soldiers.push_back(img);
    }
    soldierPage->setActive(false);

    pop->btnOK = OkButton(w, in, uikit::Bottom(0, 36, 280, 112), SheetSprite(sheet, "btn_ok"), [pop] { pop->OnClickOK(); });
    pop->block = Block(w, &o->transform());
    return o;
}

}  // namespace

void RegisterScreenTemplates(engine::World& w) {
    w.registerTemplate("UI/Loading", BuildLoading);
    w.registerTemplate("UI/AlertPopup", BuildAlert);
    w.registerTemplate("UI/QuitPopup", BuildQuitAsk);
    w.registerTemplate("UI/NewSkinUnlockPop", BuildNewSkin);
    w.registerTemplate("UI/SkinPopup", BuildSkinPopup);
    RegisterInfoTemplates(w);
}
