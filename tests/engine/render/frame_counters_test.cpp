// What a frame asks of the GPU, counted as any GPU would count it: the pixels its triangles cover
// (clipped to the screen, once per triangle) and the bytes of texture resident, levels included.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"

namespace {

using namespace engine;

TEST(FrameCounters, ShadedPixelsAreTheTrianglesCoverClippedToTheScreen) {
    // A view of 100 x 100 units onto 200 x 100 pixels: a unit is 2 pixels across, 1 up.
    struct Case {
        const char* what;
        std::vector<Rect> quads;
        double pixels;
    } cases[] = {
        {"nothing", {}, 0},
        {"the whole view", {{0, 0, 100, 100}}, 20000},
        {"twice the view, centred", {{-50, -50, 200, 200}}, 20000},
        {"half off the left", {{-25, 0, 50, 100}}, 5000},
        {"wholly outside", {{150, 0, 10, 10}}, 0},
        {"two overlapping, each counted", {{0, 0, 50, 50}, {25, 25, 50, 50}}, 10000},
        {"over a corner", {{90, 90, 20, 20}}, 200},
    };
    for (const Case& c : cases) {
        SpriteBatch batch;
        batch.setView({0, 0, 100, 100});
        for (const Rect& r : c.quads) batch.drawRect(r, Color::white());
        EXPECT_NEAR(batch.shadedPixels(200, 100), c.pixels, 1e-6) << c.what;
    }
    // A triangle with a corner beyond the right edge: its part inside is a trapezoid.
    SpriteBatch batch;
    batch.setView({0, 0, 10, 10});
    const BatchVertex v[3] = {{0, 0, 0, 0, 255, 255, 255, 255}, {20, 0, 0, 0, 255, 255, 255, 255}, {0, 10, 0, 0, 255, 255, 255, 255}};
    const uint16_t idx[3] = {0, 1, 2};
    batch.drawTriangles(nullptr, v, idx);
    // Inside x <= 10 the triangle (0,0) (20,0) (0,10) keeps all but the corner triangle of
    // base 10 and height 5: 100 - 25 = 75 pixels of a 10 x 10 viewport.
    EXPECT_NEAR(batch.shadedPixels(10, 10), 75, 1e-6);
}

TEST(FrameCounters, TextureBytesCountEveryLevelAndGoWhenATextureDies) {
    World world;
    AppOptions o;
    o.headless = true;
    o.drawHeadless = true;
    o.width = 16;
    o.height = 16;
    App app(world, o);
    if (app.mode() != App::Mode::Offscreen) GTEST_SKIP() << "no offscreen GL context here";
    Renderer& renderer = world.service<Renderer>();
    world.step(1.f / 60);
    const size_t floor = renderer.stats().textureBytes;  // the batch's white texture, if it was drawn

    Image img;
    img.width = 64;
    img.height = 32;
    img.rgba.assign(64 * 32 * 4, 200);
    TexturePtr mipmapped = Texture::create(img);
    TexturePtr flat = Texture::create(img);
    flat->setMipmaps(false);
    renderer.upload(mipmapped);
    renderer.upload(flat);
    world.step(1.f / 60);
    // 64 x 32 and its levels down to 1 x 1, four bytes a texel; the other without levels.
    const size_t levels = 4 * (64 * 32 + 32 * 16 + 16 * 8 + 8 * 4 + 4 * 2 + 2 * 1 + 1 * 1);
    EXPECT_EQ(renderer.stats().textureBytes, floor + levels + 64 * 32 * 4);

    mipmapped.reset();  // its GL name is handed back and deleted at the next frame
    world.step(1.f / 60);
    EXPECT_EQ(renderer.stats().textureBytes, floor + 64 * 32 * 4);
}

}  // namespace
