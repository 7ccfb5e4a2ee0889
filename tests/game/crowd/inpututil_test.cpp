// InputUtil: pointer and touches over the interface, one canvas's hit test, the loading overlay's
// switch; and the anchored-rectangle helpers of TransformExtension on interface rectangles.
#include <gtest/gtest.h>

#include "game/crowd/InputUtil.h"
#include "game/crowd/TransformExtension.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/GameWorld.h"

namespace {

using engine::Vec2;

// Checks whether the pointer, a touch or a given point counts as being over the interface. Each
// fixture builds a world holding two canvases with one square apiece and an event system, then
// publishes that world through GameWorld, since the InputUtil calls take no world argument. Tests
// feed raw input, step a frame so that it takes effect, and then ask. InputUtil keeps its switch
// and its result list in statics shared by the whole process, so both ends of a test put them
// back.
class InputUtilTest : public ::testing::Test {
protected:
    // The screen size is set before the canvases are made, and the world is published once the
    // scene is complete. The switch is cleared here as well, in case an earlier test in the
    // process left it on.
    void SetUp() override {
        world.service<engine::Renderer>().setScreenSize(768, 1136);
        main = MakeCanvas("Main", 0);
        MakeSquare("button", main, {384, 568});
        popup = MakeCanvas("Popup", 1);
        MakeSquare("popupButton", popup, {100, 100});
        events = world.createObject("EventSystem")->addComponent<engine::EventSystem>();
        GameWorld::set(&world);
        InputUtil::isOnUI = false;
    }
    // The fixture's world dies after this, so the global pointer to it is dropped, and so are the
    // list entries, which refer to its objects.
    void TearDown() override {
        InputUtil::isOnUI = false;
        InputUtil::m_list.clear();
        GameWorld::set(nullptr);
    }
    engine::Canvas* MakeCanvas(const char* name, int order) {
        engine::Object* o = world.createObject(name);
        o->addComponent<engine::RectTransform>();
        auto* c = o->addComponent<engine::Canvas>();
        c->setSortingOrder(order);
        o->addComponent<engine::CanvasScaler>();
        return c;
    }
    // Both anchors sit at the canvas's lower-left corner and the pivot is the middle, so the
    // centre is given in canvas units from that corner. The button at (384, 568) therefore spans
    // 334 to 434 across and 518 to 618 up.
    void MakeSquare(const char* name, engine::Canvas* canvas, Vec2 centre) {
        engine::Object* o = world.createObject(name, &canvas->transform());
        o->addComponent<engine::RectTransform>()->set({0, 0}, {0, 0}, {0.5f, 0.5f}, centre, {100, 100});
        o->addComponent<engine::UiImage>();
    }
    void Frame() { world.step(1.f / 60); }
    engine::Input& input() { return world.service<engine::Input>(); }

    engine::World world;
    engine::Canvas* main = nullptr;
    engine::Canvas* popup = nullptr;
    engine::EventSystem* events = nullptr;
    // The third point misses both squares: x = 700 lies right of the button's 434 and of the popup
    // button's 150.
    const Vec2 onButton{384, 568}, onPopup{100, 100}, onNothing{700, 50};
};

TEST_F(InputUtilTest, ThePointerOverAnElementIsOverTheInterface) {
    input().feedPointerMove(onButton);
    Frame();
    EXPECT_TRUE(InputUtil::IsPointerOverUI());
    EXPECT_TRUE(InputUtil::CheckMouseOnUI());
    // A press carries its own position, so the pointer leaves the button without a separate move.
    input().feedPointerDown(onNothing);
    Frame();
    EXPECT_FALSE(InputUtil::IsPointerOverUI());
    EXPECT_FALSE(InputUtil::CheckMouseOnUI());
}

TEST_F(InputUtilTest, AnyTouchOverAnElementIsOverTheInterface) {
    input().feedTouchDown(0, onNothing);  // the first finger also drives the pointer
    Frame();
    EXPECT_FALSE(InputUtil::IsPointerOverUI());
    input().feedTouchDown(1, onPopup);
    Frame();
    EXPECT_TRUE(InputUtil::IsPointerOverUI()) << "the second finger is on a button";
    input().feedTouchUp(1, onPopup);
    Frame();
    EXPECT_TRUE(InputUtil::IsPointerOverUI()) << "a finger lifting this frame still counts";
    // A frame with no new input drops the lifted finger. The first finger is still down, but over
    // nothing, so the answer turns false.
    Frame();
    EXPECT_FALSE(InputUtil::IsPointerOverUI());
    input().feedTouchMove(0, onButton);
    Frame();
    EXPECT_TRUE(InputUtil::IsPointerOverUI());
}

TEST_F(InputUtilTest, WithoutAnEventSystemOrAWorldNothingIsOverTheInterface) {
    input().feedPointerMove(onButton);
    Frame();
    // The pointer stays on the button throughout, so the false answers come from the missing event
    // system and not from the position.
    events->setEnabled(false);
    EXPECT_FALSE(InputUtil::IsPointerOverUI());
    EXPECT_FALSE(InputUtil::IsPointerOverUI(main, onButton));
    events->setEnabled(true);
    GameWorld::set(nullptr);
    EXPECT_FALSE(InputUtil::IsPointerOverUI());
    EXPECT_FALSE(InputUtil::CheckMouseOnUI());
}

TEST_F(InputUtilTest, OneCanvasAnswersOnlyForItsOwnElements) {
    // Five stale entries would make the size check below fail if the hit test appended to the list
    // instead of starting afresh.
    InputUtil::m_list.resize(5);  // left over from an earlier test
    EXPECT_TRUE(InputUtil::IsPointerOverUI(popup, onPopup));
    ASSERT_EQ(InputUtil::m_list.size(), 1u);
    EXPECT_EQ(InputUtil::m_list[0].object->name(), "popupButton");
    // The popup's button does lie under this point, but a test on the other canvas must neither
    // count it nor leave the previous hit in the list.
    EXPECT_FALSE(InputUtil::IsPointerOverUI(main, onPopup));
    EXPECT_TRUE(InputUtil::m_list.empty());
    EXPECT_TRUE(InputUtil::IsPointerOverUI(main, onButton));
    EXPECT_FALSE(InputUtil::IsPointerOverUI(popup, onButton));

    engine::LogCapture log;
    EXPECT_FALSE(InputUtil::IsPointerOverUI(nullptr, onButton));
    EXPECT_TRUE(log.contains("no canvas"));
}

// While the loading overlay is up, the game's input is off whatever the pointer does.
TEST_F(InputUtilTest, TheOverlaySwitchMakesEveryTestAnswerOverTheInterface) {
    // The steps build on each other with no reset between them. The event system goes off in the
    // last one and stays off for the checks after the loop.
    InputUtil::isOnUI = true;
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"pointer over nothing", [&] { input().feedPointerMove(onNothing); }},
        {"pressed over nothing", [&] { input().feedPointerDown(onNothing); }},
        {"dragged", [&] { input().feedPointerMove(onNothing + Vec2{-100, 0}); }},
        {"released", [&] { input().feedPointerUp(onNothing); }},
        {"touch over nothing", [&] { input().feedTouchDown(2, onNothing); }},
        {"event system off", [&] { events->setEnabled(false); }},
    };
    for (const Step& s : steps) {
        s.act();
        Frame();
        EXPECT_TRUE(InputUtil::CheckMouseOnUI()) << s.what;
        EXPECT_TRUE(InputUtil::IsPointerOverUI(main, onNothing)) << s.what;
    }
    EXPECT_FALSE(InputUtil::IsPointerOverUI()) << "the plain test looks at the interface only";
    GameWorld::set(nullptr);
    EXPECT_TRUE(InputUtil::CheckMouseOnUI()) << "even with no world at all";
    // With the world already gone, clearing the switch shows that it alone produced the true
    // answer just above.
    InputUtil::isOnUI = false;
    EXPECT_FALSE(InputUtil::CheckMouseOnUI());
}

// Each setter must read the current pair and write it back with one part replaced. Both parts
// start out different, so swapping them or zeroing the other one would show.
TEST(TransformExtensionOnRectangles, OneComponentChangesTheOtherStays) {
    engine::World world;
    engine::Object* o = world.createObject("r");
    auto* rt = o->addComponent<engine::RectTransform>();
    rt->setAnchoredPosition({3, 4});
    TransformExtension::SetAnchoredPosX(*rt, -10);
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{-10, 4}));
    TransformExtension::SetAnchoredPosY(*rt, 7);
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{-10, 7}));
    rt->setSizeDelta({30, 40});
    TransformExtension::SetWidth(*rt, 5);
    EXPECT_EQ(rt->sizeDelta(), (Vec2{5, 40}));
    TransformExtension::SetHeight(*rt, 6);
    EXPECT_EQ(rt->sizeDelta(), (Vec2{5, 6}));
}

}  // namespace
