// Sprite sheets (frames cut from a paired picture, faults in the description) and the direct
// texture and sprite loaders.
#include "AssetsFixture.h"

using namespace assets_test;

namespace {

using Sheets = AssetsFixture;

// A name that differs only by a slash or an underscore ends up as the same sprite, so these four
// frames give three sprites, and the last two compete for "a_b". The XML comment, the element
// called "anything" and its additional attribute are there to show that cutting goes by the
// attributes it needs and passes over the rest. The expected rectangles in expectCut hold only for
// a picture 256 pixels high.
const std::string kFrames =
    "  <SubTexture name=\"hero/idle\" x=\"0\" y=\"0\" width=\"64\" height=\"32\"/>\n"
    "  <!-- a comment between frames -->\n"
    "  <anything name=\"card\" x=\"64\" y=\"100\" width=\"20\" height=\"30\" extra=\"ignored\"/>\n"
    "  <SubTexture name=\"a/b\" x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>\n"
    "  <SubTexture name=\"a_b\" x=\"8\" y=\"8\" width=\"4\" height=\"4\"/>\n";

// A failed ASSERT here returns from this helper alone, so the test that called it runs on. Callers
// must supply a picture 256 pixels high, since each expected y is worked out from that height.
void expectCut(const Asset& sheet) {
    ASSERT_TRUE(sheet.texture);
    ASSERT_TRUE(sheet.sprites);
    const auto& sprites = *sheet.sprites;
    EXPECT_EQ(sprites.size(), 3u) << "names differing only by / against _ leave one sprite";
    ASSERT_TRUE(sprites.contains("hero_idle"));
    const engine::SpritePtr& idle = sprites.at("hero_idle");
    EXPECT_EQ(idle->name(), "hero_idle");
    // The description counts y from the top and the sprite from the bottom, so y becomes picture
    // height - y - frame height: 256 - 0 - 32 = 224.
    EXPECT_EQ(idle->rect(), (engine::Rect{0, 224, 64, 32})) << "counted from the bottom-left";
    EXPECT_EQ(idle->pivot().x, 0.5f);
    EXPECT_EQ(idle->pivot().y, 0.5f);
    EXPECT_EQ(idle->pixelsPerUnit(), 100.f);
    EXPECT_EQ(idle->texture(), sheet.texture);
    ASSERT_TRUE(sprites.contains("card"));
    // The same flip with a frame that does not touch the top: 256 - 100 - 30 = 126, while x stays
    // 64.
    EXPECT_EQ(sprites.at("card")->rect(), (engine::Rect{64, 126, 20, 30}));
    ASSERT_TRUE(sprites.contains("a_b"));
    // The flip gives 256 - 8 - 4 = 244. Had the earlier "a/b" frame stayed, the rectangle would be
    // 1, 253, 2, 2.
    EXPECT_EQ(sprites.at("a_b")->rect(), (engine::Rect{8, 244, 4, 4})) << "the later frame wins";
}

TEST_F(Sheets, FramesAreCutFromThePairedPicture) {
    write(shipped, "Game/game.xml", sheetXml(kFrames));
    write(shipped, "Game/game.png", pngBytes(256, 256));
    auto sheet = asset("Game/game.xml", AssetType::Sprites, AssetPath::StreamingAssets, true);
    Answer got;
    res->LoadAsset(sheet, got.onLoaded(), got.onFailed());
    // The answer comes through callbacks on later frames, so the world has to be run until one of
    // them fires before anything is checked.
    settle(got);
    ASSERT_EQ(got.loaded, 1);
    // The callback hands back the very record that was passed in, now filled, not a separate
    // object.
    EXPECT_EQ(got.record, sheet);
    expectCut(*sheet);
    EXPECT_EQ(res->GetAsset("Game/game.xml", AssetPath::StreamingAssets), sheet);
    EXPECT_EQ(res->CurrentCount(), 0);
}

TEST_F(Sheets, LoadedNowThroughTheSameRegistry) {
    write(shipped, "Game/game.xml", sheetXml(kFrames));
    write(shipped, "Game/game.png", pngBytes(256, 256));
    AssetPtr sheet = res->LoadAssetNow(asset("Game/game.xml", AssetType::Sprites, AssetPath::StreamingAssets, true));
    ASSERT_TRUE(sheet);
    expectCut(*sheet);
    // This request uses a newly made record for the same url, yet the pointer that comes back is
    // the first one: the registry goes by address, not by the record passed in.
    EXPECT_EQ(res->LoadAssetNow(asset("Game/game.xml", AssetType::Sprites)), sheet);
    Answer got;
    res->LoadAsset(asset("Game/game.xml", AssetType::Sprites), got.onLoaded(), got.onFailed());
    // There is no settle before this check, because a sheet that is already loaded must answer
    // inside the LoadAsset call.
    EXPECT_EQ(got.record, sheet);
}

TEST_F(Sheets, OnlyAReversedPictureBesideAPlainDescriptionIsFound) {
    write(shipped, "Game/game.xml", sheetXml(kFrames));
    // The picture exists only under its .txt name with its bytes reversed, so the sheet can be cut
    // only if the picture falls back to that name by itself, apart from how the description was
    // found.
    write(shipped, "Game/game.png.txt", reversed(pngBytes(256, 256)));
    auto sheet = asset("Game/game.xml", AssetType::Sprites);
    Answer got;
    res->LoadAsset(sheet, got.onLoaded(), got.onFailed());
    settle(got);
    ASSERT_EQ(got.loaded, 1);
    expectCut(*sheet);
}

TEST_F(Sheets, ReversedDescriptionIsNeverAskedForWhenReversedFilesComeFirst) {
    res->priorityLoadEncrypted = true;
    write(shipped, "Game/game.xml.txt", sheetXml(kFrames));
    // The picture is in place, so the failure expected below can only come from the description,
    // which exists under its .txt name alone.
    write(shipped, "Game/game.png", pngBytes(256, 256));
    Answer got;
    res->LoadAsset(asset("Game/game.xml", AssetType::Sprites), got.onLoaded(), got.onFailed());
    settle(got);
    EXPECT_EQ(got.failed, 1);
}

TEST_F(Sheets, MissingPictureFailsTheSheet) {
    write(shipped, "Game/game.xml", sheetXml(kFrames));
    engine::LogCapture log;
    Answer got;
    res->LoadAsset(asset("Game/game.xml", AssetType::Sprites), got.onLoaded(), got.onFailed());
    settle(got);
    EXPECT_EQ(got.failed, 1);
    EXPECT_EQ(warnings(log), 1);
    // The picture's name is derived from the description's url, .xml giving way to .png, and the
    // warning names both: the sheet that failed and the picture it lacked.
    EXPECT_TRUE(log.contains("ResManager>>>>> Load error :StreamingAssets->Game/game.xml (no picture Game/game.png)"));
    step();  // the load that waited for the sheet routine goes on at the next frame
    EXPECT_EQ(res->CurrentCount(), 0);
}

// One broken description and the words its warning must contain. The label becomes the end of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct FaultCase {
    const char* label;
    std::string url;
    std::string description;
    const char* problem;  // a fragment of the warning
};

// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SheetFaults : public AssetsFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SheetFaults, FailThroughTheFailurePathWithOneWarningAndOnlyOnce) {
    const FaultCase& k = GetParam();
    write(shipped, k.url, k.description);
    // A valid picture is supplied so that a missing one cannot be the cause of the failure.
    write(shipped, "Game/game.png", pngBytes(16, 16));
    write(shipped, "Game/game.json", "{}");
    engine::LogCapture log;
    Answer got;
    auto sheet = asset(k.url, AssetType::Sprites);
    res->LoadAsset(sheet, got.onLoaded(), got.onFailed());
    settle(got);
    EXPECT_EQ(got.loaded, 0);
    EXPECT_EQ(got.failed, 1);
    EXPECT_EQ(got.record, sheet);
    EXPECT_EQ(res->CurrentCount(), 0) << "the gate is released";
    EXPECT_TRUE(res->LoadingAssets().empty());
    // The failure is remembered under the root's name and the url joined with nothing between
    // them, as in "StreamingAssetsGame/game.xml". The log line puts "->" there instead.
    EXPECT_TRUE(res->FailedAssets().contains("StreamingAssets" + k.url));
    EXPECT_FALSE(sheet->sprites);
    ASSERT_EQ(warnings(log), 1);
    EXPECT_TRUE(log.contains("ResManager>>>>> Load error :StreamingAssets->" + k.url + " ("));
    EXPECT_TRUE(log.contains(k.problem)) << "the line names the problem";

    // The log is emptied so that the last check sees only what the repeated requests write.
    log.clear();
    Answer again;
    res->LoadAsset(asset(k.url, AssetType::Sprites), again.onLoaded(), again.onFailed());
    // Again no settle: a remembered failure is answered within the call, even for a new record
    // with the same url. The immediate loader below consults the same memory and returns null, and
    // neither repeat logs a line.
    EXPECT_EQ(again.failed, 1);
    EXPECT_EQ(res->LoadAssetNow(asset(k.url, AssetType::Sprites)), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_P(SheetFaults, FailWhenLoadedNowToo) {
    const FaultCase& k = GetParam();
    write(shipped, k.url, k.description);
    write(shipped, "Game/game.png", pngBytes(16, 16));
    engine::LogCapture log;
    // Each test starts with a new fixture, so this is the first request for the url and the
    // immediate loader has to find the fault and log it on its own.
    EXPECT_EQ(res->LoadAssetNow(asset(k.url, AssetType::Sprites)), nullptr);
    EXPECT_EQ(warnings(log), 1);
    EXPECT_TRUE(log.contains(k.problem));
}

// Frames are counted from 1 in the warnings. NotANumber puts a good frame first, so its message
// must say frame 2, and its "1O" ends in a capital letter O. A frame without a name is told by its
// number alone, as there is nothing to quote.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, SheetFaults,
    ::testing::Values(
        FaultCase{"NotWellFormed", "Game/game.xml", "<TextureAtlas><SubTexture name=\"a\"", "not well-formed XML"},
        FaultCase{"NoAtlas", "Game/game.xml",
                  "<Atlas><SubTexture name=\"a\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></Atlas>",
                  "no \"TextureAtlas\" element"},
        FaultCase{"LacksAnAttribute", "Game/game.xml",
                  sheetXml("<SubTexture name=\"a\" x=\"0\" y=\"0\" width=\"1\"/>"), "frame 1 (\"a\") lacks \"height\""},
        FaultCase{"LacksAName", "Game/game.xml", sheetXml("<SubTexture x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"),
                  "frame 1 lacks \"name\""},
        FaultCase{"NotANumber", "Game/game.xml",
                  sheetXml("<f name=\"a\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/><f name=\"b\" x=\"1O\" y=\"0\" "
                           "width=\"1\" height=\"1\"/>"),
                  "frame 2 (\"b\") has \"x\" = \"1O\", not a number"},
        FaultCase{"NotXmlNamed", "Game/game.json", "{}", "a sprite sheet is read from its .xml description"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.label); });

TEST(SheetDescription, NumbersParseAsFloatingPoint) {
    std::string why;
    // Leading space, a plus sign, an exponent and a negative value all parse: 3e1 is 30, and a
    // height of -4 is passed on as it stands, since the parser checks only that the value is a
    // number.
    auto frames = ParseSheetDescription(
        sheetXml("<f name=\"a\" x=\" 1.5\" y=\"+2\" width=\"3e1\" height=\"-4\"/>"), &why);
    ASSERT_TRUE(frames) << why;
    ASSERT_EQ(frames->size(), 1u);
    EXPECT_EQ((*frames)[0].x, 1.5f);
    EXPECT_EQ((*frames)[0].y, 2.f);
    EXPECT_EQ((*frames)[0].width, 30.f);
    EXPECT_EQ((*frames)[0].height, -4.f);
    // The C library's strtof would accept nan, inf and 0x10, and would stop at the comma in 1,5
    // after reading 1. The parser has to refuse all of these, and the empty text too.
    for (const char* bad : {"", "nan", "inf", "1,5", "0x10"}) {
        EXPECT_FALSE(ParseSheetDescription(
            sheetXml(std::string("<f name=\"a\" x=\"") + bad + "\" y=\"0\" width=\"1\" height=\"1\"/>")))
            << bad;
    }
    // Only the ending is replaced; an .xml in the middle of the name stays.
    EXPECT_EQ(SheetImageUrl("Game/a.xml.b.xml"), "Game/a.xml.b.png");
}

TEST_F(Sheets, ReadSpritesByXMLCutsFromTheAssetsTexture) {
    Asset a;
    // The texture must be set before the call, as its height is needed to flip the frames. The
    // image takes four bytes for each pixel.
    a.texture = engine::Texture::create(engine::Image{256, 256, std::vector<uint8_t>(256 * 256 * 4)});
    ASSERT_TRUE(res->ReadSpritesByXML(sheetXml(kFrames), a));
    expectCut(a);
    std::string why;
    EXPECT_FALSE(res->ReadSpritesByXML("<oops", a, &why));
    EXPECT_FALSE(a.sprites) << "an earlier map is dropped";
    EXPECT_NE(why.find("not well-formed"), std::string::npos);
}

// --- direct loaders ---------------------------------------------------------------------------

TEST_F(Sheets, DirectTextureLoadFallsBackToTheReversedName) {
    write(shipped, "pic.png.txt", reversed(pngBytes(3, 2, 90)));
    engine::TexturePtr got;
    int failures = 0;
    res->LoadTexture2DFromStreamingAsset(
        "pic.png", [&](engine::TexturePtr t) { got = std::move(t); }, false, false,
        [&](const std::string&) { ++failures; });
    // The loop ends as soon as the picture arrives and gives up after ten frames. The callbacks
    // write to locals of this test, so the load has to finish before they go out of scope.
    for (int i = 0; i < 10 && !got; ++i) step();
    ASSERT_TRUE(got);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(got->width(), 3);
    EXPECT_EQ(got->getPixel(0, 0).r, 90.f / 255.f);
    EXPECT_TRUE(res->LoadedAssets().empty()) << "direct loads bypass the registry";
}

TEST_F(Sheets, DirectTextureLoadReadsTheWritableCopyFirst) {
    write(shipped, "pic.png", pngBytes(1, 1));
    write(writable, "pic.png", pngBytes(7, 7));
    engine::TexturePtr got;
    res->LoadTexture2DFromStreamingAsset("pic.png", [&](engine::TexturePtr t) { got = std::move(t); });
    for (int i = 0; i < 10 && !got; ++i) step();
    ASSERT_TRUE(got);
    // The two copies differ in size, so a width of 7 shows that the writable one was read.
    EXPECT_EQ(got->width(), 7);
    EXPECT_FALSE(got->readable());
}

TEST_F(Sheets, DirectLoadFailuresAreNotRemembered) {
    engine::LogCapture log;
    std::vector<std::string> failed;
    auto fail = [&](const std::string& u) { failed.push_back(u); };
    res->LoadTexture2DFromStreamingAsset("none.png", nullptr, false, true, fail);
    step(5);
    const std::string address = shipped.string() + "/none.png";
    // The failure callback receives the full address that was tried, not the short name passed in.
    ASSERT_EQ(failed, std::vector<std::string>{address});
    EXPECT_EQ(log.count("ResManager>>>>> LoadTexture2DFromStreamingAsset Fail:" + address), 1);

    write(shipped, "none.png", "garbage");
    res->LoadTexture2DFromStreamingAsset("none.png", [](engine::TexturePtr) { ADD_FAILURE(); }, false, true, fail);
    step(5);
    EXPECT_EQ(failed.size(), 2u) << "tried afresh, and bytes that are no picture fail too";

    res->LoadTexture2DFromStreamingAsset("../none.png", nullptr, false, true, fail);
    // No frame is run before this check: a path that climbs out of the root fails within the call,
    // and is reported as it was given because no address was made for it.
    EXPECT_EQ(failed.back(), "../none.png");
}

TEST_F(Sheets, DirectSpriteIsWholeAndReadable) {
    write(shipped, "pic.png", pngBytes(8, 4));
    engine::SpritePtr got;
    res->LoadSpriteFromStreamingAsset("pic.png", [&](engine::SpritePtr s) { got = std::move(s); }, {0, 1});
    for (int i = 0; i < 10 && !got; ++i) step();
    ASSERT_TRUE(got);
    // With no description to cut by, the sprite covers the whole 8 by 4 picture, and the pivot is
    // the one passed in.
    EXPECT_EQ(got->rect(), (engine::Rect{0, 0, 8, 4}));
    EXPECT_EQ(got->pivot().y, 1.f);
    EXPECT_TRUE(got->texture()->readable());
}

}  // namespace
