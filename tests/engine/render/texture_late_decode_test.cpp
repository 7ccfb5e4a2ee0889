// Textures of pictures not decoded at load: decoded at their first upload (or at once when
// readable, or when made so), the opaque flag learnt then, and a PNG that will not inflate drawn
// transparent with one error line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/io/PngCheck.h"
#include "engine/io/png_bytes.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/offscreen_draw.h"

namespace {

using namespace engine;

// A w x h picture of one colour.
Image Plain(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Image img;
    img.width = w;
    img.height = h;
    // The cast comes first so that the byte count is worked out in size_t rather than int.
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

// Encodes the picture and has the bytes checked but not decoded, so the result knows its size and
// its PNG and has no pixels yet. A refusal fails the test with the reason, but the empty image is
// still returned and the test goes on.
Image Undecoded(const Image& picture) {
    std::string why;
    Image shell = undecodedPng(picture.encodePng(), &why);
    EXPECT_FALSE(shell.empty()) << why;
    return shell;
}

}  // namespace

TEST(TextureLateDecode, APictureNothingReadsIsDecodedAtItsUploadAndLearnsItsOpacityThen) {
    // The two pictures differ only in alpha, 255 against 254: one step short of full already
    // counts as see-through.
    struct Case {
        const char* what;
        Image picture;
        bool opaque;
    } cases[] = {
        {"opaque", Plain(6, 4, 200, 10, 30, 255), true},
        {"see-through", Plain(6, 4, 200, 10, 30, 254), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TexturePtr t = Texture::create(Undecoded(c.picture), false);
        EXPECT_EQ(t->width(), 6);
        EXPECT_EQ(t->height(), 4);
        EXPECT_FALSE(t->empty());
        EXPECT_FALSE(t->pixelsResident());
        EXPECT_FALSE(t->opaque()) << "not known before the pixels are";

        LogCapture log;
        // The reference returned below may point into scratch, so scratch has to outlive it.
        Image scratch;
        const Image& up = t->pixelsForUpload(scratch);
        EXPECT_EQ(up.rgba, c.picture.rgba);
        EXPECT_EQ(t->opaque(), c.opaque);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(t->pixelsResident()) << "the pixels went to the upload, not to the texture";

        // The upload kept nothing in the texture, so this has to decode the PNG a second time, and
        // the opacity learnt earlier must survive it.
        t->setReadable(true);
        ASSERT_TRUE(t->pixelsResident());
        EXPECT_EQ(t->image()->rgba, c.picture.rgba);
        EXPECT_EQ(t->opaque(), c.opaque);
    }

    // Readable from the start, it has its pixels at once.
    TexturePtr readable = Texture::create(Undecoded(Plain(3, 2, 0, 0, 255, 255)), true);
    ASSERT_TRUE(readable->pixelsResident());
    EXPECT_TRUE(readable->opaque());
    // In a picture of 3 x 2 this is the last column and the last row, so an index past the pixels
    // would show here.
    EXPECT_EQ(readable->getPixel(2, 1), (Color{0, 0, 1, 1}));

    // Without its PNG, a picture without pixels is no picture.
    Image hollow;
    // Only the size is set: rgba stays empty where 3 x 2 pixels need 24 bytes, and there is no PNG
    // to fill it from.
    hollow.width = 3;
    hollow.height = 2;
    LogCapture log;
    EXPECT_TRUE(Texture::create(hollow, false)->empty());
    EXPECT_TRUE(log.contains("Texture: pixel data shorter than its size; using an empty texture"));
}

TEST(TextureLateDecode, APngThatWillNotInflateGivesTransparentPixelsAndOneErrorLine) {
    std::string why;
    // These bytes pass the check made at load, so the damage can only come to light when the
    // pixels are wanted.
    Image shell = undecodedPng(png_bytes::Uninflatable(4, 2), &why);
    ASSERT_FALSE(shell.empty()) << why;
    TexturePtr t = Texture::create(shell, false);
    // The error line quotes this name, so it has to be set before the upload.
    t->setName("broken");
    EXPECT_EQ(t->width(), 4);

    LogCapture log;
    Image scratch;
    const Image& up = t->pixelsForUpload(scratch);
    EXPECT_EQ(up.width, 4);
    EXPECT_EQ(up.height, 2);
    // The size is kept although decoding failed: 4 x 2 pixels of 4 bytes are 32 zeros, which is
    // transparent black.
    EXPECT_EQ(up.rgba, std::vector<uint8_t>(4 * 2 * 4, 0));
    EXPECT_FALSE(t->opaque());
    ASSERT_EQ(log.lines().size(), 1u);
    const LogCapture::Line line = log.lines()[0];
    EXPECT_EQ(line.level, LogLevel::Error);
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix and leaves the decoder's own reason after it free.
    EXPECT_EQ(line.text.rfind("Texture: \"broken\" cannot decode its pixels again: cannot decode image:", 0), 0u)
        << line.text;
}

TEST(TextureLateDecode, DrawnPicturesDecodedLateLookTheSameAndABrokenOneDrawsNothingOnce) {
    const Image picture = Plain(8, 8, 40, 220, 90, 255);
    TexturePtr late = Texture::create(Undecoded(picture), false);
    TexturePtr early = Texture::create(Image::decode(picture.encodePng()), false);
    Image lateShot = DrawOffscreen(late, 16, 16, "late_decode.png", 2);
    if (lateShot.empty()) GTEST_SKIP() << "no offscreen GL context here";
    EXPECT_EQ(lateShot.rgba, DrawOffscreen(early, 16, 16, "early_decode.png", 2).rgba);
    // At one texel a pixel the 8 x 8 picture covers pixels 4 to 11 of the 16 x 16 view, so (8, 8)
    // lies inside it and shows its green of 220.
    EXPECT_EQ(lateShot.pixel(8, 8)[1], 220);
    EXPECT_FALSE(late->pixelsResident()) << "nothing kept after the upload";
    EXPECT_TRUE(late->opaque());

    // Over three frames: transparent (the black background shows) and one error line.
    TexturePtr broken = Texture::create(undecodedPng(png_bytes::Uninflatable(8, 8)), false);
    broken->setName("broken");
    LogCapture log;
    Image shot = DrawOffscreen(broken, 16, 16, "late_decode_broken.png", 3);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.rgba, Plain(16, 16, 0, 0, 0, 255).rgba);
    // Three frames draw the texture but only one line appears, so a failed decode must not be
    // tried and reported again each frame.
    EXPECT_EQ(log.count("cannot decode its pixels again"), 1);
}
