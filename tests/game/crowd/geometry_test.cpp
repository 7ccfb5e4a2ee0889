// Rectangle overlap, polygon paths, segment crossings and the joystick knob.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/crowd/GameJoystickCtr.h"
#include "game/crowd/MathUtil.h"
#include "game/crowd/PathCollect.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using engine::Rect;
using engine::Vec3;

namespace {

std::string Str(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

TEST(MathUtilRectTest, FlipNegativeMovesTheCornerAndTurnsSizesPositive) {
    // A negative size moves the corner by that size: x = 2 with width -1.5 becomes x = 0.5 with
    // width 1.5. Each axis is handled by itself, and a zero size changes nothing. These values are
    // exact in binary, so plain equality works.
    const std::pair<Rect, Rect> cases[] = {
        {{2, 0, -1.5f, 1}, {0.5f, 0, 1.5f, 1}},
        {{0, 3, 1, -2}, {0, 1, 1, 2}},
        {{1, 1, -1, -1}, {0, 0, 1, 1}},
        {{4, 5, 6, 7}, {4, 5, 6, 7}},
        {{4, 5, 0, 0}, {4, 5, 0, 0}},
    };
    for (auto [in, out] : cases) {
        Rect r = in;
        MathUtil::FlipNegative(r);
        EXPECT_EQ(r, out);
    }
}

TEST(MathUtilRectTest, IntersectIsStrictAndNormalisesBothInPlace) {
    struct Case {
        Rect a, b;
        bool overlap;
    };
    // Strict comparison on both sides explains the point cases. A zero-size rectangle at 0.5
    // passes 0 < 0.5 and 0.5 < 1, so it overlaps; at x = 1 the test 1 < 1 fails.
    const Case cases[] = {
        {{0, 0, 1, 1}, {1, 0, 1, 1}, false},      // sharing the right edge
        {{0, 0, 1, 1}, {0, 1, 1, 1}, false},      // sharing the top edge
        {{0, 0, 1, 1}, {1, 1, 1, 1}, false},      // sharing a corner
        {{0, 0, 1, 1}, {2, 0, -1.5f, 1}, true},   // the second becomes (0.5, 0, 1.5, 1)
        {{0, 0, 1, 1}, {0.99f, 0.99f, 1, 1}, true},
        {{0, 0, 1, 1}, {0.25f, 0.25f, 0.5f, 0.5f}, true},  // one inside the other
        {{0, 0, 1, 1}, {3, 3, -1, -1}, false},    // becomes (2, 2, 1, 1)
        {{1, 1, -1, -1}, {0.5f, 0.5f, 1, 1}, true},
        {{0, 0, 1, 1}, {0.5f, 0.5f, 0, 0}, true},   // a point strictly inside counts
        {{0, 0, 1, 1}, {1, 0.5f, 0, 0}, false},     // a point on the edge does not
    };
    for (const Case& c : cases) {
        // Intersect writes the normalised rectangles back into its arguments, so it gets copies
        // and the table stays as written.
        Rect a = c.a, b = c.b;
        EXPECT_EQ(MathUtil::Intersect(a, b), c.overlap)
            << c.a.x << "," << c.a.y << "," << c.a.width << "," << c.a.height << " vs " << c.b.x << "," << c.b.y
            << "," << c.b.width << "," << c.b.height;
        // Fresh copies again: reusing a and b would feed the swapped call rectangles that are
        // already normalised and leave their negative sizes untested.
        Rect b2 = c.b, a2 = c.a;
        EXPECT_EQ(MathUtil::Intersect(b2, a2), c.overlap) << "symmetric";
        EXPECT_GE(a.width, 0);
        EXPECT_GE(b.width, 0);
        EXPECT_GE(b.height, 0);
    }
    Rect a{0, 0, 1, 1}, b{2, 0, -1.5f, 1};
    MathUtil::Intersect(a, b);
    EXPECT_EQ(b, (Rect{0.5f, 0, 1.5f, 1}));
}

// Polygons list each corner once; the edge from the last point back to the first is implied.
const std::vector<Vec3> kSquare{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// An L: the unit square of (0..2, 0..2) without its upper-right quarter.
const std::vector<Vec3> kL{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
// A bow tie crossing itself at (1, 1): the even-odd rule counts both lobes inside.
const std::vector<Vec3> kBowTie{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};

TEST(PathCollectTest, IsInPolygonByTheEvenOddRule) {
    struct Case {
        const char* what;
        Vec3 p;
        const std::vector<Vec3>* poly;
        bool inside;
    };
    const std::vector<Vec3> empty;
    const std::vector<Vec3> single{{0, 0, 0}};
    // The edge cases follow a half-open rule: lower and left edges belong to the polygon, upper
    // and right ones do not. They fit counting the edges crossed to the right of the point, each
    // edge including its lower end but not its upper. For (0.5, 1) in the L, only the edge from
    // (1, 1) to (1, 2) counts, and one crossing is odd, so the point is inside.
    const Case cases[] = {
        {"square centre", {0.5f, 0.5f, 0}, &kSquare, true},
        {"right of the square", {1.5f, 0.5f, 0}, &kSquare, false},
        {"left of the square", {-0.5f, 0.5f, 0}, &kSquare, false},
        {"above the square", {0.5f, 1.5f, 0}, &kSquare, false},
        {"z is ignored", {0.5f, 0.5f, 9}, &kSquare, true},
        {"square's lower edge", {0.5f, 0, 0}, &kSquare, true},
        {"square's upper edge", {0.5f, 1, 0}, &kSquare, false},
        {"square's left edge", {0, 0.5f, 0}, &kSquare, true},
        {"square's right edge", {1, 0.5f, 0}, &kSquare, false},
        {"on the level of a horizontal edge, outside", {3, 0, 0}, &kSquare, false},
        {"L, lower arm", {1.5f, 0.5f, 0}, &kL, true},
        {"L, upper arm", {0.5f, 1.5f, 0}, &kL, true},
        {"L, the missing quarter", {1.5f, 1.5f, 0}, &kL, false},
        {"L, level with the inner corner", {0.5f, 1, 0}, &kL, true},
        {"bow tie, left lobe", {0.3f, 1, 0}, &kBowTie, true},
        {"bow tie, right lobe", {1.7f, 1, 0}, &kBowTie, true},
        {"bow tie, above the crossing", {1, 1.7f, 0}, &kBowTie, false},
        {"empty polygon", {0, 0, 0}, &empty, false},
        {"a single point", {0, 0, 0}, &single, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PathCollect::IsInPolygon(c.p, *c.poly), c.inside) << c.what;
}

// Against an independent answer: the winding number with division, on a star with clockwise and
// counter-clockwise copies (the even-odd and winding rules agree for a simple polygon).
TEST(PathCollectTest, IsInPolygonAgreesWithTheWindingNumberOnAStar) {
    std::vector<Vec3> star;
    for (int k = 0; k < 14; ++k) {
        // Radii alternate between 3 and 1.2, which gives a seven-pointed star with deep notches.
        // The offset of (0.3, -0.2) moves its centre off the origin.
        float a = k * 3.14159265f * 2 / 14, r = k % 2 ? 1.2f : 3.f;
        star.push_back({r * std::cos(a) + 0.3f, r * std::sin(a) - 0.2f, 0});
    }
    // An edge going up past p with p on its left adds one, and an edge going down with p on its
    // right takes one away. A sum of zero means outside.
    auto winding = [](Vec3 p, const std::vector<Vec3>& poly) {
        int w = 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            Vec3 a = poly[i], b = poly[(i + 1) % poly.size()];
            float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            // One end of the height test is inclusive and the other strict, so a point level with
            // a corner is not counted for both edges that meet there.
            if (a.y <= p.y && b.y > p.y && cross > 0) ++w;
            if (a.y > p.y && b.y <= p.y && cross < 0) --w;
        }
        return w != 0;
    };
    std::vector<Vec3> reversed(star.rbegin(), star.rend());
    // The fixed seed makes every run test the same points, so a failure can be repeated.
    engine::Random rnd(5);
    int insideCount = 0;
    for (int i = 0; i < 3000; ++i) {
        // The box reaches past the star on all sides, whose points lie within 3 of (0.3, -0.2), so
        // both answers occur.
        Vec3 p{rnd.range(-4.f, 4.f), rnd.range(-4.f, 4.f), 0};
        bool expected = winding(p, star);
        insideCount += expected;
        ASSERT_EQ(PathCollect::IsInPolygon(p, star), expected) << Str(p);
        // The expected answer comes from the forward star: turning the corner order round must not
        // change what is inside.
        ASSERT_EQ(PathCollect::IsInPolygon(p, reversed), expected) << Str(p) << " (clockwise)";
    }
    // The star covers about 10.9 of the box's 64 square units, so around 500 of the 3000 points
    // should land inside. Without this check, a sample that missed the star would pass with both
    // sides answering false.
    EXPECT_GT(insideCount, 300) << "the sample must reach inside the star";
}

TEST(PathCollectTest, FindIntersectionOfSegments) {
    struct Case {
        const char* what;
        Vec3 a0, a1, b0, b1;
        Vec3 expected;
    };
    // (0, 0, 0) is the answer for no crossing, so no case here crosses at the origin, where the
    // two could not be told apart. Parallel segments give it even when they overlap, as in the
    // collinear case. The crossing has to lie on both segments: in the second case the lines meet
    // at (1, 1), the end of A, but B only begins at x = 2.
    const Case cases[] = {
        {"crossing diagonals", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, {1, 1, 0}},
        {"lines cross beyond the segments", {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, -1, 0}, {0, 0, 0}},
        {"A vertical", {1, -1, 0}, {1, 3, 0}, {0, 0, 0}, {2, 2, 0}, {1, 1, 0}},
        {"B vertical", {0, 2, 0}, {4, 0, 0}, {2, 5, 0}, {2, -5, 0}, {2, 1, 0}},
        {"A horizontal, B vertical", {-1, 3, 0}, {5, 3, 0}, {2, 0, 0}, {2, 4, 0}, {2, 3, 0}},
        {"both vertical", {1, 0, 0}, {1, 2, 0}, {1, 1, 0}, {1, 3, 0}, {0, 0, 0}},
        {"both horizontal", {0, 1, 0}, {2, 1, 0}, {1, 1, 0}, {3, 1, 0}, {0, 0, 0}},
        {"parallel sloped", {0, 0, 0}, {2, 2, 0}, {0, 1, 0}, {2, 3, 0}, {0, 0, 0}},
        {"collinear sloped", {0, 0, 0}, {2, 2, 0}, {1, 1, 0}, {3, 3, 0}, {0, 0, 0}},
        {"touching at an end counts", {0, 0, 0}, {2, 2, 0}, {2, 2, 0}, {4, 0, 0}, {2, 2, 0}},
        {"ends in either order", {2, 2, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0}},
        {"z of the ends is dropped", {0, 0, 5}, {2, 2, 5}, {0, 2, -1}, {2, 0, -1}, {1, 1, 0}},
        {"vertical A misses B's span", {5, -1, 0}, {5, 3, 0}, {0, 0, 0}, {2, 2, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 got = PathCollect::FindIntersection(c.a0, c.a1, c.b0, c.b1);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.what << ": " << Str(got);
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.what << ": " << Str(got);
        // z is compared exactly because it is expected to be a plain zero, not a computed value.
        EXPECT_EQ(got.z, 0) << c.what;
    }
}

TEST(PathCollectTest, WorldPathAppliesTheFullLocalToWorldMapOnlyWhenLocal) {
    engine::World world;
    engine::Object* parent = world.createObject("parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setLocalScale({2, 2, 1});
    engine::Object* o = world.createObject("path", &parent->transform());
    o->transform().setLocalPosition({0, 1, 0});
    o->transform().setLocalRotation(90);
    auto* path = o->addComponent<PathCollect>();
    EXPECT_TRUE(path->worldPath().empty());

    path->m_Path = {{0, 0, 0}, {1, 0, 0}, {0, 2, 3}};
    // The order is rotation, child offset, parent scale, parent position. The point (1, 0) turns
    // to (0, 1), moves to (0, 2), doubles to (0, 4) and ends at (10, 4). The point (0, 2, 3) goes
    // through (-2, 0), (-2, 1) and (-4, 2) to (6, 2), its z kept by the scale of 1.
    const std::vector<Vec3> expected{{10, 2, 0}, {10, 4, 0}, {6, 2, 3}};
    std::vector<Vec3> got = path->worldPath();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-4f) << i;
    }
    EXPECT_EQ(path->m_Path[1], (Vec3{1, 0, 0})) << "the stored path stays local";

    // With the flag off, the points already count as world positions and come back untouched, so
    // exact equality holds despite the parent's scale and rotation.
    path->isLocalPosition = false;
    EXPECT_EQ(path->worldPath(), path->m_Path);
}

// The knob is a child of the stick, so its local position is its offset from the ring's centre.
// The world is declared first because the initialisers of the members below it use it.
struct JoystickTest : ::testing::Test {
    engine::World world;
    engine::Object* stick = world.createObject("joystick");
    engine::Object* knob = world.createObject("bar", &stick->transform());
    GameJoystickCtr* ctr = stick->addComponent<GameJoystickCtr>();
    void SetUp() override {
        stick->transform().setPosition({3, 4, 7});
        ctr->bar = knob;
    }
};

TEST_F(JoystickTest, UpdateBarKeepsTheKnobInsideItsRing) {
    struct Case {
        Vec3 pos;  // world
        Vec3 knobLocal;
    };
    // The offset is the given position minus the stick's (3, 4), shortened to the radius of 2 when
    // it is longer. For (0, 0) it is (-3, -4) with length 5, and scaling by 2 / 5 gives (-1.2,
    // -1.6). At the centre the length is zero and the knob has to rest at (0, 0).
    const Case cases[] = {
        {{8, 4, 0}, {2, 0, 0}},       // 5 units right, radius 2
        {{4, 4, 0}, {1, 0, 0}},       // 1 unit away: the offset itself
        {{3, 2, 0}, {0, -2, 0}},      // exactly on the ring
        {{3, 4, 99}, {0, 0, 0}},      // on the centre; z never counts
        {{0, 0, 0}, {-1.2f, -1.6f, 0}},  // 5 units down-left, cut to 2
    };
    for (const Case& c : cases) {
        ctr->UpdateBar(c.pos);
        Vec3 got = knob->transform().localPosition();
        EXPECT_NEAR(got.x, c.knobLocal.x, 1e-5f) << Str(c.pos);
        EXPECT_NEAR(got.y, c.knobLocal.y, 1e-5f) << Str(c.pos);
        EXPECT_EQ(got.z, 0) << Str(c.pos);
    }
    // A changed radius takes effect on the next call: the offset of 1, left alone before, is now
    // cut to 0.5.
    ctr->radius = 0.5f;
    ctr->UpdateBar({4, 4, 0});
    EXPECT_NEAR(knob->transform().localPosition().x, 0.5f, 1e-6f);
}

TEST_F(JoystickTest, AGoneKnobIsReportedOnceAndNothingMoves) {
    // The controller's bar still refers to the knob after this, so UpdateBar has to notice that
    // the object is gone.
    world.destroy(knob);
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) ctr->UpdateBar({8, 4, 0});
    // Three calls must leave a single message, so a stick moved every frame would not flood the
    // log.
    EXPECT_EQ(log.count("GameJoystickCtr"), 1);
}

}  // namespace
