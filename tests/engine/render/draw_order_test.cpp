// Draw order (layer, order, depth, creation) and batching, read from the frame's draw list without
// any GL context.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/demo_scene.h"

namespace {

using namespace engine;

// The world must be declared before the renderer reference, which is taken from it. The screen
// keeps its default 720 x 1280, so a size of 6.4 gives a view 7.2 units wide and 12.8 tall round
// the origin. Sprites share one cell unless a test passes another, and so share a texture too.
struct Fixture {
    World world;
    Renderer& renderer = world.service<Renderer>();
    TexturePtr atlasTexture = Texture::solid(64, 64, Color::white());
    SpritePtr cell = Sprite::create(atlasTexture, {0, 0, 16, 16}, {0.5f, 0.5f}, 16.f, "cell");

    Fixture() {
        renderer.setSortingLayers({"Default", "Map", "Character", "UI"});
        Object* cam = world.createObject("cam");
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<Camera>()->setOrthographicSize(6.4f);
    }
    // Sprites are told apart in the draw list by the red byte of their tint.
    SpriteRenderer* sprite(int id, const char* layer, int order, float z, SpritePtr s = nullptr) {
        Object* o = world.createObject("s" + std::to_string(id));
        o->transform().setPosition({0, 0, z});
        auto* r = o->addComponent<SpriteRenderer>();
        r->setSprite(s ? s : cell);
        r->setSortingLayerName(layer);
        r->setSortingOrder(order);
        // The id must lie in 0..255 to come back unchanged from a colour byte. Tests that only
        // count quads may reuse one id.
        r->setColor({id / 255.f, 0, 0, 1});
        return r;
    }
    // The tint ids of the quads in the order they are drawn.
    std::vector<int> drawn() {
        // Each call builds a new frame, so changes made since the last call show up without a
        // world step.
        const SpriteBatch& b = renderer.buildFrame();
        std::vector<int> ids;
        // Takes the first vertex of every four, so it holds only while the frame consists of plain
        // quads. A mesh with another vertex count would shift all later ids.
        for (size_t i = 0; i < b.vertices().size(); i += 4) ids.push_back(b.vertices()[i].r);
        return ids;
    }
};

TEST(DrawOrder, LayerThenOrderThenDepthThenCreation) {
    Fixture f;
    engine::LogCapture log;
    struct Item {
        int id;
        const char* layer;
        int order;
        float z;
    };
    // The rows are listed out of draw order so that creation order alone cannot pass. 2 and 3
    // differ only in z, 3 and 6 only in creation.
    const Item items[] = {
        {1, "Character", 0, 0},  {2, "Map", 10, -5},  {3, "Map", 10, 5},          {4, "Default", -3, 0},
        {5, "Map", 2, 0},        {6, "Map", 10, 5},   {7, "NoSuchLayer", 0, 0},   {8, "UI", -100, 0},
        {9, "NoSuchLayer", 0, 0},
    };
    for (const Item& it : items) f.sprite(it.id, it.layer, it.order, it.z);
    // Default: 4 (order -3) then the unknown-layer pair 7, 9 by creation; Map: order 2, then order
    // 10 from the highest z down (3 and 6 tie: creation order); Character; UI.
    EXPECT_EQ(f.drawn(), (std::vector<int>{4, 7, 9, 5, 3, 6, 2, 1, 8}));
    EXPECT_EQ(log.count("unknown sorting layer \"NoSuchLayer\""), 1) << "one warning per name, not per sprite or frame";

    // The names are the same but their ranks are reversed. Sprites of the unknown layer still go
    // with "Default" now that it is last, so 4, 7 and 9 move to the end together.
    f.renderer.setSortingLayers({"UI", "Character", "Map", "Default"});
    EXPECT_EQ(f.drawn(), (std::vector<int>{8, 1, 5, 3, 6, 2, 4, 7, 9})) << "a new layer table re-sorts cached layers";
}

TEST(DrawOrder, GameDepthConventionPutsLowerObjectsInFront) {
    Fixture f;
    // The game places everything at z = 0.01 * y: the lower on the map, the later drawn.
    const float ys[] = {3.f, -2.f, 0.5f, -4.f, 1.f};
    // Ids count from 1 in the order of ys. The highest y has the highest z and is drawn first: 3,
    // 1, 0.5, -2, -4 gives ids 1, 5, 3, 2, 4.
    for (int i = 0; i < 5; ++i) f.sprite(i + 1, "Character", 0, 0.01f * ys[i]);
    EXPECT_EQ(f.drawn(), (std::vector<int>{1, 5, 3, 2, 4}));
}

TEST(DrawOrder, OnlyEnabledSpritesInActiveObjectsAreDrawnAndKeepTheirPlace) {
    Fixture f;
    SpriteRenderer* a = f.sprite(1, "Default", 0, 0);
    SpriteRenderer* b = f.sprite(2, "Default", 0, 0);
    SpriteRenderer* c = f.sprite(3, "Default", 0, 0);
    // Covers both ways to hide a sprite: switching off the component and deactivating its object.
    b->setEnabled(false);
    c->object().setActive(false);
    EXPECT_EQ(f.drawn(), (std::vector<int>{1}));
    c->object().setActive(true);
    b->setEnabled(true);
    EXPECT_EQ(f.drawn(), (std::vector<int>{1, 2, 3})) << "re-enabled sprites keep their creation order";
    f.world.destroy(&a->object());
    EXPECT_EQ(f.drawn(), (std::vector<int>{2, 3}));
    EXPECT_EQ(f.renderer.drawableCount(), 2u);
}

TEST(DrawOrder, SpritesOutsideTheViewAreSkipped) {
    Fixture f;
    // The view ends at y = 6.4, so a one-unit sprite at y = 20 is wholly outside.
    f.sprite(1, "Default", 0, 0)->transform().setPosition({0, 20, 0});
    f.sprite(2, "Default", 0, 0)->transform().setPosition({3.9f, 0, 0});  // half inside the 3.6 half-width
    EXPECT_EQ(f.drawn(), (std::vector<int>{2}));
}

TEST(DrawOrder, MirroredSpriteSwapsItsPicture) {
    Fixture f;
    SpriteRenderer* r = f.sprite(1, "Default", 0, 0);
    // The cell is 16 pixels at 16 per unit, so it reaches 0.5 to each side of its pivot. A scale
    // of -2 moves the left edge from -0.5 to +1, while the texture coordinates stay with their
    // vertices.
    r->transform().setLocalScale({-2, 1, 1});
    const SpriteBatch& b = f.renderer.buildFrame();
    ASSERT_EQ(b.vertices().size(), 4u);
    // Vertex 0 carries the sprite's bottom-left texel; under a negative x scale it lands on the right.
    EXPECT_FLOAT_EQ(b.vertices()[0].x, 1.f);
    EXPECT_FLOAT_EQ(b.vertices()[1].x, -1.f);
    EXPECT_FLOAT_EQ(b.vertices()[0].u, 0.f);
}

TEST(DrawOrder, NoCameraNoWorldPassButOverlaysStillDraw) {
    World world;
    Renderer& r = world.service<Renderer>();
    Object* o = world.createObject("s");
    // This sprite would add four vertices of its own if it were drawn. Without a camera, the four
    // counted below come from the overlay alone.
    o->addComponent<SpriteRenderer>()->setSprite(Sprite::whole(Texture::solid(4, 4, Color::white())));
    r.addOverlay([](SpriteBatch& b) { b.drawRect({0, 0, 10, 10}, Color::black()); });
    const SpriteBatch& b = r.buildFrame();
    EXPECT_EQ(b.vertices().size(), 4u);
    ASSERT_EQ(b.commands().size(), 1u);
    EXPECT_EQ(b.commands()[0].view, (Rect{0, 0, 720, 1280})) << "overlays draw in screen pixels";
}

TEST(DrawOrder, OverlaysRunInOrderAndCanBeRemoved) {
    Fixture f;
    std::vector<int> calls;
    // The last argument is the overlay's order. The two with order 5 run in the order they were
    // added, and the one with -1 runs first although it was added between them.
    f.renderer.addOverlay([&](SpriteBatch&) { calls.push_back(2); }, 5);
    int first = f.renderer.addOverlay([&](SpriteBatch&) { calls.push_back(1); }, -1);
    f.renderer.addOverlay([&](SpriteBatch&) { calls.push_back(3); }, 5);
    f.renderer.buildFrame();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    calls.clear();
    // The number returned by addOverlay is the handle for taking that overlay out again.
    f.renderer.removeOverlay(first);
    f.renderer.buildFrame();
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));
}

TEST(DrawOrder, HeadlessRenderDoesNothing) {
    Fixture f;
    f.sprite(1, "Default", 0, 0);
    // Only the step may run before the check: drawn() or buildFrame() would fill the batch even
    // without a GL context.
    f.world.step(1.f / 60.f);
    EXPECT_FALSE(f.renderer.hasContext());
    EXPECT_TRUE(f.renderer.batch().commands().empty()) << "no GL context: render() builds nothing";
}

TEST(Batching, TenThousandAtlasSpritesTakeAtMostFourDrawCalls) {
    Fixture f;
    // Four different sprites of one atlas, scattered over the view in every order and depth.
    SpritePtr cells[4];
    for (int i = 0; i < 4; ++i)
        cells[i] = Sprite::create(f.atlasTexture, {16.f * i, 0, 16, 16}, {0.5f, 0.5f}, 32.f, "c" + std::to_string(i));
    // A fixed seed repeats the same scene on each run with a given standard library.
    std::mt19937 rng(7);
    // The ranges stay inside the view's half-size of 3.6 by 6.4, so no sprite is culled and the
    // vertex count below is exact.
    std::uniform_real_distribution<float> x(-3.5f, 3.5f), y(-6.3f, 6.3f);
    for (int i = 0; i < 10000; ++i) {
        SpriteRenderer* r = f.sprite(1, "Character", static_cast<int>(rng() % 10), 0, cells[rng() % 4]);
        // y is drawn first and kept, because the depth is derived from it.
        float py = y(rng);
        r->transform().setPosition({x(rng), py, 0.01f * py});
    }
    const SpriteBatch& b = f.renderer.buildFrame();
    EXPECT_EQ(b.vertices().size(), 40000u);
    // 40,000 vertices fit within one 16-bit index range and the texture never changes, so a single
    // call is enough. Four is the upper limit, one the count reached now.
    EXPECT_LE(f.renderer.drawCalls(), 4);
    EXPECT_EQ(f.renderer.drawCalls(), 1);
}

TEST(Batching, DrawCallsSplitOnlyWhereTheTextureChangesOrIndicesRunOut) {
    // The large case follows from the vertex count: 20,000 quads need 80,000 vertices, more than
    // the 65,536 that 16-bit indices can address, hence two calls.
    struct Case {
        const char* what;
        int sprites;
        bool alternate;  // alternate between two textures in draw order
        int calls;
    };
    const Case cases[] = {
        {"one texture", 100, false, 1},
        {"two textures, alternating in draw order", 10, true, 10},
        {"past 16-bit indices: 20,000 quads need a second call", 20000, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        SpritePtr other = Sprite::whole(Texture::solid(8, 8, Color::white()), {0.5f, 0.5f}, 16.f, "other");
        // The order i fixes the draw sequence, so odd and even sprites really alternate between
        // textures. A null sprite makes the fixture use its shared cell.
        for (int i = 0; i < c.sprites; ++i) f.sprite(1, "Default", i, 0, c.alternate && i % 2 ? other : nullptr);
        const SpriteBatch& b = f.renderer.buildFrame();
        EXPECT_EQ(f.renderer.drawCalls(), c.calls);
        uint32_t indices = 0;
        for (const DrawCommand& cmd : b.commands()) {
            indices += cmd.indexCount;
            // Indices count from the command's vertexBase, not from the start of the buffer. The
            // highest index plus one is the number of vertices the command reaches, and base plus
            // that number must stay inside the buffer.
            uint32_t vertsInCmd = 0;
            for (uint32_t k = 0; k < cmd.indexCount; ++k)
                vertsInCmd = std::max<uint32_t>(vertsInCmd, b.indices()[cmd.firstIndex + k] + 1u);
            EXPECT_LE(cmd.vertexBase + vertsInCmd, b.vertices().size());
        }
        // Six indices per quad over all commands shows that a split neither loses a quad nor draws
        // one twice.
        EXPECT_EQ(indices, static_cast<uint32_t>(c.sprites) * 6);
    }
}

TEST(Batching, MeshesWithTheDefaultShaderJoinTheSpriteBatchButCutOutsDoNot) {
    Fixture f;
    f.sprite(1, "Default", 0, 0);
    auto sameTexture = Material::create();
    sameTexture->setMainTexture(f.atlasTexture);
    // Order 1 puts the mesh between sprites 1 and 2, so a single call is possible only if the mesh
    // joins the batch in the middle. It also needs the sprites' texture, set just above.
    demo::AddMesh(f.world, {0, 0, 0}, 1, sameTexture)->setSortingOrder(1);
    f.sprite(2, "Default", 2, 0);
    EXPECT_EQ(f.renderer.buildFrame().drawCallCount(), 1);

    auto cover = Material::create(Material::kCircleHole);
    cover->setMainTexture(f.atlasTexture);
    // The cover has the same texture, so only its shader can break the batch. The calls are
    // sprite, mesh, sprite; then the cover; then sprite 3.
    demo::AddMesh(f.world, {0, 0, 0}, 1, cover)->setSortingOrder(3);
    f.sprite(3, "Default", 4, 0);
    EXPECT_EQ(f.renderer.buildFrame().drawCallCount(), 3);
}

}  // namespace
