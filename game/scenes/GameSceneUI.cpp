// Scene data of the match's interface: the display's canvas, bars and containers, the leader row,
// the result popup with its reward panel, the ranking row, the failure card and the headlines.
//
// Everything is laid out on a 720 x 1280 portrait reference that the canvas scaler fits whole on
// any screen; the top bars and rows hang from the screen's top corners, the popup from its centre.
// The popup's art is drawn at twice the size it is shown at, so its rows, card and panel are built
// in those doubled units and shown at scale 0.5.
#include "game/scenes/GameSceneUI.h"

#include <algorithm>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/SheetLoader.h"
#include "game/screens/GameResultItems.h"
#include "game/screens/GameResultPopCtr.h"
#include "game/screens/GameUICtr.h"
#include "game/screens/PauseCtr.h"
#include "game/screens/UiKit.h"

namespace {

using engine::Color;
using engine::Object;
using engine::Transform;
using engine::Vec2;
using engine::World;

const Color kInk{0.12f, 0.15f, 0.24f, 1};  // dark text on the light cards and rows
const Color kRowText = Color::white();

struct Place {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
};

Object* Node(World& w, const std::string& name, Transform* parent, const Place& p) {
    Object* o = w.createObject(name, parent);
    o->addComponent<engine::RectTransform>()->set(p.anchor, p.anchor, p.pivot, p.position, p.size);
    return o;
}

Object* Filling(World& w, const std::string& name, Transform* parent) {
    Object* o = w.createObject(name, parent);
    o->addComponent<engine::RectTransform>()->stretchToParent();
    return o;
}

engine::UiImage* Image(World& w, const std::string& name, Transform* parent, const Place& p, engine::SpritePtr sprite,
                       bool touchable = false) {
    Object* o = Node(w, name, parent, p);
    auto* img = o->addComponent<engine::UiImage>();
    img->setSprite(std::move(sprite));
    img->setRaycastTarget(touchable);
    return img;
}

engine::Text* Label(World& w, const std::string& name, Transform* parent, const Place& p, int fontSize, Color color,
                    engine::TextAnchor align, const std::string& text = "") {
    Object* o = Node(w, name, parent, p);
    auto* t = o->addComponent<engine::Text>();
    t->setFontSize(fontSize);
    t->setColor(color);
    t->setAlignment(align);
    t->setText(text);
    t->setRaycastTarget(false);
    return t;
}

// A full-screen plain colour; a clear one that takes touches is how a layer blocks what lies under it.
engine::RawImage* Cover(World& w, const std::string& name, Transform* parent, Color color, bool touchable) {
    Object* o = Filling(w, name, parent);
    auto* img = o->addComponent<engine::RawImage>();
    img->setColor(color);
    img->setRaycastTarget(touchable);
    return img;
}

// What the display draws all match long, and what only the result popup and the pause panel draw:
// the second goes to the GPU when one of them first opens.
std::shared_ptr<engine::SpriteAtlas> GameSheet() { return LoadSheet("UI/gameui"); }
std::shared_ptr<engine::SpriteAtlas> PopupSheet() { return LoadSheet("UI/match", SheetUpload::WhenDrawn); }

void RegisterLeaderRow(World& world) {
    world.registerTemplate("UI/GameLeaderItem", [](World& w) {
        auto sheet = GameSheet();
        Object* o = Node(w, "GameLeaderItem", nullptr, {{1, 1}, {0.5f, 0.5f}, {}, {280, 46}});
        auto* item = o->addComponent<GameLeadItem>();
        Transform* t = &o->transform();
        item->bg = Image(w, "bg", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {280, 46}}, SheetSprite(sheet, "leader_row"));
        item->flag = Image(w, "flag", t, {{0, 0.5f}, {0.5f, 0.5f}, {24, 2}, {36, 36}}, SheetSprite(sheet, "01"));
        item->txtUserName = Label(w, "txtUserName", t, {{0, 0.5f}, {0, 0.5f}, {46, 0}, {130, 40}}, 22, kRowText,
                                  engine::TextAnchor::MiddleLeft, "Player");
        item->txtUserName->setVerticalOverflow(engine::Text::VerticalOverflow::Truncate);
        item->soldier = Image(w, "soldier", t, {{1, 0.5f}, {0.5f, 0.5f}, {-86, 0}, {28, 32}}, SheetSprite(sheet, "Soldier1"));
        item->txtSolderCount = Label(w, "txtSolderCount", t, {{1, 0.5f}, {1, 0.5f}, {-10, 0}, {64, 40}}, 22, kRowText,
                                     engine::TextAnchor::MiddleRight, "x18");
        return o;
    });
}

void RegisterResultRow(World& world) {
    world.registerTemplate("UI/GameResultLeaderItem", [](World& w) {
        auto sheet = PopupSheet();
        Object* o = Node(w, "GameResultLeaderItem", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {960, 200}});
        o->addComponent<engine::CanvasGroup>();
        auto* row = o->addComponent<GameResultLeaderItem>();
        Transform* t = &o->transform();
        row->bg = Image(w, "bg", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {960, 200}}, SheetSprite(sheet, "jiesuanban01"));
        // The flag and soldier frames are drawn at the display's size: doubled here, they show as
        // large as the rest of the row.
        row->flag = Image(w, "flag", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {-390, 4}, {48, 48}}, SheetSprite(sheet, "01"));
        row->flag->transform().setLocalScale({2, 2, 1});
        row->txtUserName = Label(w, "txtUserName", t, {{0.5f, 0.5f}, {0, 0.5f}, {-320, 0}, {380, 120}}, 54, kInk,
                                 engine::TextAnchor::MiddleLeft);
        row->txtUserName->setVerticalOverflow(engine::Text::VerticalOverflow::Truncate);
        row->soldier = Image(w, "soldier", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {95, 0}, {45, 51}}, SheetSprite(sheet, "Soldier1"));
        row->soldier->transform().setLocalScale({2, 2, 1});
        row->txtSoldier = Label(w, "txtSoldier", t, {{0.5f, 0.5f}, {0, 0.5f}, {150, 0}, {150, 120}}, 50, kInk,
                                engine::TextAnchor::MiddleLeft);
        Image(w, "medal", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {320, 0}, {80, 80}}, SheetSprite(sheet, "medal_icon"));
        row->txtMedal = Label(w, "txtMedal", t, {{0.5f, 0.5f}, {0, 0.5f}, {368, 0}, {100, 120}}, 54, kInk,
                              engine::TextAnchor::MiddleLeft);
        return o;
    });
}

void RegisterFailCard(World& world) {
    world.registerTemplate("UI/FailItem", [](World& w) {
        auto sheet = PopupSheet();
        Object* o = Node(w, "FailItem", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {900, 420}});
        o->addComponent<engine::CanvasGroup>();
        auto* card = o->addComponent<GameResultFailItem>();
        Transform* t = &o->transform();
        Image(w, "bg", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {900, 420}}, SheetSprite(sheet, "fail_card"));
        card->lead = Image(w, "lead", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {-290, 10}, {200, 200}}, SheetSprite(sheet, "l4"));
        card->txtInfo = Label(w, "txtInfo", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {110, 50}, {560, 220}}, 46, kInk,
                              engine::TextAnchor::MiddleCenter, "You are out of the match!");
        Image(w, "medal", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {40, -110}, {80, 80}}, SheetSprite(sheet, "medal_icon"));
        card->txtMedal = Label(w, "txtMedal", t, {{0.5f, 0.5f}, {0, 0.5f}, {95, -110}, {300, 110}}, 64, kInk,
                               engine::TextAnchor::MiddleLeft, "+0");
        return o;
    });
}

// A headline in sprite units (a hundredth of its pixels): the popup scales it by 50. Its art
// springs out of nothing as it appears.
void RegisterHeadline(World& world, const std::string& path, const char* frame) {
    world.registerTemplate(path, [frame](World& w) {
        engine::SpritePtr sprite = SheetSprite(PopupSheet(), frame);
        Vec2 size = sprite ? sprite->size() : Vec2{9.6f, 3.3f};
        Object* o = Node(w, "Headline", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, size});
        engine::UiImage* art = Image(w, "art", &o->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, size}, sprite);
        art->transform().setLocalScale({0, 0, 1});
        w.tweens().scale(art->transform(), {1, 1, 1}, 0.45f).ease(engine::Ease::OutBack);
        return o;
    });
}

void RegisterResultPopup(World& world) {
    RegisterHeadline(world, "UI/HeadlineWin", "headline_win");
    RegisterHeadline(world, "UI/HeadlineTimeout", "headline_timeout");
    RegisterHeadline(world, "UI/HeadlineDefeat", "headline_defeat");
    world.registerTemplate("UI/ResultPopup", [](World& w) {
        auto screens = PopupSheet();
        Object* o = Filling(w, "ResultPopup", nullptr);
        Transform* t = &o->transform();
        auto* pop = o->addComponent<GameResultPopCtr>();
        engine::Ref<GameResultPopCtr> ref(pop);
        // A continue control: the click continues only after a press that began while waiting,
        // and only as a tap: a finger still steering (pressed, swept, lifted) must not skip the
        // result the player has not read yet.
        auto continueOn = [ref, &w](Object& control) {
            auto* listener = control.addComponent<engine::PointerListener>();
            listener->onClick.subscribe([ref, world = &w](engine::PointerEventData& e) {
                const engine::Vec2 screen = world->service<engine::UiSystem>().screenSize();
                const float slop = 0.05f * std::min(screen.x, screen.y);
                const engine::Vec2 moved = e.position - e.pressPosition;
                if (moved.x * moved.x + moved.y * moved.y > slop * slop) return;
                if (GameResultPopCtr* p = ref.get()) p->OnClickContinue();
            });
            listener->onDown.subscribe([ref](engine::PointerEventData&) {
                if (GameResultPopCtr* p = ref.get()) p->OnPressContinue();
            });
        };

        pop->mask = Cover(w, "mask", t, {0, 0, 0, 0}, true);
        // Anywhere on the darkened screen continues, as the prompt says.
        continueOn(Cover(w, "tapArea", t, {0, 0, 0, 0}, true)->object());

        Object* container = Node(w, "container", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {720, 1280}});
        pop->container = container->getComponent<engine::RectTransform>();

        Object* panel = Node(w, "rewardPanel", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -290}, {1000, 300}});
        pop->rewardPanel = panel->addComponent<engine::CanvasGroup>();
        Image(w, "bg", &panel->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1000, 300}}, SheetSprite(screens, "reward_panel"));
        Label(w, "TextMedal", &panel->transform(), {{0.5f, 0.5f}, {0, 0.5f}, {-190, 0}, {220, 180}}, 110, Color::white(),
              engine::TextAnchor::MiddleLeft, "0");
        Object* group = Node(w, "BtnGroup", &panel->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {240, 0}, {420, 130}});
        group->addComponent<AttentionPulse>();
        engine::UiImage* doubleBtn = Image(w, "BtnDoubleReward", &group->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {420, 130}},
                                           SheetSprite(screens, "btn_double_reward"), true);
        doubleBtn->object().addComponent<engine::Button>()->onClick.subscribe([ref] {
            if (GameResultPopCtr* p = ref.get()) p->OnClickDoubleReward();
        });

        engine::UiImage* prompt = Image(w, "tapToContinue", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -470}, {480, 60}},
                                        SheetSprite(screens, "tap_to_continue"), true);
        continueOn(prompt->object());
        pop->tapToContainer = prompt;

        pop->timeoutAnim = w.loadTemplate("UI/HeadlineTimeout");
        pop->winAnim = w.loadTemplate("UI/HeadlineWin");
        pop->deadAnim = w.loadTemplate("UI/HeadlineDefeat");

        // Last child, so it lies over everything: no tap reaches the popup until it is lifted.
        pop->block = &Cover(w, "block", t, {0, 0, 0, 0}, true)->object();
        return o;
    });
}

// The pause button, top centre, and the pause panel over everything else of the display (the
// result popup, made later, lies over it). The panel's buttons answer while the world is paused.
void BuildPause(World& w, Transform* t, Transform* edges, const std::shared_ptr<engine::SpriteAtlas>& sheet) {
    auto popup = PopupSheet();
    auto* pause = t->object().addComponent<PauseCtr>();
    engine::Ref<PauseCtr> ref(pause);
    auto on = [ref](auto what) {
        return [ref, what] {
            if (PauseCtr* p = ref.get()) (p->*what)();
        };
    };

    // 20 units below the top at the reference shape: the safe edge's margin and 8 more.
    engine::UiImage* btn = Image(w, "BtnPause", edges, {{0.5f, 1}, {0.5f, 1}, {0, -8}, {96, 102}}, SheetSprite(sheet, "btn_pause"), true);
    btn->object().addComponent<engine::Button>()->onClick.subscribe(on(&PauseCtr::Pause));
    pause->pauseButton = &btn->object();

    engine::Text* count = Label(w, "PauseCountdown", t, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {400, 300}}, 220,
                                {1, 0.86f, 0.3f, 1}, engine::TextAnchor::MiddleCenter, "3");
    pause->countdown = count;

    Object* panel = Filling(w, "PausePanel", t);
    pause->panel = panel;
    Transform* p = &panel->transform();
    Cover(w, "cover", p, {0, 0, 0, 0.55f}, true);
    Image(w, "bg", p, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {560, 700}}, SheetSprite(popup, "pause_panel"));
    auto button = [&](const char* name, const char* frame, float y, auto what) {
        engine::UiImage* img = Image(w, name, p, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {400, 130}}, SheetSprite(popup, frame), true);
        img->object().addComponent<engine::Button>()->onClick.subscribe(on(what));
    };
    button("BtnResume", "btn_resume", 150, &PauseCtr::Resume);
    button("BtnHome", "btn_home", -10, &PauseCtr::GoHome);
    // The home screen's switches: on means muted, the crossed-out look over the plain one.
    auto toggle = [&](const char* name, float x, const char* audible, const char* muted) {
        engine::UiImage* img = Image(w, name, p, {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, -190}, {110, 116}}, SheetSprite(popup, audible), true);
        engine::UiImage* mark = Image(w, "Muted", &img->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {110, 116}}, SheetSprite(popup, muted));
        auto* tg = img->object().addComponent<engine::Toggle>();
        tg->setGraphic(mark);
        return tg;
    };
    pause->btnMusic = toggle("BtnMusic", -75, "btn_music_on", "btn_music_off");
    pause->btnSound = toggle("BtnSound", 75, "btn_sound_on", "btn_sound_off");
}

}  // namespace

GameUICtr* BuildGameUI(World& w) {
    RegisterLeaderRow(w);
    RegisterResultRow(w);
    RegisterFailCard(w);
    RegisterResultPopup(w);
    auto sheet = GameSheet();

    if (!w.findObjectOfType<engine::EventSystem>()) w.createObject("EventSystem")->addComponent<engine::EventSystem>();

    Object* root = w.createObject("GameUI");
    root->addComponent<engine::RectTransform>();
    root->addComponent<engine::Canvas>();
    auto* scaler = root->addComponent<engine::CanvasScaler>();
    scaler->setReferenceResolution({720, 1280});
    scaler->setScreenMatch(engine::CanvasScaler::ScreenMatch::Expand);
    auto* ui = root->addComponent<GameUICtr>();
    ui->gameUIAtlas = sheet;
    ui->popupAtlas = PopupSheet();
    // The player's row stands out in blue; the others are the dark default.
    ui->myHeroColor = {0.16f, 0.45f, 0.92f, 0.92f};
    Transform* t = &root->transform();

    // The plates and the ranking keep a margin from the screen's edges and its safe area.
    Object* safe = uikit::SafeNode(w, "SafeArea", t, 12);
    ui->edges = safe->getComponent<uikit::SafeArea>();
    Transform* edges = &safe->transform();
    Object* topLeft = Node(w, "topLeft", edges, {{0, 1}, {0, 1}, {}, {300, 260}});
    ui->topLeft = topLeft->getComponent<engine::RectTransform>();
    auto bar = [&](const char* name, const char* frame, float y, Vec2 size) {
        engine::UiImage* img = Image(w, name, &topLeft->transform(), {{0, 1}, {1, 0.5f}, {-10, y}, size}, SheetSprite(sheet, frame));
        return img;
    };
    engine::UiImage* timeBar = bar("timeBar", "bar_time", -44, {168, 50});
    ui->timeBar = &timeBar->rectTransform();
    ui->txtTime.view = Label(w, "txtTime", &timeBar->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {24, 0}, {112, 40}}, 23,
                             Color::white(), engine::TextAnchor::MiddleCenter, "01:00");
    engine::UiImage* killBar = bar("killBar", "bar_kill", -102, {168, 50});
    ui->killBar = &killBar->rectTransform();
    ui->txtKill.view = Label(w, "txtKill", &killBar->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {24, 0}, {112, 40}}, 22,
                             Color::white(), engine::TextAnchor::MiddleCenter, "KILLS:0");
    engine::UiImage* countBar = bar("coutDownBar", "bar_countdown", -186, {150, 96});
    ui->coutDownBar = &countBar->rectTransform();
    ui->txtCountDown.view = Label(w, "txtCountDown", &countBar->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {140, 90}}, 58,
                                  {1, 0.86f, 0.3f, 1}, engine::TextAnchor::MiddleCenter, "10");

    Object* topRight = Node(w, "anchor_Top_Right", edges, {{1, 1}, {1, 1}, {}, {300, 220}});
    ui->anchor_Top_Right = topRight->getComponent<engine::RectTransform>();
    BuildPause(w, t, edges, sheet);
    return ui;
}
