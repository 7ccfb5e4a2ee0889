// Textures and the GPU: the CPU copy let go once uploaded (and decoded again when it is needed),
// the opaque flag and the draws it lets go unblended, and the screenshot's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/offscreen_draw.h"
#include "engine/platform/GlLeakSuppressions.h"  // this executable's one include

namespace {

using namespace engine;

// A picture of `w` x `h` whose top half is `top` and bottom half `bottom` (rows from the top).
Image TwoTone(int w, int h, const uint8_t (&top)[4], const uint8_t (&bottom)[4]) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) img.pixel(x, y)[k] = y < h / 2 ? top[k] : bottom[k];
    return img;
}

const uint8_t kRed[4] = {255, 0, 0, 255}, kBlue[4] = {0, 0, 255, 255}, kSeeThrough[4] = {0, 255, 0, 128};

// The same picture as the loader makes it: decoded from PNG bytes, so it knows its PNG.
Image Decoded(const Image& img) {
    std::string error;
    Image out = Image::decode(img.encodePng(), &error);
    EXPECT_FALSE(out.empty()) << error;
    return out;
}

bool Pixel(const Image& img, int x, int y, const uint8_t (&want)[4]) {
    const uint8_t* p = img.pixel(x, y);
    return p[0] == want[0] && p[1] == want[1] && p[2] == want[2];
}

TEST(TextureGpu, AnUnreadTextureLetsItsCopyGoOnceUploadedAndGetsItBackWhenNeeded) {
    TexturePtr decoded = Texture::create(Decoded(TwoTone(8, 8, kRed, kBlue)), false);
    TexturePtr readable = Texture::create(Decoded(TwoTone(8, 8, kRed, kBlue)), true);
    TexturePtr noPng = Texture::create(TwoTone(8, 8, kRed, kBlue), false);  // nothing to decode again from
    for (const TexturePtr& t : {decoded, readable, noPng}) {
        Image shot = DrawOffscreen(t, 16, 16, "gpu_copy.png");
        if (shot.empty()) GTEST_SKIP() << "no offscreen GL context here";
        EXPECT_TRUE(Pixel(shot, 8, 5, kRed) && Pixel(shot, 8, 10, kBlue)) << "the picture as uploaded";
    }
    EXPECT_FALSE(decoded->pixelsResident());
    EXPECT_EQ(decoded->width(), 8);
    EXPECT_EQ(decoded->height(), 8);
    EXPECT_TRUE(readable->pixelsResident()) << "something may read it";
    EXPECT_TRUE(noPng->pixelsResident()) << "its pixels could not be had again";

    // A new context uploads the picture again from its PNG, and lets it go again.
    Image again = DrawOffscreen(decoded, 16, 16, "gpu_copy_again.png");
    ASSERT_FALSE(again.empty());
    EXPECT_TRUE(Pixel(again, 8, 5, kRed) && Pixel(again, 8, 10, kBlue)) << "drawn in a second context";
    EXPECT_FALSE(decoded->pixelsResident());

    // Made readable, it reads the same pixels as before.
    decoded->setReadable(true);
    ASSERT_TRUE(decoded->pixelsResident());
    EXPECT_EQ(decoded->getPixel(0, 7), (Color{1, 0, 0, 1}));
    EXPECT_EQ(decoded->getPixel(7, 0), (Color{0, 0, 1, 1}));
}

// A scene's loader hands each picture over as soon as it is decoded, so that several large ones
// never sit in memory twice at once.
TEST(TextureGpu, UploadingAtLoadLetsTheCopyGoBeforeAnyFrame) {
    TexturePtr early = Texture::create(Decoded(TwoTone(8, 8, kRed, kBlue)), false);
    {
        World headless;
        headless.service<Renderer>().upload(early);  // no context: nothing to send it to
        EXPECT_TRUE(early->pixelsResident());
    }
    World world;
    AppOptions o;
    o.headless = true;
    o.drawHeadless = true;
    o.width = 16;
    o.height = 16;
    App app(world, o);
    if (app.mode() != App::Mode::Offscreen) GTEST_SKIP() << "no offscreen GL context here";
    world.service<Renderer>().upload(early);
    EXPECT_FALSE(early->pixelsResident());
    world.service<Renderer>().upload(nullptr);  // a failed load hands over nothing
}

TEST(TextureGpu, OnlyOpaquePicturesInOpaqueColoursGoUnblended) {
    TexturePtr opaque = Texture::create(TwoTone(4, 4, kRed, kBlue));
    TexturePtr seeThrough = Texture::create(TwoTone(4, 4, kRed, kSeeThrough));
    EXPECT_TRUE(opaque->opaque());
    EXPECT_FALSE(seeThrough->opaque());
    EXPECT_FALSE(Texture::create(Image{})->opaque()) << "an empty texture draws transparent";

    struct Case {
        const char* what;
        TexturePtr texture;
        Color color;
        BatchEffect effect;
        bool blended;
    };
    const Case cases[] = {
        {"opaque picture, opaque colour", opaque, Color::white(), {}, false},
        {"tinted but opaque", opaque, {0.5f, 0.2f, 1, 1}, {}, false},
        {"a vertex alpha short of 1", opaque, {1, 1, 1, 254.f / 255.f}, {}, true},
        {"a picture with see-through pixels", seeThrough, Color::white(), {}, true},
        {"the hole program cuts its own alpha", opaque, Color::white(), {ShaderKind::CircleHole, 0.5f}, true},
        {"plain colour (the white texture)", nullptr, Color::white(), {}, false},
    };
    for (const Case& c : cases) {
        SpriteBatch batch;
        batch.setEffect(c.effect);
        batch.drawTexture(c.texture, {0, 0, 1, 1}, {0, 0, 1, 1}, c.color);
        ASSERT_EQ(batch.commands().size(), 1u) << c.what;
        EXPECT_EQ(batch.needsBlending(batch.commands()[0]), c.blended) << c.what;
    }

    // One translucent quad among opaque ones makes their shared draw call blended.
    SpriteBatch mixed;
    for (int i = 0; i < 3; ++i)
        mixed.drawTexture(opaque, {static_cast<float>(i), 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, i == 1 ? 0.5f : 1.f});
    ASSERT_EQ(mixed.commands().size(), 1u);
    EXPECT_TRUE(mixed.needsBlending(mixed.commands()[0]));

    // The flag follows the pixels.
    opaque->setPixels(TwoTone(4, 4, kSeeThrough, kRed));
    EXPECT_FALSE(opaque->opaque());
    seeThrough->setPixels(TwoTone(4, 4, kBlue, kRed));
    EXPECT_TRUE(seeThrough->opaque());
}

TEST(TextureGpu, EnlargedDrawsAreToldApartFromShrunkOnes) {
    TexturePtr tex = Texture::solid(64, 64, Color::white());
    struct Case {
        const char* what;
        Rect rect;  // in view units; the view is 100 x 100 units on 200 x 200 pixels
        Rect uv;
        bool enlarged;
    };
    const Case cases[] = {
        {"64 texels over 200 pixels", {0, 0, 100, 100}, {0, 0, 1, 1}, true},
        {"64 texels over 64 pixels", {0, 0, 32, 32}, {0, 0, 1, 1}, false},
        {"0.69 texels a pixel", {0, 0, 46.4f, 46.4f}, {0, 0, 1, 1}, true},
        {"0.71 texels a pixel: too close to a texel a pixel", {0, 0, 45.07f, 45.07f}, {0, 0, 1, 1}, false},
        {"enlarged one way, shrunk the other", {0, 0, 100, 10}, {0, 0, 1, 1}, false},
        {"a corner of the picture enlarged", {0, 0, 50, 50}, {0, 0, 0.25f, 0.25f}, true},
        {"a mirrored copy", {0, 0, 100, 100}, {1, 0, -1, 1}, true},
    };
    for (const Case& c : cases) {
        SpriteBatch batch;
        batch.setView({0, 0, 100, 100});
        batch.drawTexture(tex, c.rect, c.uv, Color::white());
        EXPECT_EQ(batch.magnifiedEverywhere(batch.commands()[0], 200, 200), c.enlarged) << c.what;
    }
    // Turned by 45 degrees: what counts is the size, not the direction.
    for (float side : {100.f, 20.f}) {
        const float h = side * 0.70710678f;
        const Vec2 corners[4] = {{50, 50 - h}, {50 + h, 50}, {50, 50 + h}, {50 - h, 50}};
        SpriteBatch batch;
        batch.setView({0, 0, 100, 100});
        batch.drawQuad(tex, corners, {0, 0, 1, 1}, Color::white());
        EXPECT_EQ(batch.magnifiedEverywhere(batch.commands()[0], 200, 200), side == 100.f) << "turned, side " << side;
    }
    // One shrunk quad among enlarged ones keeps the mipmaps for their shared draw call.
    SpriteBatch mixed;
    mixed.setView({0, 0, 100, 100});
    mixed.drawTexture(tex, {0, 0, 100, 100}, {0, 0, 1, 1}, Color::white());
    mixed.drawTexture(tex, {0, 0, 5, 5}, {0, 0, 1, 1}, Color::white());
    ASSERT_EQ(mixed.commands().size(), 1u);
    EXPECT_FALSE(mixed.magnifiedEverywhere(mixed.commands()[0], 200, 200));
}

TEST(TextureGpu, TheClearIsSkippedOnlyUnderAnOpaqueCoverOfTheWholeView) {
    TexturePtr opaque = Texture::create(TwoTone(4, 4, kRed, kBlue));
    TexturePtr seeThrough = Texture::create(TwoTone(4, 4, kRed, kSeeThrough));
    const Rect view{-5, -10, 10, 20};
    struct Case {
        const char* what;
        TexturePtr texture;
        Rect rect;
        float alpha;
        bool turned;
        bool covers;
    };
    const Case cases[] = {
        {"the table, larger than the view", opaque, {-20, -20, 40, 40}, 1, false, true},
        {"exactly the view", opaque, view, 1, false, true},
        {"a pixel short at the top", opaque, {-5, -10, 10, 19.9f}, 1, false, false},
        {"faded", opaque, {-20, -20, 40, 40}, 0.5f, false, false},
        {"a picture with see-through pixels", seeThrough, {-20, -20, 40, 40}, 1, false, false},
        {"turned, even if it still covers", opaque, {-20, -20, 40, 40}, 1, true, false},
    };
    for (const Case& c : cases) {
        SpriteBatch batch;
        batch.setView(view);
        if (c.turned) {
            const Vec2 corners[4] = {{0, -40}, {40, 0}, {0, 40}, {-40, 0}};
            batch.drawQuad(c.texture, corners, {0, 0, 1, 1}, {1, 1, 1, c.alpha});
        } else {
            batch.drawTexture(c.texture, c.rect, {0, 0, 1, 1}, {1, 1, 1, c.alpha});
        }
        batch.drawRect({0, 0, 1, 1}, {0, 1, 0, 0.5f});  // what follows does not matter
        EXPECT_EQ(batch.opensWithFullCover(), c.covers) << c.what;
    }
    SpriteBatch empty;
    EXPECT_FALSE(empty.opensWithFullCover()) << "nothing drawn: the clear is the picture";
    SpriteBatch smallFirst;
    smallFirst.setView(view);
    smallFirst.drawTexture(seeThrough, {0, 0, 1, 1}, {0, 0, 1, 1}, Color::white());
    smallFirst.drawTexture(opaque, {-20, -20, 40, 40}, {0, 0, 1, 1}, Color::white());
    EXPECT_FALSE(smallFirst.opensWithFullCover()) << "a cover drawn second does not hide the first";
}

// Leaving the mipmap levels out of enlarged draws must not change a pixel; shrunk ones still
// read them.
TEST(TextureGpu, EnlargedMipmappedPicturesDrawAsWithoutMipmapsAndShrunkOnesStillUseThem) {
    // A 16 x 16 black picture with white columns at x = 0 and 8: shrunk eight times (two pixels
    // across), plain bilinear reads between columns 3 and 4 and 11 and 12 (black), while the
    // mipmaps average each 8 x 8 block (an eighth white).
    Image stripes = TwoTone(16, 16, kBlue, kBlue);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int k = 0; k < 3; ++k) stripes.pixel(x, y)[k] = (x % 8 == 0) ? 255 : 0;
    TexturePtr mipmapped = Texture::create(stripes);
    TexturePtr plain = Texture::create(stripes);
    plain->setMipmaps(false);
    ASSERT_TRUE(mipmapped->usesMipmaps());

    Image big = DrawOffscreen(mipmapped, 64, 64, "enlarged_mip.png", 1, 0.25f);
    if (big.empty()) GTEST_SKIP() << "no offscreen GL context here";
    Image bigPlain = DrawOffscreen(plain, 64, 64, "enlarged_plain.png", 1, 0.25f);
    EXPECT_EQ(big.rgba, bigPlain.rgba) << "four pixels a texel: the same picture either way";

    Image small = DrawOffscreen(mipmapped, 2, 2, "shrunk_mip.png", 1, 8.f);
    ASSERT_FALSE(small.empty());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_GT(small.pixel(x, y)[0], 10) << "the averaged level at " << x << ", " << y;
    Image smallPlain = DrawOffscreen(plain, 2, 2, "shrunk_plain.png", 1, 8.f);
    EXPECT_EQ(smallPlain.pixel(0, 0)[0], 0) << "without mipmaps the columns fall between the samples";
}

// The read-back turns GL's bottom-up rows over in place; an odd height leaves a middle row that
// must stay where it is.
TEST(TextureGpu, ScreenshotRowsRunFromTheTopAtOddHeights) {
    // 5 texel rows on 5 pixel rows: red, red, then (odd middle row) blue, blue, blue.
    Image img = TwoTone(4, 5, kRed, kBlue);
    Image shot = DrawOffscreen(Texture::create(img), 4, 5, "odd_rows.png");
    if (shot.empty()) GTEST_SKIP() << "no offscreen GL context here";
    ASSERT_EQ(shot.width, 4);
    ASSERT_EQ(shot.height, 5);
    for (int y = 0; y < 5; ++y)
        EXPECT_TRUE(Pixel(shot, 1, y, y < 2 ? kRed : kBlue)) << "row " << y;
}

}  // namespace

namespace {

// Frames of a world drawing `texture` whole over a 16 x 16 view, one texel a pixel.
struct OneSprite {
    World world;
    std::unique_ptr<App> app;
    explicit OneSprite(const TexturePtr& texture) {
        Object* camObj = world.createObject("camera");
        camObj->transform().setPosition({0, 0, -10});
        camObj->addComponent<Camera>()->setOrthographicSize(8);
        auto* sprite = world.createObject("picture")->addComponent<SpriteRenderer>();
        sprite->setSprite(Sprite::whole(texture, {0.5f, 0.5f}, 1.f, "picture"));
        AppOptions o;
        o.headless = true;
        o.drawHeadless = true;
        o.width = 16;
        o.height = 16;
        app = std::make_unique<App>(world, o);
    }
    bool drawing() const { return app->mode() == App::Mode::Offscreen && app->drawing(); }
    Image frame() {
        world.step(1.f / 60);
        return world.service<Renderer>().readPixels();
    }
};

}  // namespace

TEST(TextureGpu, BlocksWrittenInPlaceReachTheGpuAndLeaveTheRestAsItWas) {
    TexturePtr t = Texture::create(TwoTone(16, 16, kRed, kBlue));
    t->setMipmaps(false);
    OneSprite view(t);
    if (!view.drawing()) GTEST_SKIP() << "no offscreen GL context here";
    Image first = view.frame();
    ASSERT_TRUE(Pixel(first, 4, 4, kRed) && Pixel(first, 4, 12, kBlue));
    const size_t bytes = view.world.service<Renderer>().stats().textureBytes;

    // Two blocks in one frame (rows 2..3 and 10..11) and one the next frame, straddling the halves.
    struct Block {
        int x, y, w, h;
        const uint8_t (&colour)[4];
    };
    const uint8_t kGreen[4] = {0, 255, 0, 255};
    const std::vector<std::vector<Block>> frames = {{{1, 2, 3, 2, kGreen}, {12, 10, 2, 2, kRed}}, {{6, 6, 4, 4, kGreen}}};
    Image want = TwoTone(16, 16, kRed, kBlue);
    for (const auto& blocks : frames) {
        for (const Block& b : blocks) {
            std::vector<uint8_t> px(static_cast<size_t>(b.w) * b.h * 4);
            for (size_t i = 0; i < px.size(); i += 4) std::copy(b.colour, b.colour + 4, px.begin() + static_cast<ptrdiff_t>(i));
            ASSERT_TRUE(t->updateRegion(b.x, b.y, b.w, b.h, px.data()));
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x) std::copy(b.colour, b.colour + 4, want.pixel(x, y));
        }
        EXPECT_EQ(t->image()->rgba, want.rgba) << "the one copy of the pixels holds the blocks";
        Image shot = view.frame();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint8_t* p = want.pixel(x, y);
                EXPECT_TRUE(Pixel(shot, x, y, {p[0], p[1], p[2], p[3]})) << "pixel " << x << ", " << y;
            }
        EXPECT_TRUE(t->changedRows().empty()) << "sent";
        EXPECT_EQ(view.world.service<Renderer>().stats().textureBytes, bytes) << "the same texture, updated";
    }

    // A whole new picture after blocks is sent whole, at its new size.
    t->setPixels(TwoTone(8, 8, kBlue, kRed));
    Image shot = view.frame();
    EXPECT_TRUE(Pixel(shot, 8, 5, kBlue) && Pixel(shot, 8, 10, kRed));

    // Blocks that do not fit are refused, and change nothing.
    LogCapture log;
    const std::vector<uint8_t> px(4 * 4 * 4, 255);
    for (const Block& b : std::vector<Block>{{-1, 0, 2, 2, kGreen}, {7, 0, 2, 2, kGreen}, {0, 6, 4, 4, kGreen}})
        EXPECT_FALSE(t->updateRegion(b.x, b.y, b.w, b.h, px.data())) << b.x << ", " << b.y;
    EXPECT_FALSE(t->updateRegion(0, 0, 2, 2, nullptr));
    EXPECT_EQ(log.count("does not fit"), 4);
    EXPECT_TRUE(t->changedRows().empty());
}
