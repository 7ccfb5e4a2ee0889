// The alert popup, the touch feedback of buttons and the 2D layer scaler.
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "loading_screens_fixture.h"
#include "game/screens/AlertPopCtr.h"
#include "game/screens/Native2DLayerScaler.h"
#include "game/screens/UITouchScale.h"
#include "game/screens/UiKit.h"

using AlertTest = ScreensWorld;

TEST_F(AlertTest, AnEmptyTextShowsTheTemplatesMessage) {
    make();
    AlertPopCtr* plain = AlertPopCtr::CreateAlert("");
    ASSERT_TRUE(plain);
    // Only checked for being non-empty, so the template's wording can change without breaking this
    // test.
    const std::string message = plain->text.get()->text();
    EXPECT_FALSE(message.empty());
    AlertPopCtr* given = AlertPopCtr::CreateAlert("Try later");
    EXPECT_EQ(given->text.get()->text(), "Try later");
    // A second call makes a second alert even while the first is still open.
    EXPECT_NE(plain, given);
    EXPECT_EQ(plain->object().transform().parent(), nullptr) << "at the top level, over every screen";
}

TEST_F(AlertTest, OpensBehindItsBlockAndHidesOnOk) {
    make();
    AlertPopCtr* alert = AlertPopCtr::CreateAlert("");
    frames(1);
    EXPECT_TRUE(alert->block.get()->activeSelf());
    // Long enough for the opening to finish: the block is gone, the mask is at half alpha and the
    // container at full size.
    seconds(0.75f);
    EXPECT_FALSE(alert->block.get()->activeSelf());
    EXPECT_FLOAT_EQ(alert->mask.get()->alpha(), 0.5f);
    EXPECT_EQ(alert->container.get()->transform().localScale().x, 1.f);
    EXPECT_EQ(effects["Audio/popup"], 1);
    alert->OnClickOK();
    EXPECT_FALSE(alert->block.get()->activeSelf()) << "the alert closes without its block";
    EXPECT_EQ(effects["Audio/button_close"], 1);
    seconds(0.6f);
    // The alert is switched off, not destroyed, which is why it can still be asked here.
    EXPECT_FALSE(alert->object().activeSelf());
}

TEST_F(AlertTest, TouchScaleGrowsWhilePressedAndRunsItsActionOnClick) {
    // Both turns build a fresh world; only the sound flag differs.
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "with the click sound" : "silent");
        make();
        engine::Canvas* canvas = uikit::ScreenCanvas(*world, "Canvas", 0);
        engine::Object* o = uikit::Node(*world, "Button", &canvas->transform(), uikit::Center(0, 0, 100, 100));
        // Starting from 2 instead of 1 shows that the growth is relative: pressed is 2 * 1.2 =
        // 2.4, and release returns to 2. A fixed target of 1.2 or 1 would fail.
        o->transform().setLocalScale({2, 2, 2});
        auto* touch = o->addComponent<UITouchScale>();
        touch->playClickSound = sound;
        std::vector<int> order;
        // Two handlers, so the check below covers their order as well as that each runs once.
        touch->onClick.push_back([&] { order.push_back(1); });
        touch->onClick.push_back([&] { order.push_back(2); });
        frames(1);
        engine::PointerEventData e;
        // The handlers are called directly, down, up, then click, so no hit testing takes part.
        touch->onPointerDown(e);
        seconds(0.27f);
        EXPECT_NEAR(o->transform().localScale().x, 2.4f, 1e-5f);
        touch->onPointerUp(e);
        touch->onPointerClick(e);
        seconds(0.27f);
        EXPECT_NEAR(o->transform().localScale().x, 2.f, 1e-5f);
        EXPECT_EQ(order, (std::vector<int>{1, 2}));
        EXPECT_EQ(effects["Audio/button_common"], sound ? 1 : 0);
        // Without this the click counted in the first turn would still be there when the silent
        // turn expects 0.
        effects.clear();
        // The button's handlers refer to the local order list, so the world goes while that list
        // still exists.
        world.reset();
    }
}

TEST_F(AlertTest, TheLayerScalerFollowsItsCanvasOrLeavesTheScaleAlone) {
    make(1080, 1920);
    engine::Canvas* canvas = uikit::ScreenCanvas(*world, "Canvas", 0);
    engine::Object* layer = world->createObject("Layer");
    auto* scaler = layer->addComponent<Native2DLayerScaler>();
    scaler->referenceCanvas = canvas->object().getComponent<engine::CanvasScaler>();
    // This scaler gets no reference canvas, so its object must keep the scale of 3 it was given.
    engine::Object* alone = world->createObject("Alone");
    alone->transform().setLocalScale({3, 3, 3});
    alone->addComponent<Native2DLayerScaler>();
    // What the canvas's layout would give this screen (no renderer lays it out here).
    canvas->transform().setLocalScale({1.5f, 1.5f, 1});
    frames(2);
    // Read back after the frames, so the check holds for whatever scale the canvas has by then.
    // With 1.5 the layer is expected at 150.
    const float factor = canvas->transform().localScale().x;
    EXPECT_NEAR(layer->transform().localScale().x, factor * 100, 1e-3f);
    EXPECT_EQ(alone->transform().localScale(), (engine::Vec3{3, 3, 3}));
}
