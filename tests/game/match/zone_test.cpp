// The shrinking zone on the real scene, and the border circle's points.
#include <bit>
#include <cmath>

#include "MatchFixture.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "game/match/LIneRenderCircle.h"

namespace {

// Checks the border circle alone first, as a list of points and as a component feeding a line
// renderer, then the zone inside a running match. There the manager's static Circle is the radius
// that border and mask follow: it stays at -1 until the zone opens, then drops by speed times
// frame time until it reaches the minimum, when the border component is switched off. The zone
// tests call open, then untilPlay, then untilZone, because the opening delay is counted from the
// start of play.
TEST(LIneRenderCircle, NPlusOnePointsClockwiseFromTheTopClosingOnTheFirst) {
    struct Case {
        int n;
        float r;
    };
    const Case cases[] = {{3, 1}, {4, 2}, {36, 10}, {72, 27.449999f}};
    for (const Case& c : cases) {
        auto pts = LIneRenderCircle::CirclePoints(c.n, c.r);
        ASSERT_EQ(pts.size(), static_cast<size_t>(c.n) + 1) << c.n;
        EXPECT_EQ(pts.front(), (engine::Vec3{0, c.r, 0})) << c.n;
        EXPECT_NEAR(pts.back().x, 0, 1e-5 * c.r) << c.n;
        EXPECT_NEAR(pts.back().y, c.r, 1e-5 * c.r) << c.n;
        for (int i = 0; i <= c.n; ++i) {
            double a = 2 * M_PI * i / c.n;
            // Sine gives x and cosine gives y, the reverse of the usual order, which starts the
            // angle at the top and turns it clockwise.
            EXPECT_NEAR(pts[static_cast<size_t>(i)].x, c.r * std::sin(a), 2e-5 * c.r) << c.n << " " << i;
            EXPECT_NEAR(pts[static_cast<size_t>(i)].y, c.r * std::cos(a), 2e-5 * c.r) << c.n << " " << i;
            EXPECT_EQ(pts[static_cast<size_t>(i)].z, 0.f);
            if (i < c.n) {
                engine::Vec3 p = pts[static_cast<size_t>(i)], q = pts[static_cast<size_t>(i) + 1];
                // A negative cross product of neighbouring points means a clockwise turn: with n =
                // 4 and r = 2, (0, 2) and (2, 0) give 0 * 0 - 2 * 2 = -4.
                EXPECT_LT(p.x * q.y - p.y * q.x, 0) << c.n << " " << i << ": clockwise";
            }
        }
    }
    auto four = LIneRenderCircle::CirclePoints(4, 2);
    EXPECT_NEAR(four[1].x, 2, 1e-6);  // a quarter turn clockwise from the top is the right
    EXPECT_NEAR(four[1].y, 0, 1e-6);
}

TEST(LIneRenderCircle, NoSegmentsIsNamedAndDrawnWithTheDefault) {
    for (int n : {0, -4}) {
        engine::LogCapture logs;
        // 37 points are the default 36 segments plus the closing point.
        EXPECT_EQ(LIneRenderCircle::CirclePoints(n, 1).size(), 37u) << n;
        EXPECT_TRUE(logs.contains("segments")) << n;
    }
}

TEST(LIneRenderCircle, RedrawsItsLineEveryFrameWhileOn) {
    engine::World world{engine::World::Options{1, true}};
    engine::Object* o = world.createObject("border");
    auto* line = o->addComponent<engine::LineRenderer>();
    auto* circle = o->addComponent<LIneRenderCircle>();
    circle->n = 4;
    circle->r = 3;
    world.step(1.f / 60.f);
    // The component was handed no line; it found the renderer on its own object.
    EXPECT_EQ(circle->_line, line);
    EXPECT_EQ(line->positions(), LIneRenderCircle::CirclePoints(4, 3));
    circle->r = 1;
    world.step(1.f / 60.f);
    EXPECT_EQ(line->positions(), LIneRenderCircle::CirclePoints(4, 1));
    circle->setEnabled(false);
    circle->r = 5;
    world.step(1.f / 60.f);
    EXPECT_EQ(line->positions(), LIneRenderCircle::CirclePoints(4, 1)) << "off: the last circle stays";

    // Without a line renderer on its object the component must log the problem and let the world
    // go on stepping.
    engine::LogCapture logs;
    engine::Object* bare = world.createObject("bare");
    bare->addComponent<LIneRenderCircle>();
    world.step(1.f / 60.f);
    world.step(1.f / 60.f);
    EXPECT_TRUE(logs.contains("no line renderer"));
}

// Adds short cuts to the manager's border and mask, and a zone fast enough to open and settle
// within a few seconds of play.
struct Zone : MatchFixture {
    LIneRenderCircle* border() const { return mgr()->line; }
    engine::Transform* mask() const { return mgr()->circleMask; }
    // A quick zone: it opens 1 s into play and closes at 30 units a second.
    void open(bool zone = true) {
        start({.aiCount = 1, .zone = zone, .showHoleCount = 0});
        frames(1);
        mgr()->afterTimeLimit = 1;
        mgr()->limitSpeed = 30;
        freezeComputers();
    }
    // Returns the number of frames stepped. Reaching the limit is not reported as a failure, so
    // callers must check the radius or the count themselves.
    int untilZone(int limit = 200) {
        int n = 0;
        while (GameSceneMgr::Circle <= 0 && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    // The mask is scaled to half the radius on each axis, so a radius of 27 gives 13.5. The
    // comparison is exact: both must be set from the same value in the same frame.
    void expectDrawnAt(float circle) const {
        EXPECT_EQ(border()->r, circle);
        EXPECT_EQ(mask()->localScale(), (engine::Vec3{circle / 2, circle / 2, circle / 2}));
    }
};

TEST_F(Zone, HiddenUntilItOpensThenShrinksFromTheStartValueEveryFrame) {
    open();
    ASSERT_NE(border(), nullptr);
    ASSERT_NE(mask(), nullptr);
    EXPECT_FALSE(border()->object().activeSelf());
    EXPECT_FALSE(mask()->object().activeSelf());
    EXPECT_EQ(border()->transform().position(), (engine::Vec3{0, 0, 0})) << "the border circles the world origin";
    untilPlay();
    EXPECT_EQ(GameSceneMgr::Circle, -1.f);
    int waited = untilZone();
    EXPECT_NEAR(waited, 60, 1) << "afterTimeLimit after play starts";
    const float start = 27.449999f;
    // Ties the decimal literal to one exact float, as the checks after it compare radii without
    // tolerance.
    EXPECT_EQ(std::bit_cast<uint32_t>(start), 0x41DB9999u);
    float dt = world->deltaTime();
    // One frame takes off about 30 / 60 = 0.5, leaving roughly 26.95. The product is formed before
    // the subtraction, since another order could round differently.
    EXPECT_EQ(GameSceneMgr::Circle, start - dt * 30) << "the first shrink comes in the frame it opens";
    EXPECT_TRUE(border()->object().activeSelf());
    EXPECT_TRUE(mask()->object().activeSelf());
    expectDrawnAt(GameSceneMgr::Circle);
    float before = GameSceneMgr::Circle;
    frames(1);
    EXPECT_EQ(GameSceneMgr::Circle, before - dt * 30);
    expectDrawnAt(GameSceneMgr::Circle);
}

TEST_F(Zone, SettlesAtTheMinimumWithItsBorderFrozen) {
    open();
    untilPlay();
    untilZone();
    int n = 0;
    while (border()->enabled() && n++ < 200) frames(1);
    ASSERT_FALSE(border()->enabled());
    float settled = GameSceneMgr::Circle;
    EXPECT_LE(settled, mgr()->minZoneRadius);
    // The radius is not clamped to the minimum: the last step may carry it past by less than one
    // frame's shrink, about 0.5.
    EXPECT_GT(settled, mgr()->minZoneRadius - world->deltaTime() * 30) << "at most one frame's shrink below";
    expectDrawnAt(settled);
    auto* line = border()->object().getComponent<engine::LineRenderer>();
    auto drawn = line->positions();
    // The first point lies straight above the centre, so its y is the drawn radius.
    EXPECT_NEAR(drawn.front().y, settled, 1e-4) << "its last circle is the settled zone";
    frames(30);
    EXPECT_EQ(GameSceneMgr::Circle, settled);
    EXPECT_EQ(line->positions(), drawn);
    EXPECT_TRUE(border()->object().activeSelf()) << "still on screen";
}

TEST_F(Zone, AMinimumAtOrAboveTheStartOpensAndStopsAtOnce) {
    for (float minimum : {27.449999f, 40.f}) {
        // The framework sets the fixture up only once per test, so the match is torn down and
        // rebuilt by hand to give the second minimum a fresh start.
        TearDown();
        SetUp();
        open();
        mgr()->minZoneRadius = minimum;
        untilPlay();
        untilZone();
        // No shrink is applied when the start is already at or below the minimum, and a minimum of
        // 40 does not widen the zone either.
        EXPECT_EQ(std::bit_cast<uint32_t>(GameSceneMgr::Circle), 0x41DB9999u) << minimum;
        EXPECT_FALSE(border()->enabled()) << minimum;
        expectDrawnAt(GameSceneMgr::Circle);
        auto* line = border()->object().getComponent<engine::LineRenderer>();
        ASSERT_EQ(line->positionCount(), border()->n + 1) << "the frozen border still shows its circle";
        EXPECT_NEAR(line->positions().front().y, 27.449999f, 1e-4);
        frames(5);
        EXPECT_EQ(std::bit_cast<uint32_t>(GameSceneMgr::Circle), 0x41DB9999u) << minimum;
    }
}

TEST_F(Zone, WithoutTheZoneTheRadiusStaysMinusOne) {
    open(false);
    untilPlay();
    // 150 frames are 2.5 s, well past the 1 s delay after which an enabled zone would have opened.
    frames(150);
    EXPECT_EQ(GameSceneMgr::Circle, -1.f);
    EXPECT_FALSE(border()->object().activeSelf());
}

TEST_F(Zone, TheEndOfTheMatchStopsTheZoneWhereItIs) {
    open();
    untilPlay();
    untilZone();
    frames(5);
    mgr()->EndGame(HeroDeadWay::Timeout);
    float at = GameSceneMgr::Circle;
    // Six shrinks leave the radius near 24.45. Being above the minimum proves that the end of the
    // match stopped it, not the usual settling.
    EXPECT_GT(at, mgr()->minZoneRadius);
    frames(20);
    EXPECT_EQ(GameSceneMgr::Circle, at);
}

}  // namespace
