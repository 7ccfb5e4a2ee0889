// Camera conversions between world, screen and viewport at portrait and landscape aspects.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

// The tolerance is absolute and applies to each component, leaving room for float rounding on the
// way through pixel values as large as 1280.
void ExpectVec(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST(Camera, WorldScreenViewportAtTwoAspects) {
    struct Screen {
        int w, h;
    };
    for (Screen s : {Screen{720, 1280}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        World world;
        world.service<Renderer>().setScreenSize(s.w, s.h);
        Object* o = world.createObject("cam");
        o->transform().setPosition({1, 2, -10});
        Camera* cam = o->addComponent<Camera>();
        cam->setOrthographicSize(5);
        const float W = static_cast<float>(s.w), H = static_cast<float>(s.h);
        // The orthographic size is half the view's height, so the half-width follows from the
        // aspect: 5 * 0.5625 = 2.8125 in portrait, about 8.89 in landscape.
        const float aspect = W / H, hw = 5 * aspect;
        const float ppu = H / 10;  // pixels per world unit: the view is 10 units tall
        EXPECT_FLOAT_EQ(cam->aspect(), aspect);
        EXPECT_EQ(cam->viewRect(), (Rect{1 - hw, -3, 2 * hw, 10}));

        // The z of a screen point is its distance in front of the camera, not a world z. With the
        // camera at z = -10, world z 5 becomes 15 and world z -10 becomes 0. Keeping it lets the
        // same row be checked in both directions.
        struct Point {
            const char* what;
            Vec3 world;
            Vec3 screen;
        };
        const Point points[] = {
            {"camera centre", {1, 2, 0}, {W / 2, H / 2, 10}},
            {"top-right corner", {1 + hw, 7, 0}, {W, H, 10}},
            {"bottom-left corner", {1 - hw, -3, 5}, {0, 0, 15}},
            {"one unit right and up", {2, 3, -10}, {W / 2 + ppu, H / 2 + ppu, 0}},
        };
        for (const Point& p : points) {
            ExpectVec(cam->worldToScreenPoint(p.world), p.screen, p.what);
            ExpectVec(cam->screenToWorldPoint(p.screen), p.world, p.what);
        }
        // A quarter of the width 2 * hw is 0.5 * hw from the left edge, three quarters of the
        // height is 7.5 from the bottom, and depth 3 from z = -10 is -7.
        ExpectVec(cam->viewportToWorldPoint({0.25f, 0.75f, 3}), {1 - hw + 0.5f * hw, -3 + 7.5f, -7}, "viewport");
        ExpectVec(cam->worldToViewportPoint({1, 2, 0}), {0.5f, 0.5f, 10}, "viewport centre");
    }
}

TEST(Camera, FollowsTheScreenUnlessTheAspectIsSet) {
    World world;
    Renderer& r = world.service<Renderer>();
    Camera* cam = world.createObject("cam")->addComponent<Camera>();
    // No screen size has been set yet, so this is the renderer's default of 720 x 1280.
    EXPECT_FLOAT_EQ(cam->aspect(), 720.f / 1280.f);
    r.setScreenSize(1000, 500);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    // An aspect set by hand wins over the screen's until resetAspect.
    cam->setAspect(1.f);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.f);
    cam->resetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    cam->setOrthographicSize(-1);
    EXPECT_FLOAT_EQ(cam->orthographicSize(), 5.f) << "a size of 0 or less is refused";
}

TEST(Camera, MainCameraIsTheChosenOneOrTheFirstEnabled) {
    World world;
    Renderer& r = world.service<Renderer>();
    EXPECT_EQ(r.mainCamera(), nullptr);
    Camera* a = world.createObject("a")->addComponent<Camera>();
    Camera* b = world.createObject("b")->addComponent<Camera>();
    EXPECT_EQ(r.mainCamera(), a);
    r.setMainCamera(b);
    EXPECT_EQ(r.mainCamera(), b);
    // A chosen camera that is disabled is passed over for the first enabled one.
    b->setEnabled(false);
    EXPECT_EQ(r.mainCamera(), a);
    // With a destroyed and b still disabled no camera is left, and the change shows without a
    // world step.
    world.destroy(&a->object());
    EXPECT_EQ(r.mainCamera(), nullptr);
    b->setEnabled(true);
    EXPECT_EQ(r.mainCamera(), b);
}

}  // namespace
