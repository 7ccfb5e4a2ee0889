// Materials' float parameters, mesh and line geometry, textures and sprites.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/demo_scene.h"

namespace {

using namespace engine;

// Returns the world it was given so that calls can be chained. Without a camera there is no world
// pass, and the geometry tests would see an empty batch.
World& WithCamera(World& w) {
    w.createObject("cam")->addComponent<Camera>()->setOrthographicSize(6.4f);
    return w;
}

TEST(Material, FloatParameters) {
    auto m = Material::create("Sprites/Default");
    EXPECT_FALSE(m->hasFloat("_Radius"));
    EXPECT_FLOAT_EQ(m->getFloat("_Radius"), 0.f) << "a float never set reads 0";
    m->setFloat("_Radius", 0.25f);
    m->setFloat("_Other", 3.f);
    // The second write to the same name replaces the value, and "_Other", set in between, keeps
    // its own.
    m->setFloat("_Radius", 0.75f);
    EXPECT_TRUE(m->hasFloat("_Radius"));
    EXPECT_FLOAT_EQ(m->getFloat("_Radius"), 0.75f);
    EXPECT_FLOAT_EQ(m->getFloat("_Other"), 3.f);
    EXPECT_EQ(m->effect().shader, ShaderKind::Default);
}

TEST(Material, CircleHoleStartsOpenAndItsRadiusReachesTheDrawCall) {
    World world;
    WithCamera(world);
    auto cover = Material::create(Material::kCircleHole);
    EXPECT_EQ(cover->shader(), ShaderKind::CircleHole);
    EXPECT_FLOAT_EQ(cover->getFloat("_Radius"), 1.f) << "a fresh cover shows the scene";
    MeshRenderer* r = demo::AddMesh(world, {0, 0, 0}, 2, cover);
    // The loading cover tweens its radius; the draw call carries the value of that frame.
    world.tweens().to<float>(r, [cover] { return cover->getFloat("_Radius"); },
                             [cover](float v) { cover->setFloat("_Radius", v); }, 0.f, 0.5f);
    // 40 steps are about 0.67 s, longer than the 0.5 s tween, so the radius has settled on its end
    // value. The callbacks hold the material by shared pointer, which keeps it alive as long as
    // they exist.
    for (int i = 0; i < 40; ++i) world.step(1.f / 60.f);
    EXPECT_FLOAT_EQ(cover->getFloat("_Radius"), 0.f);
    cover->setFloat("_Radius", 0.3f);
    const SpriteBatch& b = world.service<Renderer>().buildFrame();
    ASSERT_EQ(b.commands().size(), 1u);
    EXPECT_EQ(b.commands()[0].effect.shader, ShaderKind::CircleHole);
    EXPECT_FLOAT_EQ(b.commands()[0].effect.radius, 0.3f);
    // The square's uv runs from 0 to 1 on both axes, and its bounds travel with the draw call.
    EXPECT_EQ(b.commands()[0].uvBounds, (Rect{0, 0, 1, 1}));
}

TEST(Material, UnknownShaderDrawsAsTheDefault) {
    LogCapture log;
    auto m = Material::create("Custom/Glow");
    EXPECT_EQ(m->shaderName(), "Custom/Glow");
    EXPECT_EQ(m->shader(), ShaderKind::Default);
    EXPECT_TRUE(log.contains("unknown shader \"Custom/Glow\""));
}

TEST(Mesh, FollowsItsTransformAndRefusesBadIndices) {
    World world;
    WithCamera(world);
    auto mat = Material::create();
    MeshRenderer* r = demo::AddMesh(world, {1, 2, 0}, 2, mat);
    // Vertex 0 is the square's centre and vertex 1 its bottom-left corner, (-1, -1) for side 2.
    // Mirrored and moved to (1, 2) it lands on x = 1 + 1 = 2 and y = 2 - 1 = 1.
    r->transform().setLocalScale({-1, 1, 1});
    const SpriteBatch& b = world.service<Renderer>().buildFrame();
    ASSERT_EQ(b.vertices().size(), 5u);
    EXPECT_FLOAT_EQ(b.vertices()[1].x, 2.f) << "mirrored: the left corner lands on the right";
    EXPECT_FLOAT_EQ(b.vertices()[1].y, 1.f);
    // The fan has four triangles of three indices each.
    EXPECT_EQ(b.indices().size(), 12u);

    // The mesh is shared, so editing it here changes what the renderer draws next. It has five
    // vertices, 0 to 4, which makes index 9 invalid. One bad triangle causes the whole mesh to be
    // left out, not just that triangle.
    MeshPtr mesh = r->object().getComponent<MeshFilter>()->sharedMesh;
    mesh->triangles.push_back(0);
    mesh->triangles.push_back(1);
    mesh->triangles.push_back(9);
    LogCapture log;
    for (int i = 0; i < 3; ++i) world.service<Renderer>().buildFrame();
    EXPECT_TRUE(world.service<Renderer>().batch().vertices().empty());
    EXPECT_EQ(log.count("out of range"), 1) << "logged once, not every frame";
    // A mesh emptied after being refused also draws nothing.
    mesh->clear();
    EXPECT_TRUE(world.service<Renderer>().buildFrame().vertices().empty());
}

TEST(LineRenderer, OpenClosedAndRepeatedEndPoints) {
    // segments is the number of stretches drawn: one fewer than the points when open, as many as
    // the distinct points when closed. Two points give one segment even with the loop flag, since
    // closing them would only run back over the same stretch.
    struct Case {
        const char* what;
        int points;      // on a unit circle
        bool repeatFirst;  // the last point repeats the first (as the zone border does)
        bool loop;
        int segments;
    };
    const Case cases[] = {
        {"open polyline", 8, false, false, 7},
        {"loop flag closes it", 8, false, true, 8},
        {"a repeated first point closes it without the flag", 8, true, false, 8},
        {"repeated point and the flag: still one ring", 8, true, true, 8},
        {"two points", 2, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        WithCamera(world);
        auto* line = world.createObject("line")->addComponent<LineRenderer>();
        line->setWidth(0.2f);
        line->setLoop(c.loop);
        std::vector<Vec3> pts;
        for (int i = 0; i < c.points; ++i) {
            float a = 6.2831853f * i / c.points;
            pts.push_back({std::sin(a), std::cos(a), 0});
        }
        // A copy of the first point, not a newly computed one: the sine of a rounded 2 * pi is not
        // exactly 0, so the ends would differ slightly.
        if (c.repeatFirst) pts.push_back(pts.front());
        line->setPositions(pts);
        const SpriteBatch& b = world.service<Renderer>().buildFrame();
        // Each segment is a quad of two triangles, six indices.
        EXPECT_EQ(b.indices().size(), static_cast<size_t>(c.segments) * 6);
        // On a closed ring every vertex sits on the mitre, half the width / cos(22.5 degrees)
        // off the circle: no butt ends, no notch at the seam.
        if (c.points > 2 && (c.loop || c.repeatFirst)) {
            for (const BatchVertex& v : b.vertices()) {
                float r = std::sqrt(v.x * v.x + v.y * v.y);
                // Neighbouring segments turn by 45 degrees, so the mitre uses half of that, pi /
                // 8: 0.1 / 0.924 is about 0.108. The absolute value lets one check serve both the
                // inner and the outer edge.
                EXPECT_NEAR(std::abs(r - 1.f), 0.1f / std::cos(3.14159265f / 8), 1e-3f);
            }
        }
    }
}

TEST(LineRenderer, PositionsBySlot) {
    World world;
    auto* line = world.createObject("line")->addComponent<LineRenderer>();
    // The count makes the slots, and setPosition then fills one of them. It does not grow the
    // line, so slot 3 of a three-point line is refused with a log message.
    line->setPositionCount(3);
    line->setPosition(1, {1, 2, 3});
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->getPosition(1), (Vec3{1, 2, 3}));
    LogCapture log;
    line->setPosition(3, {});
    EXPECT_TRUE(log.contains("outside 0..2"));
    // A negative count is taken as 0.
    line->setPositionCount(-4);
    EXPECT_EQ(line->positionCount(), 0);
}

TEST(Texture, PixelsFromTheBottomLeftAndTheReadableFlag) {
    Image img;
    img.width = 2;
    img.height = 2;
    // Top row: red, green; bottom row: blue, white.
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The image data starts with the top row, while getPixel counts y from the bottom. Pixel (0,
    // 0) is therefore the blue that starts the second row of data.
    auto t = Texture::create(img, true);
    EXPECT_EQ(t->getPixel(0, 0), (Color{0, 0, 1, 1})) << "(0, 0) is the bottom-left, as sprite rects count";
    EXPECT_EQ(t->getPixel(1, 1), (Color{0, 1, 0, 1}));
    LogCapture log;
    EXPECT_EQ(t->getPixel(2, 0), Color::clear());
    // A texture that is not readable gives out no pixels: getPixel returns clear and image()
    // returns null. Each of the two calls logs, hence the count of 2 below.
    auto locked = Texture::create(img, false);
    EXPECT_EQ(locked->getPixel(0, 0), Color::clear());
    EXPECT_EQ(locked->image(), nullptr);
    EXPECT_EQ(log.count("not readable"), 2);
    EXPECT_EQ(log.count("outside"), 1);
    // Null pixel data still gives a texture of the requested size, and its pixels read as clear.
    auto shortData = Texture::fromRgba(4, 4, nullptr);
    EXPECT_EQ(shortData->width(), 4);
    EXPECT_EQ(shortData->getPixel(3, 3), Color::clear());
}

TEST(Sprite, SizePivotUvAndAtlasLookups) {
    auto tex = Texture::solid(200, 100, Color::white());
    // 100 x 40 pixels at 20 per unit make 5 x 2 units. The pivot at a quarter of the width puts
    // the left edge at -1.25. The uv is the rect divided by the texture size: 50 / 200 = 0.25, 20
    // / 100 = 0.2.
    auto s = Sprite::create(tex, {50, 20, 100, 40}, {0.25f, 0}, 20, "card");
    EXPECT_EQ(s->size(), (Vec2{5, 2}));
    EXPECT_EQ(s->localBounds(), (Rect{-1.25f, 0, 5, 2}));
    EXPECT_EQ(s->uvRect(), (Rect{0.25f, 0.2f, 0.5f, 0.4f}));

    LogCapture log;
    // The rect would reach (250, 150) on a 200 x 100 texture, so it is cut to the 50 x 50 that
    // fits. Zero pixels per unit is replaced by 100.
    auto clipped = Sprite::create(tex, {150, 50, 100, 100}, {0.5f, 0.5f}, 0, "edge");
    EXPECT_EQ(clipped->rect(), (Rect{150, 50, 50, 50}));
    EXPECT_FLOAT_EQ(clipped->pixelsPerUnit(), 100.f);
    EXPECT_TRUE(log.contains("clipped"));

    SpriteAtlas atlas("cards");
    EXPECT_TRUE(atlas.add(s));
    EXPECT_TRUE(atlas.add(clipped));
    EXPECT_FALSE(atlas.add(Sprite::create(tex, {0, 0, 1, 1}, {0.5f, 0.5f}, 100, "card"))) << "a taken name";
    EXPECT_FALSE(atlas.add(nullptr));
    // The refused sprite of the same name did not replace the first one. Lookup is exact,
    // including case, and returns null for a name not found.
    EXPECT_EQ(atlas.getSprite("card"), s);
    EXPECT_EQ(atlas.getSprite("Card"), nullptr);
    EXPECT_EQ(atlas.getSprite("missing"), nullptr);
    EXPECT_EQ(atlas.names(), (std::vector<std::string>{"card", "edge"}));
}

}  // namespace
