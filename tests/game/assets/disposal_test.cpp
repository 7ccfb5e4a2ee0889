// Disposal by record, key, texture and sprite, the registry's upkeep, the full clean-up and the
// clean-up when a scene replaces the current one.
#include "AssetsFixture.h"

using namespace assets_test;

namespace {

using Disposal = AssetsFixture;

// Four ways to name the same asset must end alike: one log line, the key gone from the registry
// and the record emptied.
TEST_F(Disposal, ByRecordKeyTextureOrSpriteDropsTheContentAndTheKey) {
    write(shipped, "map.png", pngBytes(4, 4));
    enum class By { Record, Key, Texture, Sprite };
    for (By by : {By::Record, By::Key, By::Texture, By::Sprite}) {
        SCOPED_TRACE(static_cast<int>(by));
        AssetPtr map = res->LoadAssetNow(asset("map.png", AssetType::Texture2D));
        ASSERT_TRUE(map);
        // A second owner of the texture. Disposal clears the record's own reference, so the
        // picture must stay usable through this one.
        engine::TexturePtr held = map->texture;
        engine::SpritePtr sprite = map->sprite();
        engine::LogCapture log;
        switch (by) {
            case By::Record: map->Dispose(); break;
            case By::Key: res->DisposeAsset("map.png", AssetPath::StreamingAssets); break;
            case By::Texture: res->DisposeAsset(held); break;
            // Passes a sprite that the record has never seen, cut from the same texture, so the
            // asset has to be found through the sprite's texture.
            case By::Sprite: res->DisposeAsset(engine::Sprite::create(held, {0, 0, 1, 1})); break;
        }
        EXPECT_EQ(log.count("ResManager>>>>> Dispose Asset:map.png"), 1);
        EXPECT_FALSE(res->GetAsset("map.png", AssetPath::StreamingAssets));
        EXPECT_FALSE(map->texture);
        EXPECT_FALSE(map->sprite()) << "no texture, no sprite";
        EXPECT_EQ(held->width(), 4) << "whoever else holds the texture keeps it";
        EXPECT_EQ(sprite->texture(), held);
        AssetPtr again = res->LoadAssetNow(asset("map.png", AssetType::Texture2D));
        ASSERT_TRUE(again) << "the next request loads the file again";
        // The old texture is still held, so the new one cannot happen to get the same address, and
        // the comparison is reliable.
        EXPECT_NE(again->texture, held);
        // Empties the registry for the next round. Otherwise that round would be served this
        // record and would not load the file.
        res->DisposeAsset(again);
    }
}

TEST_F(Disposal, UnknownTextureOrKeyDoesNothing) {
    write(shipped, "a.txt", "a");
    ASSERT_TRUE(res->LoadAssetNow(asset("a.txt", AssetType::Text)));
    engine::LogCapture log;
    res->DisposeAsset(engine::Texture::solid(2, 2, {1, 1, 1, 1}));
    // The registered text has no texture either, so a null argument must not be taken as a match
    // for it.
    res->DisposeAsset(engine::TexturePtr());
    res->DisposeAsset("b.txt", AssetPath::StreamingAssets);
    // The folder is part of the key: the same url under another folder names a different asset,
    // and the registered one stays.
    res->DisposeAsset("a.txt", AssetPath::PersistentData);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(res->GetAsset("a.txt", AssetPath::StreamingAssets));
}

// Disposing has two parts, dropping the content and dropping the key. For the cache folder just
// the second takes place, so the caller's record stays usable.
TEST_F(Disposal, TextAndBytesAreDroppedButCacheRecordsKeepTheirContent) {
    write(shipped, "a.txt", "a");
    write(cache, "c.txt", "c");
    AssetPtr text = res->LoadAssetNow(asset("a.txt", AssetType::Text));
    AssetPtr cached = res->LoadAssetNow(asset("c.txt", AssetType::Bytes, AssetPath::TemporaryCache));
    ASSERT_TRUE(text && cached);
    res->DisposeAsset(text);
    res->DisposeAsset(cached);
    EXPECT_FALSE(text->text);
    EXPECT_TRUE(cached->bytes) << "a cache folder asset only leaves the registry";
    EXPECT_FALSE(res->GetAsset("c.txt", AssetPath::TemporaryCache));
}

TEST_F(Disposal, ResourceStoreAssetsAreHandedBack) {
    write(shipped, "UI/logo.png", pngBytes(2, 2));
    // The resource store has its own record of what is loaded, keyed by path without extension and
    // by kind. Disposal has to release the asset there as well as in the registry.
    AssetPtr logo = res->LoadAssetNow(asset("UI/logo", AssetType::Sprite, AssetPath::Resources));
    ASSERT_TRUE(logo);
    auto& store = world.service<engine::Resources>();
    EXPECT_TRUE(store.isLoaded("UI/logo", engine::ResourceKind::Sprite));
    logo->Dispose();
    EXPECT_FALSE(store.isLoaded("UI/logo", engine::ResourceKind::Sprite));
    EXPECT_FALSE(logo->texture);
}

// Removing a key means forgetting it, whether it was loaded or had failed. The content stays with
// whoever holds the record.
TEST_F(Disposal, RemovingAKeyReleasesNothingAndRetriesFailures) {
    write(shipped, "a.txt", "a");
    AssetPtr a = res->LoadAssetNow(asset("a.txt", AssetType::Text));
    res->RemoveAssetDontDispose("a.txt", AssetPath::StreamingAssets);
    EXPECT_FALSE(res->GetAsset("a.txt", AssetPath::StreamingAssets));
    EXPECT_EQ(*a->text, "a");

    // The failure is remembered, so writing the file afterwards is not enough. The key must be
    // removed before the next request looks at the disk again.
    EXPECT_FALSE(res->LoadAssetNow(asset("late.txt", AssetType::Text)));
    write(shipped, "late.txt", "now");
    res->RemoveAssetDontDispose("late.txt", AssetPath::StreamingAssets);
    EXPECT_TRUE(res->LoadAssetNow(asset("late.txt", AssetType::Text)));

    EXPECT_FALSE(res->LoadAssetNow(asset("x.txt", AssetType::Text)));
    EXPECT_FALSE(res->LoadAssetNow(asset("y.txt", AssetType::Text)));
    res->ClearFailedAssets();
    EXPECT_TRUE(res->FailedAssets().empty());
}

// Puts one asset into each state before the clean-up: loaded and marked as cached, loaded without
// the mark, failed, and still loading.
TEST_F(Disposal, DisposeAllAbandonsLoadsAndKeepsCachedRecordsUnlessAsked) {
    write(shipped, "keep.txt", "k");
    write(shipped, "drop.txt", "d");
    write(shipped, "slow.txt", "s");
    AssetPtr keep = res->LoadAssetNow(asset("keep.txt", AssetType::Text, AssetPath::StreamingAssets, true));
    AssetPtr drop = res->LoadAssetNow(asset("drop.txt", AssetType::Text));
    res->LoadAssetNow(asset("failed.txt", AssetType::Text));
    Answer slow;
    // Started but not stepped, so it is in flight when the clean-up comes, as the count of 1
    // confirms.
    res->LoadAsset(asset("slow.txt", AssetType::Text), slow.onLoaded(), slow.onFailed());
    ASSERT_EQ(res->CurrentCount(), 1);

    res->DisposeAll(false);
    // Gives the abandoned load enough frames to answer if it were still going to.
    step(3);
    EXPECT_EQ(slow.loaded + slow.failed, 0) << "an abandoned load calls neither callback";
    EXPECT_EQ(res->CurrentCount(), 0);
    EXPECT_TRUE(res->LoadingAssets().empty());
    EXPECT_TRUE(res->FailedAssets().empty());
    EXPECT_EQ(res->GetAsset("keep.txt", AssetPath::StreamingAssets), keep);
    EXPECT_EQ(*keep->text, "k");
    EXPECT_FALSE(res->GetAsset("drop.txt", AssetPath::StreamingAssets));
    EXPECT_FALSE(drop->text);

    // With true, the cached mark no longer protects a record, and its content is dropped too.
    res->DisposeAll(true);
    EXPECT_TRUE(res->LoadedAssets().empty());
    EXPECT_FALSE(keep->text);
}

// The clean-up runs while the load of a.txt is still inside its own callback. What that load does
// on its way out must not take the count below zero or bring b.txt back.
TEST_F(Disposal, CleanUpFromInsideALoadCallbackLeavesTheGateAtZero) {
    write(shipped, "a.txt", "a");
    write(shipped, "b.txt", "b");
    Answer b;
    res->LoadAsset(asset("a.txt", AssetType::Text), [&](AssetPtr) { res->DisposeAll(true); });
    res->LoadAsset(asset("b.txt", AssetType::Text), b.onLoaded(), b.onFailed());
    step(3);
    EXPECT_EQ(res->CurrentCount(), 0);
    EXPECT_EQ(b.loaded + b.failed, 0);
    // Asks for the abandoned key again: it must load normally and not wait for a load that no
    // longer exists.
    Answer again;
    res->LoadAsset(asset("b.txt", AssetType::Text), again.onLoaded(), again.onFailed());
    settle(again);
    EXPECT_EQ(again.loaded, 1);
    EXPECT_EQ(res->CurrentCount(), 0);
}

// A replacing scene load triggers the clean-up that keeps cached records, while an additive one
// leaves loaded and failed keys alone.
TEST_F(Disposal, ReplacingTheSceneCleansUpAndAddingOneDoesNot) {
    world.registerScene("Home", 1, [](engine::World&, engine::Scene&) {});
    world.registerScene("Overlay", 2, [](engine::World&, engine::Scene&) {});
    write(shipped, "keep.xml", sheetXml("<f name=\"a\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"));
    write(shipped, "keep.png", pngBytes(2, 2));
    write(shipped, "drop.txt", "d");
    AssetPtr keep = res->LoadAssetNow(asset("keep.xml", AssetType::Sprites, AssetPath::StreamingAssets, true));
    ASSERT_TRUE(keep);
    ASSERT_TRUE(res->LoadAssetNow(asset("drop.txt", AssetType::Text)));
    EXPECT_FALSE(res->LoadAssetNow(asset("late.txt", AssetType::Text)));
    // Written after the failure, so the file can be loaded as soon as the clean-up has forgotten
    // the failed key.
    write(shipped, "late.txt", "l");

    world.loadScene("Overlay", engine::LoadSceneMode::Additive);
    // The scene change takes place during the step, so the registry is checked after it.
    step();
    EXPECT_EQ(res->LoadedAssets().size(), 2u);
    EXPECT_EQ(res->FailedAssets().size(), 1u);

    world.loadScene("Home");
    step();
    ASSERT_EQ(ResManager::Instance(), res) << "the manager survives the scene change";
    EXPECT_EQ(res->LoadedAssets().size(), 1u);
    EXPECT_EQ(res->GetAsset("keep.xml", AssetPath::StreamingAssets), keep);
    ASSERT_TRUE(keep->sprites);
    EXPECT_EQ(keep->sprites->size(), 1u);
    EXPECT_TRUE(res->LoadAssetNow(asset("late.txt", AssetType::Text))) << "a failed key is loaded afresh";

    // With the switch off, even a replacing load leaves the registry alone: keep.xml and late.txt
    // are the two that remain.
    res->disposeAssetsOnSceneLoad = false;
    world.loadScene("Overlay");
    step();
    EXPECT_EQ(res->LoadedAssets().size(), 2u);
}

}  // namespace
