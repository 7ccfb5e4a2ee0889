// Store pictures are drawn, never read back: checked when loaded, decoded when first uploaded, and
// damaged ones still refused at load with the store's line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/resources/Resources.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

TEST(ResourcesLateDecode, PicturesAreCheckedAtLoadAndDecodedAtTheirUpload) {
    // The process id keeps test processes that run side by side out of each other's folders.
    const fs::path root = fs::path(::testing::TempDir()) / ("resources-late-" + std::to_string(::getpid()));
    fs::create_directories(root);
    Image picture;
    picture.width = 6;
    picture.height = 2;
    picture.rgba.assign(6 * 2 * 4, 0);
    // Gives neighbouring bytes different values, alpha included; the product wraps past 255, so
    // byte 37 holds 259 - 256 = 3. A mixed-up channel or row would show in the comparison below.
    for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> png = picture.encodePng();
    std::vector<uint8_t> flipped = png;
    // The signature takes 8 bytes and IHDR 25, so with IDAT next its data starts at byte 41, after
    // length and type. The flip leaves the chunk's frame intact and only its CRC wrong.
    flipped[45] ^= 0x10;  // inside the pixel data
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything loads it.
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    };
    write("good.png", png);
    write("bad.png", flipped);

    World world;
    Resources& res = world.service<Resources>();
    res.setRoot(root.string());
    TexturePtr good = res.loadTexture("good");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->width(), 6);
    EXPECT_EQ(good->height(), 2);
    EXPECT_FALSE(good->pixelsResident());
    Image scratch;
    EXPECT_EQ(good->pixelsForUpload(scratch).rgba, picture.rgba);
    // The sprite is built on the texture already in the store instead of reading the picture
    // again.
    EXPECT_EQ(res.loadSprite("good")->texture(), good);

    LogCapture log;
    EXPECT_FALSE(res.loadTexture("bad"));
    EXPECT_TRUE(log.contains("resources: picture \"bad\" unreadable: damaged PNG: chunk IDAT does not match its CRC"));
    fs::remove_all(root);
}

}  // namespace
