// Pictures the game never reads back (sheets, and pictures not marked readable) are checked at load
// and decoded only when uploaded; damaged files are still refused at load, with the same line.
#include "AssetsFixture.h"

#include "engine/io/png_bytes.h"

using namespace assets_test;

namespace {

using LateDecode = AssetsFixture;

// One 4 x 4 frame in the top left corner, measured from the top as sheets do.
const std::string kFrame = "<SubTexture name=\"a\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>\n";

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The pixels an upload would get, checked against the file's own decoding.
void ExpectUploadGives(const engine::Texture& texture, const std::string& png) {
    // The scratch image is passed in for pixels that are not in memory, so it has to live as long
    // as the returned reference is used.
    engine::Image scratch;
    const engine::Image& up = texture.pixelsForUpload(scratch);
    EXPECT_EQ(up.rgba, engine::Image::decode(Bytes(png)).rgba);
}

// Whichever way a picture is loaded, its size is known at once and an upload gets the same pixels.
// What differs is whether the decoded pixels are already in memory.
TEST_F(LateDecode, OnlyPicturesSomethingMayReadAreDecodedAtLoad) {
    const std::string png = pngBytes(16, 8, 90);
    write(shipped, "Game/game.xml", sheetXml(kFrame));
    write(shipped, "Game/game.png", png);
    write(shipped, "Game/rev.xml", sheetXml(kFrame));
    write(shipped, "Game/rev.png.txt", reversed(png));
    write(shipped, "pic.png", png);

    auto readableAsset = asset("pic.png", AssetType::Texture2D);
    // Clearing textureReadonly is how a caller says it will read pixels, and that makes the loader
    // decode at once.
    readableAsset->textureReadonly = false;
    struct Case {
        const char* what;
        AssetPtr asset;
        bool decoded;
    } cases[] = {
        {"sheet", asset("Game/game.xml", AssetType::Sprites), false},
        {"sheet whose picture is stored reversed", asset("Game/rev.xml", AssetType::Sprites), false},
        {"sprite", asset("pic.png", AssetType::Sprite), false},
        {"texture marked readable", readableAsset, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetPtr loaded = res->LoadAssetNow(c.asset);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(loaded->texture);
        const engine::Texture& t = *loaded->texture;
        EXPECT_EQ(t.width(), 16);
        EXPECT_EQ(t.height(), 8);
        EXPECT_EQ(t.pixelsResident(), c.decoded);
        EXPECT_EQ(t.readable(), c.decoded);
        if (loaded->sprites) {
            // The sheet counts y from the top and the sprite's rect from the bottom: in a picture
            // 8 high, a frame at y 0 with height 4 starts at 8 - 0 - 4 = 4.
            EXPECT_EQ(loaded->sprites->at("a")->rect(), (engine::Rect{0, 4, 4, 4}));
        }
        ExpectUploadGives(t, png);
        // The last two cases share pic.png. Without this, the readable request would be served the
        // registered record, whose pixels are not decoded.
        res->DisposeAsset(loaded);
    }
    // The same record can be loaded again after its disposal, and its pixels can be read directly.
    EXPECT_EQ(res->LoadAssetNow(readableAsset)->texture->getPixel(0, 0).r, 90.f / 255.f);

    // The direct loader: not readable unless asked.
    engine::TexturePtr direct, directReadable;
    res->LoadTexture2DFromStreamingAsset("pic.png", [&](engine::TexturePtr t) { direct = std::move(t); });
    res->LoadTexture2DFromStreamingAsset(
        "pic.png", [&](engine::TexturePtr t) { directReadable = std::move(t); }, false, false);
    // Both direct loads answer on later frames. Ten frames are the limit, so a missing answer
    // fails the check below.
    for (int i = 0; i < 10 && !(direct && directReadable); ++i) step();
    ASSERT_TRUE(direct && directReadable);
    EXPECT_FALSE(direct->pixelsResident());
    EXPECT_TRUE(directReadable->pixelsResident());
    ExpectUploadGives(*direct, png);
}

// Damage is found from the file's structure and checksums, without decoding the pixels, so late
// decoding does not turn a bad file into a successful load.
TEST_F(LateDecode, DamagedPicturesAreRefusedAtLoadWithTheReason) {
    const std::string png = pngBytes(16, 8);
    std::string flipped = png;
    // The PNG signature takes 8 bytes, the header chunk 25, and the next chunk's length and type
    // 8, so its data starts at 41. Flipping one bit there leaves the structure whole but breaks
    // the CRC.
    flipped[45] = static_cast<char>(flipped[45] ^ 0x10);  // inside the pixel data
    // Each case breaks the file at a different point. The end chunk has no data and is 12 bytes
    // long: length, type and CRC at 4 each, so cutting 12 bytes removes exactly that chunk.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut inside a chunk", png.substr(0, png.size() / 2), "damaged PNG: a chunk runs past the end of the file"},
        {"a byte changed", flipped, "damaged PNG: chunk IDAT does not match its CRC"},
        {"its end chunk missing", png.substr(0, png.size() - 12), "damaged PNG: the file ends before its end chunk"},
        {"no PNG", "GIF89a", "not a PNG picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also forgets the failures of the previous round. A remembered failure is answered
        // without a log line, and the warnings counted below would be missing.
        res->DisposeAll(true);
        write(shipped, "Game/game.xml", sheetXml(kFrame));
        write(shipped, "Game/game.png", c.bytes);
        write(shipped, "pic.png", c.bytes);
        write(shipped, "later.png", c.bytes);
        engine::LogCapture log;
        EXPECT_EQ(res->LoadAssetNow(asset("Game/game.xml", AssetType::Sprites)), nullptr);
        EXPECT_EQ(res->LoadAssetNow(asset("pic.png", AssetType::Texture2D)), nullptr);
        Answer later;
        // The third route: a sprite through the request that answers later, next to the sheet and
        // the texture loaded at once. Each gives one warning, hence 3.
        res->LoadAsset(asset("later.png", AssetType::Sprite), later.onLoaded(), later.onFailed());
        settle(later);
        EXPECT_EQ(later.failed, 1);
        EXPECT_EQ(warnings(log), 3);
        EXPECT_TRUE(log.contains(std::string("ResManager>>>>> Load error :StreamingAssets->Game/game.xml (its picture "
                                             "Game/game.png is not a picture: ") +
                                 c.reason + ")"));
        for (const char* url : {"pic.png", "later.png"})
            EXPECT_TRUE(log.contains(std::string("ResManager>>>>> Load error :StreamingAssets->") + url +
                                     " (not a picture: " + c.reason + ")"));
    }

    // What only inflating finds is found at the first upload: transparent, with one error line.
    res->DisposeAll(true);
    // This picture passes the checks made at load although its compressed data cannot be unpacked.
    // It replaces the sheet's picture, and the xml from the last round is still in place.
    std::vector<uint8_t> uninflatable = png_bytes::Uninflatable(16, 8);
    write(shipped, "Game/game.png", std::string(uninflatable.begin(), uninflatable.end()));
    AssetPtr sheet = res->LoadAssetNow(asset("Game/game.xml", AssetType::Sprites));
    ASSERT_TRUE(sheet);
    // Capturing starts after the load, so the one error line counted comes from the upload.
    engine::LogCapture log;
    engine::Image scratch;
    // 16 x 8 pixels at 4 bytes give 512 zeros, a fully transparent picture of the right size.
    EXPECT_EQ(sheet->texture->pixelsForUpload(scratch).rgba, std::vector<uint8_t>(16 * 8 * 4, 0));
    EXPECT_EQ(log.count("cannot decode its pixels again: cannot decode image"), 1);
}

}  // namespace
