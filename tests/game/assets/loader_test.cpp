// The loader's requests: folder bases and the writable-folder override, the two stored variants,
// the registry and the failure cache, the gate on parallel loads, groups, and loading now.
#include "AssetsFixture.h"

#include "engine/core/Object.h"

using namespace assets_test;

namespace {

using Loader = AssetsFixture;

// The fixture has already made the manager, so the component added here is the one that has to
// give way.
TEST_F(Loader, ManagerIsOneKeptObjectAndASecondCopyRemovesItself) {
    ASSERT_TRUE(res);
    EXPECT_TRUE(ResManager::IsInited());
    EXPECT_EQ(ResManager::Instance(), res);
    EXPECT_EQ(res->object().name(), "[ResManager]");
    ResManager* second = world.createObject("copy")->addComponent<ResManager>();
    EXPECT_FALSE(second->object().alive()) << "a second copy destroys its own object";
    EXPECT_EQ(ResManager::Instance(), res);
}

// A limit as a scene might set it, and the value the manager must hold after its set-up.
struct GateClampCase {
    int32_t set;
    int32_t expected;
};

class GateClamp : public AssetsFixture, public ::testing::WithParamInterface<GateClampCase> {
protected:
    // The test makes its own manager, so the fixture must not make one first. SetUp runs after
    // this constructor and sees the cleared flag.
    GateClamp() { makeManager = false; }
};

TEST_P(GateClamp, LimitIsForcedIntoOneToTwentyAtSetUp) {
    // Inside a build scope the manager is set up only when the scope closes, after its fields are set.
    world.beginBuild();
    ResManager* m = world.createObject("loader")->addComponent<ResManager>();
    // Still inside the build, so this comes before the clamp. Set after endBuild, the value would
    // not pass through set-up.
    m->maxLoadingCount = GetParam().set;
    world.endBuild();
    EXPECT_EQ(m->maxLoadingCount, GetParam().expected);
    EXPECT_EQ(ResManager::Instance(), m);
    // The object was created as "loader", so set-up also renames it and does not depend on who
    // made it.
    EXPECT_EQ(m->object().name(), "[ResManager]");
}

// Covers both ends and the middle: 0 and -3 rise to 1, 5 is kept and 50 drops to 20.
INSTANTIATE_TEST_SUITE_P(Limits, GateClamp,
                         ::testing::Values(GateClampCase{0, 1}, GateClampCase{-3, 1}, GateClampCase{5, 5},
                                           GateClampCase{50, 20}));

TEST_F(Loader, FolderBasesAndTheSearchPath) {
    res->searchPath = "sub/";
    const std::string s = shipped.string(), w = writable.string(), c = cache.string();
    EXPECT_EQ(ResManager::streamingAssetPath(), s + "/");
    EXPECT_EQ(ResManager::persistentDataPath(), "file://" + w + "/");
    EXPECT_EQ(ResManager::temporaryCachePath(), "file://" + c + "/");
    // The search path applies when the record asks for it. For the resource store it is the whole
    // base, because that store takes relative paths.
    struct Case {
        AssetPath path;
        bool useSearchPath;
        std::string base;
    } cases[] = {
        {AssetPath::StreamingAssets, true, s + "/sub/"},
        {AssetPath::StreamingAssets, false, s + "/"},
        {AssetPath::PersistentData, true, "file://" + w + "/sub/"},
        {AssetPath::TemporaryCache, true, "file://" + c + "/"},  // the cache never takes the prefix
        {AssetPath::Resources, true, "sub/"},
    };
    for (const Case& k : cases) {
        Asset a("x.png", AssetType::Texture2D, k.path);
        a.useSearchPath = k.useSearchPath;
        EXPECT_EQ(res->GetPath(a), k.base) << AssetPathName(k.path) << " useSearchPath " << k.useSearchPath;
    }
    // A copy in the writable folder, plain or reversed, moves every folder kind there.
    write(writable, "sub/x.png.txt", "copy");
    // With the copy present, even a cache record gets the writable folder with the search path,
    // though the cache folder itself takes no such prefix.
    Asset cached("x.png", AssetType::Texture2D, AssetPath::TemporaryCache);
    EXPECT_EQ(res->GetPath(cached), "file://" + w + "/sub/");
}

// The shipped file stays in place in both rounds, so the writable copy has to win against it and
// is not just a fallback.
TEST_F(Loader, WritableCopyOverridesTheShippedFileInEitherVariant) {
    struct Case {
        std::string storedAs;
        std::string content;
        std::string expectedText;
    } cases[] = {
        {"GameConfig.json", "{\"copy\":1}", "{\"copy\":1}"},
        // A text served by the reversed variant is taken exactly as read, never turned back.
        {"GameConfig.json.txt", "{\"copy\":2}", "{\"copy\":2}"},
    };
    write(shipped, "GameConfig.json", "{\"shipped\":1}");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.storedAs);
        // Removes both stored forms so that each round has exactly one copy to find.
        fs::remove(writable / "GameConfig.json");
        fs::remove(writable / "GameConfig.json.txt");
        write(writable, k.storedAs, k.content);
        // Forgets the record of the previous round. Otherwise the request would be answered from
        // the registry without reading the new copy.
        res->RemoveAssetDontDispose("GameConfig.json", AssetPath::StreamingAssets);
        Answer got;
        res->LoadAsset(asset("GameConfig.json", AssetType::Text), got.onLoaded(), got.onFailed());
        settle(got);
        ASSERT_EQ(got.loaded, 1);
        ASSERT_TRUE(got.record->text);
        EXPECT_EQ(*got.record->text, k.expectedText);
    }
}

// The url names the plain picture, but just the reversed file exists. The loader has to find it by
// the added .txt and restore the byte order before decoding.
TEST_F(Loader, ReversedPictureIsTurnedBackAndDecoded) {
    write(shipped, "Game/map.png.txt", reversed(pngBytes(4, 2, 200)));
    auto map = asset("Game/map.png", AssetType::Texture2D);
    map->textureReadonly = false;
    map->warpMode = 0;
    Answer got;
    engine::LogCapture log;
    res->LoadAsset(map, got.onLoaded(), got.onFailed());
    EXPECT_EQ(got.loaded + got.failed, 0) << "a read file is decoded on a later frame";
    // Both lines are there before the callback has run, so the success line reports that the file
    // was read and not that the caller was answered.
    EXPECT_TRUE(log.contains("ResManager>>>>> Load Start :StreamingAssets->Game/map.png"));
    EXPECT_TRUE(log.contains("ResManager>>>>> Load Success :StreamingAssets->Game/map.png"));
    step();
    ASSERT_EQ(got.loaded, 1);
    ASSERT_TRUE(map->texture);
    EXPECT_EQ(map->texture->width(), 4);
    EXPECT_EQ(map->texture->height(), 2);
    EXPECT_EQ(map->texture->getPixel(0, 0).r, 200.f / 255.f);
    // A texture is named after the last part of the url, without its folder. Sounds keep the whole
    // url as their name.
    EXPECT_EQ(map->texture->name(), "map.png");
    EXPECT_EQ(map->texture->wrapMode(), engine::WrapMode::Repeat);
    EXPECT_TRUE(map->texture->readable());
    EXPECT_EQ(res->CurrentCount(), 0);

    // The single sprite of a picture is made once, over the whole image.
    engine::SpritePtr s = map->sprite();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rect(), (engine::Rect{0, 0, 4, 2}));
    EXPECT_EQ(map->sprite(), s);
}

// The two stored forms differ in size, 2 x 2 against 3 x 3, so the width shows which was read.
// plain.png has no reversed form and must still load.
TEST_F(Loader, PriorityToTheReversedVariantIsAPreferenceNotARequirement) {
    res->priorityLoadEncrypted = true;
    write(shipped, "both.png", pngBytes(2, 2, 10));
    write(shipped, "both.png.txt", reversed(pngBytes(3, 3, 20)));
    write(shipped, "plain.png", pngBytes(5, 1));
    AssetPtr both = res->LoadAssetNow(asset("both.png", AssetType::Sprite));
    AssetPtr plain = res->LoadAssetNow(asset("plain.png", AssetType::Sprite));
    ASSERT_TRUE(both && plain);
    EXPECT_EQ(both->texture->width(), 3) << "the reversed copy comes first";
    EXPECT_EQ(plain->texture->width(), 5);
    ASSERT_TRUE(plain->sprite());
    EXPECT_EQ(plain->sprite()->name(), "plain.png");
    EXPECT_EQ(plain->texture->wrapMode(), engine::WrapMode::Clamp);
    EXPECT_FALSE(plain->texture->readable()) << "readonly by default";
}

// Byte assets pass through unchanged from either stored form. If the second one were turned back
// like a picture, it would read 3, 2, 1.
TEST_F(Loader, BytesAreKeptExactlyAsStored) {
    write(shipped, "aiNames.txt", "Ann\nBob\n");
    write(shipped, "blob.bin.txt", "\x01\x02\x03");
    AssetPtr names = res->LoadAssetNow(asset("aiNames.txt", AssetType::Bytes));
    AssetPtr blob = res->LoadAssetNow(asset("blob.bin", AssetType::Bytes));
    ASSERT_TRUE(names && blob);
    EXPECT_EQ(std::string(names->bytes->begin(), names->bytes->end()), "Ann\nBob\n");
    EXPECT_EQ(*blob->bytes, (std::vector<uint8_t>{1, 2, 3})) << "only pictures are turned back";
}

TEST_F(Loader, SoundsComeThroughRequestsInEitherVariant) {
    write(shipped, "Audio/hit.wav", wavBytes(0.25f));
    // The two sounds differ in length, so a half-second clip proves that this file was the one
    // read.
    write(shipped, "Audio/alt.wav.txt", wavBytes(0.5f));  // sounds are not turned back either
    Answer hit, alt;
    res->LoadAsset(asset("Audio/hit.wav", AssetType::AudioClip), hit.onLoaded(), hit.onFailed());
    res->LoadAsset(asset("Audio/alt.wav", AssetType::AudioClip), alt.onLoaded(), alt.onFailed());
    settle(hit);
    settle(alt);
    ASSERT_EQ(hit.loaded, 1);
    ASSERT_EQ(alt.loaded, 1);
    ASSERT_TRUE(hit.record->audioClip && alt.record->audioClip);
    EXPECT_EQ(hit.record->audioClip->name(), "Audio/hit.wav");
    EXPECT_NEAR(alt.record->audioClip->length(), 0.5f, 1e-3f);
    EXPECT_EQ(res->CurrentCount(), 0);
    EXPECT_TRUE(res->LoadingAssets().empty());
}

// Follows one failure through its life: two requests in the same frame share it, later ones are
// refused from memory, and removing the key allows a new try.
TEST_F(Loader, MissingFileFailsOnceAndIsThenAnsweredInsideTheCallWithoutALine) {
    engine::LogCapture log;
    Answer first, twin;
    auto twinRecord = asset("missing.json", AssetType::Text);
    res->LoadAsset(asset("missing.json", AssetType::Text), first.onLoaded(), first.onFailed());
    res->LoadAsset(twinRecord, twin.onLoaded(), twin.onFailed());  // waits for the first load
    settle(first);
    settle(twin);
    EXPECT_EQ(first.failed, 1);
    EXPECT_EQ(twin.failed, 1);
    EXPECT_EQ(twin.record, twinRecord) << "a waiting caller's failure carries its own record";
    // Both callers are told of the failure, but there was one load and so one line.
    EXPECT_EQ(log.count("ResManager>>>>> Load error :StreamingAssets->missing.json"), 1);
    // Keys are the folder's name followed directly by the url, with no separator between them.
    EXPECT_TRUE(res->FailedAssets().contains("StreamingAssetsmissing.json"));
    EXPECT_EQ(res->CurrentCount(), 0);

    // Even when the file appears later: the failure is remembered until it is forgotten.
    write(shipped, "missing.json", "{}");
    log.clear();
    auto again = asset("missing.json", AssetType::Text);
    Answer second;
    res->LoadAsset(again, second.onLoaded(), second.onFailed());
    EXPECT_EQ(second.failed, 1) << "answered before LoadAsset returns";
    EXPECT_EQ(second.record, again) << "with the caller's own record";
    EXPECT_EQ(res->LoadAssetNow(asset("missing.json", AssetType::Text)), nullptr);
    EXPECT_TRUE(log.lines().empty());

    // Now the file written earlier is looked at for the first time, and the load succeeds.
    res->RemoveFailedAsset("missing.json", AssetPath::StreamingAssets);
    EXPECT_TRUE(res->LoadAssetNow(asset("missing.json", AssetType::Text)));
}

// Two records for one key do not lead to two loads. Callers must use the record handed to their
// callback, because the one they passed in may stay empty.
TEST_F(Loader, SecondRequestIsServedTheRegisteredRecord) {
    write(shipped, "GameConfig.json", "{}");
    auto mine = asset("GameConfig.json", AssetType::Text);
    auto theirs = asset("GameConfig.json", AssetType::Text);
    Answer a, b;
    res->LoadAsset(mine, a.onLoaded(), a.onFailed());
    res->LoadAsset(theirs, b.onLoaded(), b.onFailed());  // same frame: waits for the first load
    EXPECT_TRUE(res->LoadingAssets().contains("StreamingAssetsGameConfig.json"));
    settle(a);
    settle(b);
    EXPECT_EQ(a.record, mine);
    // The second caller gets the first caller's record and not its own.
    EXPECT_EQ(b.record, mine);
    EXPECT_EQ(res->GetAsset("GameConfig.json", AssetPath::StreamingAssets), mine);
    Answer c;
    res->LoadAsset(asset("GameConfig.json", AssetType::Text), c.onLoaded(), c.onFailed());
    EXPECT_EQ(c.record, mine) << "a loaded key is answered inside the call";
}

// A record's readonly setting is fixed by whoever loads the key first. A later request that
// differs is still served, so it may get a texture whose pixels it cannot read.
TEST_F(Loader, TextureReadonlyMismatchIsAnErrorLineAndTheRegisteredRecordIsServed) {
    write(shipped, "map.png", pngBytes(2, 2));
    write(shipped, "other.png", pngBytes(2, 2));
    AssetPtr first = res->LoadAssetNow(asset("map.png", AssetType::Texture2D));
    ASSERT_TRUE(first);

    engine::LogCapture log;
    auto readable = asset("map.png", AssetType::Texture2D);
    readable->textureReadonly = false;
    Answer got;
    res->LoadAsset(readable, got.onLoaded(), got.onFailed());
    EXPECT_EQ(got.record, first);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    // The text says that map.png is already loaded but its textureReadonly does not agree.
    EXPECT_EQ(log.lines()[0].text, "已加载:map.png,但textureReadonly不一致!");

    // The same found after waiting at the gate carries the loader's prefix.
    res->maxLoadingCount = 1;
    log.clear();
    Answer blocker, late, lateOther;
    auto lateReadable = asset("other.png", AssetType::Texture2D);
    lateReadable->textureReadonly = false;
    res->LoadAsset(asset("GameConfig.missing", AssetType::Text), blocker.onLoaded(), blocker.onFailed());
    res->LoadAsset(asset("other.png", AssetType::Texture2D), late.onLoaded(), late.onFailed());
    res->LoadAsset(lateReadable, lateOther.onLoaded(), lateOther.onFailed());
    // The three requests pass the gate one after another, which takes several frames. Twenty are
    // the limit.
    for (int i = 0; i < 20 && lateOther.loaded == 0; ++i) step();
    ASSERT_EQ(late.loaded, 1);
    ASSERT_EQ(lateOther.loaded, 1);
    EXPECT_EQ(lateOther.record, late.record);
    EXPECT_EQ(log.count("ResManager>>>>> 已加载:other.png,但textureReadonly不一致!"), 1);
}

// The limit is left at its default here, which lets five loads run at once.
TEST_F(Loader, SixthLoadPassesTheGateOnlyWhenOneOfFiveHasEnded) {
    // Sized in advance, because the callbacks point at the elements and a growing vector would
    // move them.
    std::vector<Answer> answers(6);
    for (int i = 0; i < 6; ++i) {
        write(shipped, "f" + std::to_string(i) + ".txt", "x");
        res->LoadAsset(asset("f" + std::to_string(i) + ".txt", AssetType::Text), answers[i].onLoaded(),
                       answers[i].onFailed());
    }
    EXPECT_EQ(res->CurrentCount(), 5);
    EXPECT_EQ(res->LoadingAssets().size(), 5u);
    const std::string sixth = "StreamingAssetsf5.txt";
    EXPECT_FALSE(res->LoadingAssets().contains(sixth) || res->LoadedAssets().contains(sixth) ||
                 res->FailedAssets().contains(sixth))
        << "waiting at the gate is in none of the three maps";
    // In this one frame the five loads end and the sixth gets through the gate, so the count goes
    // from 5 to 1 and not to 0. Its own answer needs another frame.
    step();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(answers[i].loaded, 1) << i;
    EXPECT_EQ(answers[5].loaded, 0);
    EXPECT_TRUE(res->LoadingAssets().contains(sixth));
    EXPECT_EQ(res->CurrentCount(), 1);
    step();
    EXPECT_EQ(answers[5].loaded, 1);
    EXPECT_EQ(res->CurrentCount(), 0);
}

// The known failure is answered inside LoadGroup, before the config has loaded, so here the order
// of completion is the order of the list.
TEST_F(Loader, GroupSlotsFollowTheOrderOfCompletion) {
    write(shipped, "GameConfig.json", "{}");
    res->LoadAssetNow(asset("gone.txt", AssetType::Bytes));  // a known failure answers at once
    auto failing = asset("gone.txt", AssetType::Bytes);
    auto config = asset("GameConfig.json", AssetType::Text);
    std::vector<float> progress;
    std::vector<std::vector<AssetPtr>> completions;
    res->LoadGroup(
        {failing, config}, [&](const std::vector<AssetPtr>& g) { completions.push_back(g); },
        [&](const std::vector<AssetPtr>&, float p) { progress.push_back(p); });
    // One of two members has ended, and a failure counts towards progress like a success: 1 / 2 =
    // 0.5, reported before LoadGroup returns.
    EXPECT_EQ(progress, std::vector<float>{0.5f});
    step(3);
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f}));
    // The group completes once, after its last member, even though one of them failed.
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0][0], failing) << "a failure leaves its slot as it was";
    EXPECT_EQ(completions[0][1], config) << "the second completion writes slot 1";
    ASSERT_TRUE(config->text);
}

// With no members there is no completion to wait for, so the callback must come from the call
// itself, or a caller with an empty list would wait forever.
TEST_F(Loader, EmptyGroupCompletesAtOnce) {
    int calls = 0;
    res->LoadGroup({}, [&](const std::vector<AssetPtr>& g) {
        ++calls;
        EXPECT_TRUE(g.empty());
    });
    EXPECT_EQ(calls, 1);
}

// Each address is empty, absolute or climbs out of its folder. In the last one a single step down
// is followed by two steps up, so it ends outside although it starts inside.
TEST_F(Loader, UnsafeAddressesAreRefusedAsFailuresWithoutReading) {
    // The file really exists next to the shipped folder, so a plain climb is not turned down
    // merely because nothing is there.
    write(root, "secret.txt", "outside");
    const std::string outside = (root / "secret.txt").string();
    for (const std::string& url : {std::string(), outside, std::string("..\\secret.txt"),
                                   std::string("../secret.txt"), std::string("a/../../secret.txt")}) {
        SCOPED_TRACE(url);
        engine::LogCapture log;
        Answer got;
        res->LoadAsset(asset(url, AssetType::Text), got.onLoaded(), got.onFailed());
        // No frame has been stepped: the refusal comes inside the call, before the load takes a
        // slot at the gate.
        EXPECT_EQ(got.failed, 1);
        EXPECT_EQ(warnings(log), 1);
        EXPECT_TRUE(log.contains("ResManager>>>>> Load error :StreamingAssets->" + url + " (refused address"));
        EXPECT_EQ(res->CurrentCount(), 0);
        log.clear();
        EXPECT_EQ(res->LoadAssetNow(asset(url, AssetType::Text)), nullptr);
        EXPECT_TRUE(log.lines().empty()) << "failed once, silent afterwards";
    }
    // The url x.txt is harmless by itself and the file exists. The address climbs out once the
    // search path is put in front.
    res->searchPath = "../";
    Answer climbing;
    write(shipped, "x.txt", "x");
    res->LoadAsset(asset("x.txt", AssetType::Text), climbing.onLoaded(), climbing.onFailed());
    EXPECT_EQ(climbing.failed, 1) << "the search path is part of the address checked";
}

// Here the file is found and read, and the failure comes at the picture check. It is remembered
// like a missing file, so the second request adds no warning.
TEST_F(Loader, BytesThatAreNoPictureFailTheLoad) {
    write(shipped, "broken.png", "not a png at all");
    engine::LogCapture log;
    Answer got;
    res->LoadAsset(asset("broken.png", AssetType::Sprite), got.onLoaded(), got.onFailed());
    settle(got);
    EXPECT_EQ(got.failed, 1);
    EXPECT_EQ(warnings(log), 1);
    EXPECT_TRUE(log.contains("ResManager>>>>> Load error :StreamingAssets->broken.png (not a picture"));
    EXPECT_FALSE(res->GetAsset("broken.png", AssetPath::StreamingAssets));
    EXPECT_EQ(res->LoadAssetNow(asset("broken.png", AssetType::Sprite)), nullptr);
    EXPECT_EQ(warnings(log), 1);
}

// Goes through one success, one missing file and one mismatch. With debug off, just the mismatch
// leaves a line.
TEST_F(Loader, DebugOffSilencesInformationAndWarningsButNotErrors) {
    res->debug = false;
    write(shipped, "a.txt", "a");
    engine::LogCapture log;
    res->LoadAssetNow(asset("a.txt", AssetType::Text));
    res->LoadAssetNow(asset("none.txt", AssetType::Text));
    auto other = asset("a.txt", AssetType::Text);
    // The setting is compared for texts too, so this is enough to cause the error line without a
    // picture.
    other->textureReadonly = false;
    res->LoadAssetNow(other);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
}

// Resource store assets use the same request, gate and callbacks as files do, but their urls leave
// out the extension.
TEST_F(Loader, ResourceStoreAssetsLoadByPathWithoutExtension) {
    write(shipped, "UI/logo.png", pngBytes(4, 4));
    write(shipped, "Config/names.txt", "Ann");
    auto logo = asset("UI/logo", AssetType::Sprite, AssetPath::Resources);
    auto names = asset("Config/names", AssetType::Bytes, AssetPath::Resources);
    Answer a, b, c;
    res->LoadAsset(logo, a.onLoaded(), a.onFailed());
    res->LoadAsset(names, b.onLoaded(), b.onFailed());
    // A missing resource must end as a failure and give its slot back, or the count checked below
    // would stay above zero.
    res->LoadAsset(asset("UI/none", AssetType::Texture2D, AssetPath::Resources), c.onLoaded(), c.onFailed());
    settle(a);
    settle(b);
    settle(c);
    ASSERT_EQ(a.loaded, 1);
    ASSERT_TRUE(logo->sprite() && logo->texture);
    // The store provides a sprite here, and the record's texture must be the one that sprite is
    // cut from.
    EXPECT_EQ(logo->sprite()->texture(), logo->texture);
    ASSERT_EQ(b.loaded, 1);
    EXPECT_EQ(std::string(names->bytes->begin(), names->bytes->end()), "Ann");
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(res->CurrentCount(), 0);
    EXPECT_TRUE(res->LoadingAssets().empty());
}

}  // namespace

namespace {

// The files the game ships load as the game asks for them.
class ShippedData : public AssetsFixture {
protected:
    // Holds the manager back until SetUp below has pointed the shipped folder at the real data.
    ShippedData() { makeManager = false; }
    void SetUp() override {
        AssetsFixture::SetUp();
        // Replaces the empty temporary folder set by the base fixture, before the manager is made.
        // The writable and cache folders stay temporary, so no stray copy can override a shipped
        // file.
        world.service<engine::Paths>().setShippedDataDir(SUITSTORM_SOURCE_DATA_DIR);
        res = ResManager::Instance();
    }
};

// Checks the real data files: each sheet must be found with its picture and hold at least one
// sprite, and none may cause a warning.
TEST_F(ShippedData, SheetsAndPicturesLoadAtOnce) {
    engine::LogCapture log;
    for (const char* sheet : {"Game/game.xml", "Game/hero1.xml", "Game/soldiers.xml", "UI/intro.xml"}) {
        AssetPtr a = res->LoadAssetNow(asset(sheet, AssetType::Sprites, AssetPath::StreamingAssets, true));
        ASSERT_TRUE(a) << sheet;
        ASSERT_TRUE(a->sprites);
        EXPECT_FALSE(a->sprites->empty()) << sheet;
    }
    AssetPtr map = res->LoadAssetNow(asset("Game/map.png", AssetType::Texture2D, AssetPath::StreamingAssets, true));
    ASSERT_TRUE(map && map->texture);
    EXPECT_EQ(warnings(log), 0);
}

}  // namespace

namespace assets_test {

// A scene builder's first use makes the manager inside the build, where set-up waits for the
// build's end: later uses in the same build must reach that manager, not make more.
TEST_F(GateClamp, FirstUseInsideASceneBuildMakesOneManager) {
    // This runs as a plain test on a parameterized fixture, so GetParam must not be called here.
    world.beginBuild();
    ResManager* first = ResManager::Instance();
    // Called before endBuild, so the first manager has not been through its set-up yet and must be
    // found all the same.
    ResManager* again = ResManager::Instance();
    world.endBuild();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_TRUE(first->object().alive());
    // Counts the components in the world, which would also reveal an extra manager that neither
    // pointer refers to.
    EXPECT_EQ(world.findObjectsOfType<ResManager>().size(), 1u);
}

}  // namespace assets_test
