// The skin popups: which hero skins are locked (the first never; initMedal as the default medal
// count), a locked pick greying the confirm button, what confirming stores, and the new-skin
// popup's picture.
#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "loading_screens_fixture.h"
#include "game/screens/NewSkinPopCtr.h"
#include "game/screens/AlertPopCtr.h"
#include "game/screens/ClosablePopup.h"
#include "game/screens/SkinPopCtr.h"
#include "game/screens/UiKit.h"

namespace {

// Tests write the settings, call configure() for a world with a given skin table, and then open()
// a popup, so the popup starts from the stored medals and skins. The event system is there for the
// tests that tap on the screen; the others call the popup's handlers directly.
struct SkinTest : ScreensWorld {
    engine::Canvas* canvas = nullptr;
    // It may be called again within a test once the old world has been reset, which is how a
    // second table or another case is tried.
    void configure(const std::string& json) {
        make();
        GameUtil::Instance().ApplyConfiguration(json, std::vector<uint8_t>{'A', '\n'});
        canvas = uikit::ScreenCanvas(*world, "Canvas", 0);
        world->createObject("EventSystem")->addComponent<engine::EventSystem>();
    }
    template <class T>
    T* open(const char* path) {
        // 45 frames let the opening animation finish, so later checks see the popup at rest. A
        // null object is handed on as nullptr for the test to assert on.
        engine::Object* o = world->instantiate(path, &canvas->transform());
        frames(45);  // opened
        return o ? o->getComponent<T>() : nullptr;
    }
    // A tile's children are addressed by position: 0 is the picture, 1 carries the button and the
    // name, 2 is shown while the hero is locked, and 3 holds the medals needed. Reordering them in
    // the template breaks these tests.
    static bool Locked(SkinPopCtr& pop, int i) {
        engine::Transform& item = pop.heros[i].get()->transform();
        return item.child(2)->object().activeSelf();
    }
};

// The first hero asks for 500 medals, more than any case has, so finding it unlocked proves that
// the first is exempt and not merely affordable.
const char* kTable = R"({"initMedal": 50, "heroSkins": [
    {"unlockMedal": 500, "heroNO": "1"}, {"unlockMedal": 40, "heroNO": "2"}, {"unlockMedal": 100, "heroNO": "3"}]})";

}  // namespace

TEST_F(SkinTest, LockedAndAvailableHeroes) {
    struct Case {
        // Nothing stored and a stored 0 are different cases: the first falls back to 50 and opens
        // the hero at 40, the second counts as 0 and keeps it locked.
        std::optional<int> stored;  // none: nothing stored, initMedal (50) counts
        bool locked[3];
    } cases[] = {
        {std::nullopt, {false, false, true}},
        {0, {false, true, true}},
        {40, {false, false, true}},   // exactly the threshold
        {100, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none");
        // A fresh store removes the medal count of the case before, without which the "none" case
        // would not be one.
        settings = engine::SettingsStore();
        if (c.stored) settings.setInt(GameConsts::KEY_MEDAL, *c.stored);
        configure(kTable);
        SkinPopCtr* pop = open<SkinPopCtr>("UI/SkinPopup");
        ASSERT_TRUE(pop);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Locked(*pop, i), c.locked[i]);
            engine::Transform& item = pop->heros[i].get()->transform();
            EXPECT_EQ(item.child(1)->object().getComponent<engine::Button>()->interactable(), !c.locked[i]);
            std::string picture = item.child(0)->object().getComponent<engine::UiImage>()->sprite()->name();
            EXPECT_EQ(picture, "skinhero" + std::to_string(i + 1) + (c.locked[i] ? "L" : ""));
            if (c.locked[i]) {
                // The first tile is never locked, so just two prices can turn up here: 40 on tile
                // 1 and 100 on tile 2.
                EXPECT_EQ(item.child(3)->object().getComponentInChildren<engine::Text>()->text(), i == 1 ? "40" : "100");
            }
        }
        // The world goes before the next round replaces the settings and builds a new one.
        world.reset();
    }
}

TEST_F(SkinTest, ALockedPickGreysTheConfirmButtonUntilAnAvailableOneIsPicked) {
    settings.setInt(GameConsts::KEY_MEDAL, 40);
    configure(kTable);
    SkinPopCtr* pop = open<SkinPopCtr>("UI/SkinPopup");
    engine::UiImage* ok = pop->btnOK.get();
    // Index 2 is the hero "3", which needs 100 of the player's 40. The pick is noted but not taken
    // over, so selectedHero() stays "1".
    pop->OnClickPlatform(2);  // 100 medals: locked
    EXPECT_FALSE(ok->raycastTarget());
    EXPECT_EQ(ok->color(), (engine::Color{0.5f, 0.5f, 0.5f, 0.65f}));
    EXPECT_EQ(pop->selectedHero(), "1");
    EXPECT_EQ(pop->NeedText(), "100 medals") << "the locked pick says what it needs";
    // The two pages keep their picks apart. The locked hero goes on blocking the confirm button
    // from the other page, and soldier index 3 is remembered until OK stores it as "4".
    pop->OnSelectTab(1);  // the soldier page changes nothing of that
    pop->OnClickPlatform(3);
    EXPECT_FALSE(ok->raycastTarget());
    pop->OnSelectTab(0);
    pop->OnClickPlatform(1);
    EXPECT_TRUE(ok->raycastTarget());
    EXPECT_EQ(ok->color(), engine::Color::white());
    pop->OnClickOK();
    EXPECT_EQ(settings.getString(GameConsts::KEY_HERO_SKIN_NO), "2");
    EXPECT_EQ(settings.getString(GameConsts::KEY_SOLDIER_SKIN_NO), "4");
    // Closing is animated and the object is hidden at its end, so the check has to wait.
    seconds(0.6f);
    EXPECT_FALSE(pop->object().activeSelf()) << "hidden once closed";
}

TEST_F(SkinTest, PickingTheCurrentChoiceDoesNothingAndConfirmingKeepsTheStoredSkins) {
    settings.setString(GameConsts::KEY_HERO_SKIN_NO, "2");
    settings.setString(GameConsts::KEY_SOLDIER_SKIN_NO, "3");
    settings.setInt(GameConsts::KEY_MEDAL, 40);
    configure(kTable);
    SkinPopCtr* pop = open<SkinPopCtr>("UI/SkinPopup");
    // Sounds heard so far are counted first, so the check is about this one click and not about
    // what opening the popup played.
    int clicks = effects["Audio/button_common"];
    // Index 1 is hero "2", which is already the stored choice.
    pop->OnClickPlatform(1);
    EXPECT_EQ(effects["Audio/button_common"], clicks) << "not even the click sound";
    pop->OnClickOK();
    EXPECT_EQ(settings.getString(GameConsts::KEY_HERO_SKIN_NO), "2");
    EXPECT_EQ(settings.getString(GameConsts::KEY_SOLDIER_SKIN_NO), "3");
}

TEST_F(SkinTest, TheNewSkinPopupShowsTheLatestAvailableSkin) {
    // 320 passes the thresholds 0, 100 and 300 but not 500, so the third skin is the latest one
    // available.
    settings.setInt(GameConsts::KEY_MEDAL, 320);
    configure(R"({"heroSkins": [{"unlockMedal": 0, "heroNO": "1"}, {"unlockMedal": 100, "heroNO": "2"},
                                {"unlockMedal": 300, "heroNO": "3"}, {"unlockMedal": 500, "heroNO": "4"}]})");
    NewSkinPopCtr* pop = open<NewSkinPopCtr>("UI/NewSkinUnlockPop");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->heroImg.get()->sprite()->name(), "juese03");
    EXPECT_EQ(effects["Audio/popup"], 0) << "the home screen plays the unlock sound instead";
    pop->OnClickOK();
    seconds(0.6f);
    EXPECT_FALSE(pop->object().activeSelf());
}

// Every tile and the new-skin popup show the skin's configured name, locked or not, picked or not.
TEST_F(SkinTest, SkinsShowTheirConfiguredNames) {
    // 120 medals leave JACK and the fourth hero locked, yet both show a name. The fourth has none
    // in the table and falls back to "HERO" with its number.
    settings.setInt(GameConsts::KEY_MEDAL, 120);
    configure(R"({"heroSkins": [{"unlockMedal": 0, "heroNO": "1", "name": "KING"}, {"unlockMedal": 100, "heroNO": "2", "name": "QUEEN"},
                                {"unlockMedal": 300, "heroNO": "3", "name": "JACK"}, {"unlockMedal": 500, "heroNO": "4"}]})");
    SkinPopCtr* pop = open<SkinPopCtr>("UI/SkinPopup");
    ASSERT_TRUE(pop);
    const char* names[] = {"KING", "QUEEN", "JACK", "HERO 4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pop->heros[i].get()->transform().child(1)->object().getComponent<engine::Text>()->text(), names[i]) << i;
    world.reset();

    // Both skins in the shorter table are available at 120 medals, and the popup takes the one
    // with the higher threshold.
    configure(R"({"heroSkins": [{"unlockMedal": 0, "heroNO": "1", "name": "KING"}, {"unlockMedal": 100, "heroNO": "2", "name": "QUEEN"}]})");
    NewSkinPopCtr* fresh = open<NewSkinPopCtr>("UI/NewSkinUnlockPop");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->heroName.get()->text(), "QUEEN");
}

// The picked hero's pulse grows its picture upwards: at its largest it stays above its name and
// inside its tile.
TEST_F(SkinTest, ThePulsingPictureKeepsClearOfItsName) {
    configure(kTable);
    SkinPopCtr* pop = open<SkinPopCtr>("UI/SkinPopup");
    ASSERT_TRUE(pop);
    engine::Transform& item = pop->heros[0].get()->transform();
    auto* picture = item.child(0)->object().getComponent<engine::RectTransform>();
    auto* tag = item.child(1)->object().getComponent<engine::RectTransform>();
    auto* tile = pop->heros[0].get();
    // The starting values lie far outside the tile, so the first frame replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (int f = 0; f < 60; ++f) {  // two whole pulses
        frames(1);
        // Scaling works around the pivot, so the edges are worked out from the scaled height. With
        // a pivot in the middle, a picture growing from 100 to 110 would drop its bottom edge by
        // 5; with the pivot at the bottom that edge stays put.
        const float h = picture->sizeDelta().y * picture->transform().localScale().y;
        const float bottom = picture->anchoredPosition().y - picture->pivot().y * h;
        lowest = std::min(lowest, bottom);
        highest = std::max(highest, bottom + h);
    }
    // The tag's position counts from the tile's bottom edge, the picture's from its centre.
    // Subtracting half the tile's height brings both to the same origin before they are compared.
    const float tagTop = -tile->sizeDelta().y / 2 + tag->anchoredPosition().y + tag->sizeDelta().y;
    EXPECT_GE(lowest, tagTop) << "the picture's bottom edge never comes down over the name";
    EXPECT_LE(highest, tile->sizeDelta().y / 2) << "nor grows out of the tile's top";
}

// With only the first hero available, a locked pick must not trap the player: the first hero
// again makes the confirm button usable, and the close button leaves with the stored choice.
TEST_F(SkinTest, ALockedPickIsUndoneByTheCurrentChoiceAndTheCloseButtonKeepsTheStoredSkins) {
    // A stored 0 counts as it is and keeps the table's 50 from applying, so the second hero is
    // locked too.
    settings.setInt(GameConsts::KEY_MEDAL, 0);
    settings.setString(GameConsts::KEY_SOLDIER_SKIN_NO, "2");
    configure(kTable);
    SkinPopCtr* pop = open<SkinPopCtr>("UI/SkinPopup");
    ASSERT_TRUE(pop);
    engine::UiImage* ok = pop->btnOK.get();
    pop->OnClickPlatform(1);  // 40 medals: locked
    ASSERT_FALSE(ok->raycastTarget());
    // Picking the current choice is normally ignored. With a locked pick pending it has to work,
    // or a player who owns one hero could not get the confirm button back.
    pop->OnClickPlatform(0);  // the current choice, again
    EXPECT_TRUE(ok->raycastTarget());
    EXPECT_EQ(ok->color(), engine::Color::white());
    EXPECT_EQ(pop->NeedText(), "") << "the tag goes with the locked pick";
    EXPECT_EQ(pop->lockedPick(), "");
    // The count is taken after the undo, which may have clicked audibly itself.
    int clicks = effects["Audio/button_common"];
    pop->OnClickPlatform(0);
    EXPECT_EQ(effects["Audio/button_common"], clicks) << "once taken back, the current choice is inert again";

    // Picks, then the close button: nothing stored.
    pop->OnSelectTab(1);
    pop->OnClickPlatform(3);
    pop->OnSelectTab(0);
    pop->OnClickPlatform(1);
    engine::Object* close = pop->container.get()->transform().find("BtnClose") ? &pop->container.get()->transform().find("BtnClose")->object() : nullptr;
    ASSERT_TRUE(close);
    // The tap goes to the button's image through the input path, so it also shows that nothing
    // lies over the button.
    tap(*close->getComponent<engine::UiImage>());
    seconds(0.6f);
    EXPECT_FALSE(pop->object().activeSelf()) << "closed";
    // hasKey tells a key that was not written from one holding an empty text. The soldier skin had
    // a value before, so there the old "2" must survive.
    EXPECT_FALSE(settings.hasKey(GameConsts::KEY_HERO_SKIN_NO));
    EXPECT_EQ(settings.getString(GameConsts::KEY_SOLDIER_SKIN_NO), "2");
}

TEST_F(SkinTest, ATapBesideThePopupClosesItAndCloseTopClosesTheNewestPopup) {
    configure(kTable);
    SkinPopCtr* pop = open<SkinPopCtr>("UI/SkinPopup");
    ASSERT_TRUE(pop);
    // The point is close to the screen's corner, so the mask behind the popup receives the tap.
    // Leaving this way stores nothing, like the close button.
    tapAt({20, 20});  // the mask, outside the frame
    seconds(0.6f);
    EXPECT_FALSE(pop->object().activeSelf());
    EXPECT_FALSE(settings.hasKey(GameConsts::KEY_HERO_SKIN_NO));

    EXPECT_FALSE(ClosablePopup::CloseTop(*world)) << "nothing open";
    SkinPopCtr* skins = open<SkinPopCtr>("UI/SkinPopup");
    // An alert with an empty text is still a popup, and being opened last it goes above the skin
    // popup.
    AlertPopCtr* alert = AlertPopCtr::CreateAlert("");
    frames(45);
    EXPECT_EQ(ClosablePopup::Top(*world), alert);
    EXPECT_TRUE(ClosablePopup::CloseTop(*world));
    EXPECT_EQ(ClosablePopup::Top(*world), skins) << "the alert is closing; the skin popup is on top now";
    // The alert is still animating shut when this call comes. A closing popup no longer counts as
    // open, so the call reaches the skin popup, and the next returns false although both are still
    // on screen.
    EXPECT_TRUE(ClosablePopup::CloseTop(*world));
    EXPECT_FALSE(ClosablePopup::CloseTop(*world));
    seconds(0.6f);
    EXPECT_FALSE(skins->object().activeSelf());
    EXPECT_FALSE(alert->object().activeSelf());
}

TEST_F(SkinTest, ClosingWhileThePopupIsStillOpeningLeavesItClosed) {
    configure(kTable);
    engine::Object* o = world->instantiate("UI/SkinPopup", &canvas->transform());
    // The popup counts as open from early in its animation, so a close can arrive while the
    // opening steps are still to run.
    frames(8);  // the mask is still fading in
    auto* pop = o->getComponent<SkinPopCtr>();
    ASSERT_TRUE(pop->isOpen());
    EXPECT_TRUE(ClosablePopup::CloseTop(*world));
    // One second outlasts both animations. An opening step left running would have scaled the
    // container up again by then, which the check for scale 0 would catch.
    seconds(1);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FLOAT_EQ(pop->container.get()->transform().localScale().x, 0) << "the opening's growth did not win";
}
