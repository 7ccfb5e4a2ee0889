// The resource store over a folder made by each test: lookups without extension, refused
// addresses, sharing and release, sprite sheets, damaged files and asynchronous loads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/io/Paths.h"
#include "engine/resources/Resources.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Makes a PNG of one flat colour in memory. The zero fill leaves green and blue at 0, and the loop
// sets only red and an alpha of 255, so the picture is fully opaque.
std::string pngBytes(int w, int h, uint8_t red = 255) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int i = 0; i < w * h; ++i) {
        img.rgba[i * 4] = red;
        img.rgba[i * 4 + 3] = 255;
    }
    auto b = img.encodePng();
    return {b.begin(), b.end()};
}

// Makes a mono sine as WAV bytes. The sample count is seconds times rate, cut to a whole number:
// 0.25 s at 8000 gives 2000 samples. The length checks allow 1e-3 s, which is 8 samples at this
// rate.
std::string wavBytes(float seconds, int rate = 8000) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(8000 * std::sin(0.2 * i));
    auto b = AudioClip("x", 1, rate, s).encodeWav();
    return {b.begin(), b.end()};
}

// Gives each test its own World, and so an empty store, over a folder that holds only what the
// test writes. `res` points into `world` and must not be used beyond it.
class ResourcesTest : public ::testing::Test {
protected:
    fs::path root;
    World world;
    Resources* res = nullptr;
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process share the name, so the folder is wiped before use as well as
        // after.
        root = fs::path(::testing::TempDir()) / ("resources-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        res = &world.service<Resources>();
        res->setRoot(root.string());
    }
    void TearDown() override { fs::remove_all(root); }
    // Binary mode keeps PNG and WAV bytes from being altered as line ends. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before the next
    // load reads it.
    void write(const std::string& rel, const std::string& content) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << content;
    }
    // Wraps frame elements in a valid sheet. The imagePath names a picture no test writes: the
    // sheets still load, because the picture is found by the sheet's own address.
    std::string sheetXml(const std::string& frames) {
        return "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\"ignored.png\">\n" + frames + "</TextureAtlas>\n";
    }
};

}  // namespace

TEST_F(ResourcesTest, AssetsAreFoundByPathWithoutExtension) {
    write("UI/logo.png", pngBytes(4, 2));
    write("UI/photo.jpg", pngBytes(2, 2));  // any decodable picture; the name decides the lookup
    write("Audio/pickup.wav", wavBytes(0.25f));
    write("Audio/both.wav", wavBytes(0.5f));
    write("Audio/both.ogg", "not looked at: .wav comes first");
    write("Config/GameConfig.json", "{\"a\":1}");
    write("Config/aiNames.txt", "Ann\nBob\n");
    write("Config/sheet.xml", "<x/>");

    auto logo = res->loadSprite("UI/logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->name(), "logo");
    EXPECT_EQ(logo->rect(), (Rect{0, 0, 4, 2}));
    // A picture without a sheet becomes one sprite with the default centre pivot and 100 pixels a
    // unit, so this 4 x 2 picture spans 0.04 by 0.02 units.
    EXPECT_EQ(logo->pivot().x, 0.5f);
    EXPECT_EQ(logo->pixelsPerUnit(), 100.f);
    EXPECT_EQ(logo->texture()->name(), "logo");
    EXPECT_EQ(res->loadTexture("UI/logo"), logo->texture());  // one texture per picture
    EXPECT_TRUE(res->loadTexture("UI/photo"));

    auto clip = res->loadClip("Audio/pickup");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "pickup");
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3);
    ASSERT_TRUE(res->loadClip("Audio/both"));
    // Half a second can only have come from both.wav, as both.ogg holds plain text.
    EXPECT_NEAR(res->loadClip("Audio/both")->length(), 0.5f, 1e-3);

    // Text is found with or without its extension, and the bytes must match the file exactly:
    // nothing added at the end, no line ends changed.
    struct TextCase {
        const char* path;
        const char* text;
    } texts[] = {{"Config/GameConfig", "{\"a\":1}"}, {"Config/GameConfig.json", "{\"a\":1}"},
                 {"Config/aiNames", "Ann\nBob\n"}, {"Config/sheet", "<x/>"}};
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.path);
        auto t = res->loadText(c.path);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->text, c.text);
        EXPECT_EQ(t->bytes().size(), std::string(c.text).size());
    }
    EXPECT_EQ(res->loadText("Config/aiNames")->name, "aiNames");

    // Same asset, same object, however the address is spelled.
    EXPECT_EQ(res->loadSprite("UI/logo"), logo);
    EXPECT_EQ(res->loadSprite("UI//logo"), logo);
    EXPECT_EQ(res->loadSprite("./UI/logo"), logo);

    LogCapture log;
    EXPECT_FALSE(res->loadSprite("UI/missing"));
    EXPECT_FALSE(res->loadClip("UI/logo"));  // a picture is no sound
    // The file exists, but the kind asked for decides which extensions are tried, so a .wav is
    // never found as text. That makes three misses, one log line each.
    EXPECT_FALSE(res->loadText("Audio/pickup"));
    EXPECT_EQ(log.count("resources: no"), 3);
}

TEST_F(ResourcesTest, AddressesOutsideTheFolderAreRefused) {
    write("inside.png", pngBytes(1, 1));
    // A real picture just outside the root. Without the address check "../outside-..." would load
    // it, so a null result means the address was refused, not that a file was missing.
    fs::path outside = root.parent_path() / ("outside-" + std::to_string(::getpid()) + ".png");
    std::ofstream(outside, std::ios::binary) << pngBytes(1, 1);
    std::string outsideName = outside.stem().string();
    // An empty address, an absolute one, a climb out of the root, a climb hidden behind a folder
    // name, a backslash and a bare parent.
    const std::string addresses[] = {"", "/" + (root / "inside").string(), "../" + outsideName,
                                     "UI/../../" + outsideName, "UI\\inside", ".."};
    for (const std::string& a : addresses) {
        SCOPED_TRACE(a);
        LogCapture log;
        EXPECT_FALSE(res->loadSprite(a));
        EXPECT_FALSE(res->loadText(a));
        EXPECT_TRUE(res->loadAllSprites(a).empty());
        // A refused address needs no reading, so the load comes back already done, without a world
        // step.
        auto load = res->loadAsync(a, ResourceKind::Texture);
        EXPECT_TRUE(load->done());
        EXPECT_FALSE(load->succeeded());
        // One line from each of the four calls above. The capture is made anew for each address,
        // so the counts do not add up across the loop.
        EXPECT_EQ(log.count("refused address"), 4);
    }
    fs::remove(outside);
}

TEST_F(ResourcesTest, UnloadUnusedFreesOnlyWhatNothingHolds) {
    write("a.png", pngBytes(2, 2));
    write("b.png", pngBytes(2, 2));
    write("s.wav", wavBytes(0.1f));
    write("t.txt", "text");
    write("sheet.png", pngBytes(8, 8));
    write("sheet.xml", sheetXml("<f name=\"one\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>"
                                "<f name=\"two\" x=\"4\" y=\"0\" width=\"4\" height=\"4\"/>"));

    SpritePtr held = res->loadSprite("a");
    // Weak pointers watch without holding. The strong pointer each call returns dies with its
    // statement, leaving the store as the only owner, which the ASSERT below confirms before
    // anything is unloaded.
    std::weak_ptr<const Sprite> dropped = res->loadSprite("b");
    std::weak_ptr<Texture> droppedTexture = res->loadTexture("b");
    std::weak_ptr<AudioClip> clip = res->loadClip("s");
    TextAssetPtr text = res->loadText("t");
    SpritePtr oneFrame = res->loadAllSprites("sheet").front();
    std::weak_ptr<SpriteAtlas> atlas = res->loadAtlas("sheet");
    ASSERT_FALSE(dropped.expired());

    // Held: sprite a (and through it its texture), the text, one frame of the sheet (and so the
    // whole sheet's set and texture). Nothing holds sprite b, its texture, the clip or the atlas.
    EXPECT_EQ(res->unloadUnused(), 4u);
    // Sprite b holds its texture, so both can go in a single call only if sprites are dropped
    // before textures are judged unused.
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(droppedTexture.expired());
    EXPECT_TRUE(clip.expired());
    EXPECT_TRUE(atlas.expired());
    // The same pointer as before shows the asset stayed in the store: a reload would have made a
    // new object.
    EXPECT_EQ(res->loadSprite("a"), held);
    EXPECT_TRUE(res->isLoaded("a", ResourceKind::Texture));
    EXPECT_EQ(res->loadText("t"), text);
    EXPECT_EQ(res->loadAllSprites("sheet").front(), oneFrame);

    // Letting go of the rest frees the rest, textures after the sprites that held them.
    held.reset();
    text.reset();
    oneFrame.reset();
    EXPECT_EQ(res->unloadUnused(), 5u);  // sprite a, texture a, text, sheet set, sheet texture
    EXPECT_EQ(res->loadedCount(), 0u);

    // unload drops from the store at once; the holder's copy stays valid, a new load is a new object.
    SpritePtr again = res->loadSprite("a");
    // The first call reports that something was dropped, the second that nothing was left to drop.
    EXPECT_TRUE(res->unload("a"));
    EXPECT_FALSE(res->unload("a"));
    EXPECT_EQ(again->rect().width, 2.f);
    EXPECT_NE(res->loadSprite("a"), again);
}

TEST_F(ResourcesTest, SheetsAreCutIntoNamedFrames) {
    write("Game/cards.png", pngBytes(256, 256));
    write("Game/cards.xml",
          sheetXml("  <SubTexture name=\"hero/run\" x=\"0\" y=\"0\" width=\"64\" height=\"32\"/>\n"
                   "  <!-- a comment between frames -->\n"
                   "  <Other name=\"flag\" x=\"100.5\" y=\"200\" width=\"20\" height=\"56\" extra=\"ignored\"/>\n"));
    write("Game/map.png", pngBytes(16, 8));  // no description: one sprite
    write("Game/sub/zz.png", pngBytes(2, 2));

    auto frames = res->loadAllSprites("Game/cards");
    ASSERT_EQ(frames.size(), 2u);
    // The slash in the sheet's "hero/run" becomes an underscore in the sprite's name.
    EXPECT_EQ(frames[0]->name(), "hero_run");
    // Sheets count y from the top of the picture, sprite rects from the bottom: 256 - 0 - 32 =
    // 224. For the flag below, 256 - 200 - 56 = 0.
    EXPECT_EQ(frames[0]->rect(), (Rect{0, 224, 64, 32}));
    EXPECT_EQ(frames[0]->pivot().x, 0.5f);
    EXPECT_EQ(frames[0]->pivot().y, 0.5f);
    EXPECT_EQ(frames[0]->pixelsPerUnit(), 100.f);
    EXPECT_EQ(frames[1]->name(), "flag");
    // The fractional x is kept, not rounded. The element's tag name and its unknown attribute make
    // no difference.
    EXPECT_EQ(frames[1]->rect(), (Rect{100.5f, 0, 20, 56}));
    EXPECT_EQ(frames[0]->texture(), frames[1]->texture());
    EXPECT_EQ(frames[0]->texture(), res->loadTexture("Game/cards"));

    auto map = res->loadAllSprites("Game/map");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0]->rect(), (Rect{0, 0, 16, 8}));

    // A folder: every picture under it, in path order.
    auto all = res->loadAllSprites("Game");
    std::vector<std::string> names;
    for (auto& s : all) names.push_back(s->name());
    // The frames of one sheet keep the order of its description, not of their names, so hero_run
    // stays ahead of flag. Subfolders are searched too, which brings in zz.
    EXPECT_EQ(names, (std::vector<std::string>{"hero_run", "flag", "map", "zz"}));

    auto atlas = res->loadAtlas("Game/cards");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getSprite("flag"), frames[1]);
    // The atlas knows its sprites by the converted name only, so the spelling used in the sheet
    // finds nothing.
    EXPECT_FALSE(atlas->getSprite("hero/run"));
}

TEST_F(ResourcesTest, TheShippedDataFolderIsTheDefaultRoot) {
    // The fixture has already pointed its own store at the test folder, so a second World is
    // needed to see the default root. The checks below depend on these shipped assets being
    // present.
    World plain;
    auto& shipped = plain.service<Resources>();
    EXPECT_EQ(shipped.root(), plain.service<Paths>().shippedDataDir());
    EXPECT_TRUE(shipped.loadSprite("UI/logo"));
    EXPECT_TRUE(shipped.loadClip("Audio/pickup"));
    EXPECT_GT(shipped.loadAllSprites("Game/hero1").size(), 1u);
}

TEST_F(ResourcesTest, DamagedFilesGiveALogLineAndNothing) {
    std::string png = pngBytes(8, 8);
    std::string wav = wavBytes(0.2f);
    write("trunc.png", png.substr(0, png.size() / 2));
    // Starts with a proper PNG signature, so a check of the first bytes alone would let it through
    // and only decoding can fail.
    write("garbage.png", "\x89PNG\r\n\x1a\n this is not really a picture");
    write("empty.png", "");
    // Drops the last 25 of 1600 samples, so the header promises more than the file holds. Such a
    // clip must be refused, not played short.
    write("trunc.wav", wav.substr(0, wav.size() - 50));
    write("garbage.wav", std::string(300, '\x7f'));
    write("garbage.ogg", "OggS" + std::string(200, '\x01'));
    // Every case is written beside an intact picture, so only the description can be at fault. The
    // cut at 70 characters falls just after the opening quote of the first frame's name: the lines
    // before it take 61. The binary case passes its length because a leading zero byte would
    // otherwise end the string.
    struct Sheet {
        const char* label;
        std::string xml;
    } sheets[] = {
        {"not XML", "<<<TextureAtlas"},
        {"cut short", sheetXml("<f name=\"a\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>").substr(0, 70)},
        {"wrong top element", "<Atlas><f name=\"a\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/></Atlas>"},
        {"missing attribute", sheetXml("<f name=\"a\" x=\"0\" width=\"4\" height=\"4\"/>")},
        {"not a number", sheetXml("<f name=\"a\" x=\"zero\" y=\"0\" width=\"4\" height=\"4\"/>")},
        {"number with junk", sheetXml("<f name=\"a\" x=\"1px\" y=\"0\" width=\"4\" height=\"4\"/>")},
        {"no area", sheetXml("<f name=\"a\" x=\"0\" y=\"0\" width=\"0\" height=\"4\"/>")},
        {"binary", std::string("\0\xff\xfe<", 4)},
    };
    for (const char* p : {"trunc", "garbage", "empty"}) {
        SCOPED_TRACE(p);
        LogCapture log;
        EXPECT_FALSE(res->loadSprite(p));
        EXPECT_TRUE(log.contains("unreadable"));
    }
    // The same base names as the pictures above: the kind asked for picks the .wav files this
    // time.
    for (const char* p : {"trunc", "garbage"}) {
        SCOPED_TRACE(p);
        LogCapture log;
        EXPECT_FALSE(res->loadClip(p));
        EXPECT_TRUE(log.contains("unreadable"));
    }
    int i = 0;
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.label);
        // A new name for each case keeps the store from answering with an earlier case's result.
        std::string name = "sheet" + std::to_string(i++);
        write(name + ".png", png);
        write(name + ".xml", s.xml);
        LogCapture log;
        // A broken description gives no sprites at all. It does not fall back to the whole
        // picture, as a picture with no description does.
        EXPECT_TRUE(res->loadAllSprites(name).empty());
        EXPECT_TRUE(log.contains("sprite sheet \"" + name + "\""));
        EXPECT_FALSE(res->loadAtlas(name));
    }
    // The same damage through the asynchronous path.
    LogCapture log;
    // Damage must end a load as done, with an error and no asset, so that whoever waits on it is
    // not left waiting. Each failed load logs exactly one line.
    auto picture = res->loadAsync("trunc", ResourceKind::Sprite);
    auto sound = res->loadAsync("garbage", ResourceKind::AudioClip);
    world.step(kFrame);
    EXPECT_TRUE(picture->done());
    EXPECT_FALSE(picture->sprite());
    EXPECT_FALSE(picture->error().empty());
    EXPECT_TRUE(sound->done());
    EXPECT_FALSE(sound->clip());
    EXPECT_EQ(log.count("unreadable"), 2);
}

namespace {
// Waits for a load inside a routine and notes how many frames that took. `res` must be set before
// the routine starts, since run() uses it at once; `framesWaited` stays -1 until the routine
// reaches its end.
struct Loader : Component {
    Resources* res = nullptr;
    SpritePtr got;
    int framesWaited = -1;
    Routine run() {
        uint64_t start = world().frameCount();
        ResourceLoadPtr load = res->loadAsync("UI/logo", ResourceKind::Sprite);
        // The routine is suspended here until the load is done. The local `load` lives in the
        // routine's own frame, so the load stays alive meanwhile.
        co_await *load;
        got = load->sprite();
        framesWaited = static_cast<int>(world().frameCount() - start);
    }
};
}  // namespace

TEST_F(ResourcesTest, AsynchronousLoadsFinishOnALaterFrameAndShareTheStore) {
    write("UI/logo.png", pngBytes(6, 3));
    write("Audio/pickup.ogg", "placeholder");  // .wav wins below
    write("Audio/pickup.wav", wavBytes(0.3f));
    write("Config/names.txt", "Ann");

    auto sprite = res->loadAsync("UI/logo", ResourceKind::Sprite);
    auto sameSprite = res->loadAsync("UI/logo", ResourceKind::Sprite);
    auto texture = res->loadAsync("UI/logo", ResourceKind::Texture);
    auto clip = res->loadAsync("Audio/pickup", ResourceKind::AudioClip);
    auto text = res->loadAsync("Config/names", ResourceKind::Text);
    EXPECT_EQ(sameSprite, sprite);  // one read for two askers
    for (auto* l : {&sprite, &texture, &clip, &text}) EXPECT_FALSE((*l)->done());

    world.step(kFrame);  // a headless world: done at the start of the next frame
    for (auto* l : {&sprite, &texture, &clip, &text}) EXPECT_TRUE((*l)->succeeded()) << (*l)->error();
    ASSERT_TRUE(sprite->sprite());
    EXPECT_EQ(sprite->sprite()->rect(), (Rect{0, 0, 6, 3}));
    // The sprite and the texture were asked for separately, yet both must end with the one texture
    // object.
    EXPECT_EQ(sprite->texture(), texture->texture());  // the two loads met in the store
    EXPECT_EQ(res->loadSprite("UI/logo"), sprite->sprite());
    ASSERT_TRUE(clip->clip());
    EXPECT_EQ(clip->clip()->name(), "pickup");
    EXPECT_NEAR(clip->clip()->length(), 0.3f, 1e-3);
    EXPECT_EQ(res->loadClip("Audio/pickup"), clip->clip());
    ASSERT_TRUE(text->text());
    EXPECT_EQ(text->text()->text, "Ann");

    // In the store already: done at once. Missing: done at once, with an error line.
    auto again = res->loadAsync("Config/names", ResourceKind::Text);
    EXPECT_TRUE(again->done());
    EXPECT_EQ(again->text(), text->text());
    LogCapture log;
    auto missing = res->loadAsync("Config/none", ResourceKind::Text);
    EXPECT_TRUE(missing->done());
    EXPECT_FALSE(missing->error().empty());
    EXPECT_TRUE(log.contains("no text \"Config/none\""));

    // A routine waits for a load.
    res->unload("UI/logo");
    // The unload above matters: with the sprite still in the store the load would be done at once,
    // and the routine would have nothing to wait for.
    auto* loader = world.createObject("loader")->addComponent<Loader>();
    loader->res = res;
    loader->startRoutine(loader->run());
    EXPECT_FALSE(loader->got);
    world.step(kFrame);
    ASSERT_TRUE(loader->got);
    EXPECT_EQ(loader->framesWaited, 1);
}

// Uses no fixture because the World has to end inside the test, with the results checked
// afterwards.
TEST(ResourcesLifetime, AWorldEndingWithLoadsUnderWayIsClean) {
    fs::path root = fs::path(::testing::TempDir()) / ("resources-end-" + std::to_string(::getpid()));
    fs::create_directories(root);
    // Larger than the other test pictures, so that reading and decoding it takes longer and the
    // loads are more likely to be still running when the World ends.
    std::ofstream(root / "big.png", std::ios::binary) << pngBytes(512, 512);
    // Declared outside the block so that the handles outlive the World that made them.
    std::vector<ResourceLoadPtr> loads;
    {
        World world;
        auto& res = world.service<Resources>();
        res.setRoot(root.string());
        for (int i = 0; i < 4; ++i) loads.push_back(res.loadAsync("big", ResourceKind::Texture));
        loads.push_back(res.loadAsync("big", ResourceKind::Sprite));
    }
    // No step was ever run, so the end of the World itself must settle the loads. Only done is
    // checked, since whether each one succeeded depends on timing.
    for (auto& l : loads) EXPECT_TRUE(l->done());
    fs::remove_all(root);
}
