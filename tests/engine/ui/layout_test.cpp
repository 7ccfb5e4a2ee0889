// Anchored rectangles at different screen sizes, the reference-resolution scale factor, and the
// rectangle's agreement with its object's Transform.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "ui_fixture.h"

namespace {

using engine::Rect;
using engine::Vec2;
using ui_test::Place;

void ExpectRect(Rect got, Rect want, const char* what) {
    const float tol = 0.01f;
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.width, want.width, tol) << what;
    EXPECT_NEAR(got.height, want.height, tol) << what;
}

TEST(CanvasScaler, FitsTheReferenceAreaInsideAnyScreen) {
    engine::CanvasScaler s;  // 768 x 1136, smaller ratio
    struct Case {
        Vec2 screen;
        float factor;
    } cases[] = {
        {{768, 1136}, 1.f},
        {{1536, 2272}, 2.f},
        {{384, 568}, 0.5f},
        {{1080, 1920}, 1080.f / 768.f},    // a tall phone: width decides
        {{1080, 1136}, 1.f},               // a wide screen: height decides
        {{2272, 1536}, 1536.f / 1136.f},   // landscape
        {{0, 0}, 1.f},                     // no screen yet
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(s.scaleFactorFor(c.screen), c.factor) << c.screen.x << " x " << c.screen.y;

    s.setScreenMatch(engine::CanvasScaler::ScreenMatch::Shrink);
    EXPECT_FLOAT_EQ(s.scaleFactorFor({1080, 1920}), 1920.f / 1136.f);
    s.setScreenMatch(engine::CanvasScaler::ScreenMatch::MatchWidthOrHeight);
    s.setMatchWidthOrHeight(0);
    EXPECT_FLOAT_EQ(s.scaleFactorFor({1080, 1920}), 1080.f / 768.f);
    s.setMatchWidthOrHeight(1);
    EXPECT_FLOAT_EQ(s.scaleFactorFor({1080, 1920}), 1920.f / 1136.f);
    s.setMatchWidthOrHeight(0.5f);
    EXPECT_NEAR(s.scaleFactorFor({1080, 1920}), std::sqrt(1080.f / 768.f * 1920.f / 1136.f), 1e-5f);
    s.setScaleMode(engine::CanvasScaler::ScaleMode::ConstantPixelSize);
    EXPECT_FLOAT_EQ(s.scaleFactorFor({1080, 1920}), 1.f);

    engine::LogCapture log;
    s.setReferenceResolution({0, 1136});
    EXPECT_EQ(s.referenceResolution(), (Vec2{768, 1136}));
    EXPECT_TRUE(log.contains("reference resolution"));
}

class Anchoring : public ui_test::UiWorld {};

// The same layout on two screens: each element must keep to the edge or box it is anchored to,
// at the scaled size, wherever that edge is now.
TEST_F(Anchoring, ElementsKeepToTheirAnchorsAtTwoScreenSizes) {
    auto* topRight = ui_test::MakeNode(world, "topRight", root(), {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}});
    auto* bottomBar = ui_test::MakeNode(world, "bottomBar", root(), {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-40, 80}});
    auto* centre = ui_test::MakeNode(world, "centre", root(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {200, 60}});
    // A child anchored to its parent's left edge, to see nesting follow.
    auto* inner = ui_test::MakeNode(world, "inner", &centre->transform(), {{0, 0}, {0, 1}, {0, 0.5f}, {5, 0}, {20, -10}});

    for (Vec2 screen : {Vec2{768, 1136}, Vec2{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
        SetScreen(static_cast<int>(screen.x), static_cast<int>(screen.y));
        ui().layout();
        const float s = std::fmin(screen.x / 768.f, screen.y / 1136.f);
        const float W = screen.x, H = screen.y;
        using engine::RectTransform;
        ExpectRect(topRight->getComponent<RectTransform>()->worldRect(), {W - 110 * s, H - 70 * s, 100 * s, 50 * s}, "topRight");
        ExpectRect(bottomBar->getComponent<RectTransform>()->worldRect(), {20 * s, 30 * s, W - 40 * s, 80 * s}, "bottomBar");
        Rect c{W / 2 - 100 * s, H / 2 + 70 * s, 200 * s, 60 * s};
        ExpectRect(centre->getComponent<RectTransform>()->worldRect(), c, "centre");
        ExpectRect(inner->getComponent<RectTransform>()->worldRect(), {c.x + 5 * s, c.y + 5 * s, 20 * s, 50 * s}, "inner");
        // The canvas itself is the screen in canvas units.
        EXPECT_NEAR(canvas->rectTransform().size().x, W / s, 0.01f);
        EXPECT_NEAR(canvas->rectTransform().size().y, H / s, 0.01f);
        EXPECT_FLOAT_EQ(canvas->transform().localScale().x, s);
    }
}

TEST_F(Anchoring, LocalPositionAndAnchoredPositionStayInStep) {
    auto* parent = ui_test::MakeNode(world, "parent", root(), {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {300, 200}});
    auto* o = ui_test::MakeNode(world, "child", &parent->transform(), {{1, 1}, {1, 1}, {0.5f, 0.5f}, {150, -35}, {40, 40}});
    auto* rt = o->getComponent<engine::RectTransform>();
    // The anchor point is the parent's top-right corner: (0, 0) from a top-right pivot.
    EXPECT_EQ(o->transform().localPosition(), (engine::Vec3{150, -35, 0}));

    o->transform().setLocalPosition({0, 0, 5});
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{0, 0}));
    rt->setAnchoredPosition({3, 4});
    EXPECT_EQ(o->transform().localPosition(), (engine::Vec3{3, 4, 5})) << "z is the Transform's and stays";

    // Re-anchoring to the parent's centre keeps the anchored position; the Transform follows.
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{3, 4}));
    EXPECT_EQ(o->transform().localPosition(), (engine::Vec3{-150 + 3, -100 + 4, 5}));

    // Stretching with margins: the size follows the parent, the size delta is the margin.
    rt->set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10});
    EXPECT_EQ(rt->size(), (Vec2{280, 190}));
}

TEST_F(Anchoring, ScaleAndRotationOfTheTransformApplyToTheScreenRectangle) {
    auto* o = ui_test::MakeNode(world, "o", root(), {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {40, 20}});
    o->transform().setLocalScale({2, 2, 1});
    ui().layout();
    auto* rt = o->getComponent<engine::RectTransform>();
    ExpectRect(rt->worldRect(), {60, 80, 80, 40}, "scaled about the pivot");
    EXPECT_TRUE(rt->containsWorldPoint({61, 81}));
    EXPECT_FALSE(rt->containsWorldPoint({59, 81}));
    o->transform().setLocalRotation(90);
    EXPECT_TRUE(rt->containsWorldPoint({100 + 19, 100 + 39})) << "rotated a quarter turn, it is tall";
    EXPECT_FALSE(rt->containsWorldPoint({100 + 39, 100 + 19}));
    o->transform().setLocalScale({0, 0, 1});
    EXPECT_FALSE(rt->containsWorldPoint({100, 100})) << "scaled to nothing, it covers nothing";
}

}  // namespace
