// The rounded quad mesh: its vertex and index layout, corner arcs, both sides and its set-up.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "game/crowd/RoundedQuadMesh.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Image.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/platform/GlLeakSuppressions.h"  // test_crowd's one include of it

using engine::Vec2;
using engine::Vec3;

namespace {

// Checks the geometry a rounded panel produces and how it reaches the screen. UpdateMesh turns the
// public fields into a centre vertex, a rim of four corner arcs and a fan of triangles, plus a
// second reversed copy when double-sided. The first world step performs the set-up that gives the
// object a mesh holder, renderer and material, while UpdateMesh can also be called by itself
// before that. Most tests change fields, rebuild and read the arrays; the last one renders a panel
// and samples pixels.
struct RoundedQuadMeshTest : ::testing::Test {
    engine::World world;
    engine::Object* obj = world.createObject("panel");
    RoundedQuadMesh* quad = obj->addComponent<RoundedQuadMesh>();
};

void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// With c vertices per corner, one side has 4c + 1 vertices, the extra one being the centre, and 4c
// triangles. A second side doubles both: c = 3 gives 2 x 13 = 26 vertices and 2 x 12 = 24
// triangles.
TEST_F(RoundedQuadMeshTest, LayoutCountsFollowTheCornerVertexCount) {
    struct Case {
        int corner;
        bool doubleSided;
        int usedCorner;
        size_t vertices, triangles;
    };
    const Case cases[] = {
        {8, false, 8, 33, 32},  // the initial values
        {2, true, 2, 18, 16},
        {1, false, 2, 9, 8},  // raised to 2
        {-5, true, 2, 18, 16},
        {3, true, 3, 26, 24},
        {8, true, 8, 66, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("c = " + std::to_string(c.corner) + (c.doubleSided ? ", double-sided" : ""));
        quad->CornerVertexCount = c.corner;
        quad->DoubleSided = c.doubleSided;
        engine::MeshPtr mesh = quad->UpdateMesh();
        ASSERT_TRUE(mesh);
        // The raised count is written back to the field, so a caller reading it sees what was
        // used.
        EXPECT_EQ(quad->CornerVertexCount, c.usedCorner);
        EXPECT_EQ(mesh->vertices.size(), c.vertices);
        EXPECT_EQ(mesh->normals.size(), c.vertices);
        EXPECT_EQ(mesh->uv.size(), c.vertices);
        EXPECT_EQ(mesh->triangles.size(), 3 * c.triangles);
        // An index outside the vertex array would make the renderer read past its end.
        for (int index : mesh->triangles) {
            EXPECT_GE(index, 0);
            EXPECT_LT(index, static_cast<int>(c.vertices));
        }
    }
}

// Width and Height are half sizes: the initial panel runs from -1 to 1 both ways. With 8 vertices
// a corner, each arc takes the next 8 indices after the centre at 0.
TEST_F(RoundedQuadMeshTest, DefaultRimStartsOnTheLeftEdgeAndRunsClockwise) {
    engine::MeshPtr mesh = quad->UpdateMesh();
    const std::pair<int, Vec3> cases[] = {
        {0, {0, 0, 0}},
        {1, {-1, 0.5f, 0}},  {8, {-0.5f, 1, 0}},     // top-left arc
        {9, {0.5f, 1, 0}},   {16, {1, 0.5f, 0}},     // top-right arc
        {17, {1, -0.5f, 0}}, {24, {0.5f, -1, 0}},    // bottom-right arc
        {25, {-0.5f, -1, 0}}, {32, {-1, -0.5f, 0}},  // bottom-left arc
    };
    for (auto [i, v] : cases) ExpectNear(mesh->vertices[i], v, "vertex " + std::to_string(i));

    // Clockwise with y up: the rim's signed area (shoelace) is negative, and it is the area of a
    // 2 x 2 square less the four corners a quarter circle of radius 0.5 rounds off (to within the
    // polygon's chords).
    float twiceArea = 0;
    for (int p = 1; p <= 32; ++p) {
        // The remainder wraps the last rim vertex, 32, back to 1, so the outline closes without
        // touching the centre vertex.
        Vec3 a = mesh->vertices[p], b = mesh->vertices[p % 32 + 1];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    EXPECT_LT(twiceArea, 0);
    // The exact area is 4 - 0.2146 = 3.7854. Each corner's seven chords cut off about 0.0016 more,
    // some 0.0066 in all, which fits the tolerance of 0.01.
    EXPECT_NEAR(-twiceArea / 2, 4 - (1 - 3.14159265f / 4) * 0.25f * 4, 0.01f);
}

TEST_F(RoundedQuadMeshTest, EachArcKeepsItsOwnClampedRadiusAroundItsCentre) {
    struct Case {
        const char* what;
        float edges, tl, tr, bl, br;
        float rTL, rTR, rBL, rBR;  // expected radii
    };
    // A corner's radius is RoundEdges plus its own value, limited to the range 0 to 1 after
    // adding. In the last row 0.5 + 0.7 = 1.2 becomes 1, while 0.5 - 0.7 and 0.5 - 2 both become
    // 0.
    const Case cases[] = {
        {"one radius for all", 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f},
        {"each corner its own", 0.1f, 0.2f, 0.3f, 0.4f, 0, 0.3f, 0.4f, 0.5f, 0.1f},
        {"RoundEdges 3 is clamped to 1", 3, 0, 0, 0, 0, 1, 1, 1, 1},
        {"clamped after the sum", 0.5f, 0.7f, -0.7f, -2, 0, 1, 0, 0, 0.5f},
    };
    quad->Width = 2;
    quad->Height = 1.5f;
    quad->CornerVertexCount = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quad->RoundEdges = c.edges;
        quad->RoundTopLeft = c.tl;
        quad->RoundTopRight = c.tr;
        quad->RoundBottomLeft = c.bl;
        quad->RoundBottomRight = c.br;
        // The returned pointer is a temporary, so this reference relies on the component holding
        // on to the mesh. It is taken anew for each case.
        const auto& v = quad->UpdateMesh()->vertices;
        const float W = 2, H = 1.5f;
        struct Arc {
            int first;
            float r;
            Vec2 centre, start, end;
        };
        // The rim runs top-left, top-right, bottom-right, bottom-left, whereas the cases list
        // bottom-left before bottom-right. With 6 vertices a corner the arcs begin at 1, 7, 13 and
        // 19.
        const Arc arcs[] = {
            {1, c.rTL, {-W + c.rTL, H - c.rTL}, {-W, H - c.rTL}, {-W + c.rTL, H}},
            {7, c.rTR, {W - c.rTR, H - c.rTR}, {W - c.rTR, H}, {W, H - c.rTR}},
            {13, c.rBR, {W - c.rBR, -H + c.rBR}, {W, -H + c.rBR}, {W - c.rBR, -H}},
            {19, c.rBL, {-W + c.rBL, -H + c.rBL}, {-W + c.rBL, -H}, {-W, -H + c.rBL}},
        };
        for (const Arc& a : arcs) {
            ExpectNear(v[a.first], Vec3(a.start), "arc start " + std::to_string(a.first));
            ExpectNear(v[a.first + 5], Vec3(a.end), "arc end " + std::to_string(a.first + 5));
            // Correct ends alone would also fit a straight cut, so each vertex between them must
            // lie at the radius from the arc's centre.
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(Vec2::distance(v[a.first + i].xy(), a.centre), a.r, 1e-5f) << "vertex " << a.first + i;
        }
    }
}

// A zero radius does not shorten the rim: all five vertices of a corner fall on the same point, so
// the layout depends on the count alone.
TEST_F(RoundedQuadMeshTest, SharpCornerRepeatsTheCornerPointAndTwoVerticesAreTheArcEnds) {
    quad->RoundEdges = 0;
    quad->CornerVertexCount = 5;
    const auto& sharp = quad->UpdateMesh()->vertices;
    for (int i = 1; i <= 5; ++i) ExpectNear(sharp[i], {-1, 1, 0}, "top-left " + std::to_string(i));
    for (int i = 6; i <= 10; ++i) ExpectNear(sharp[i], {1, 1, 0}, "top-right " + std::to_string(i));

    quad->RoundEdges = 0.5f;
    // The count is raised to 2, which leaves just the two ends of each arc and makes every corner
    // a straight bevel.
    quad->CornerVertexCount = 1;
    const auto& two = quad->UpdateMesh()->vertices;
    ASSERT_EQ(two.size(), 9u);
    const Vec3 expected[] = {{-1, 0.5f, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {1, 0.5f, 0},
                             {1, -0.5f, 0}, {0.5f, -1, 0}, {-0.5f, -1, 0}, {-1, -0.5f, 0}};
    for (int i = 0; i < 8; ++i) ExpectNear(two[i + 1], expected[i], "vertex " + std::to_string(i + 1));
}

// Triangle i joins the centre to rim vertices i and i + 1. The last one goes from 8 back to 1,
// since 9 would lie outside a single-sided mesh.
TEST_F(RoundedQuadMeshTest, FrontFanClosesOnTheFirstRimVertex) {
    quad->CornerVertexCount = 2;
    const auto& t = quad->UpdateMesh()->triangles;
    const std::vector<int> expected{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 1};
    EXPECT_EQ(t, expected);
}

// The back side has its own centre at n + 1, and rim vertex p is repeated at 2n + 2 - p. With n =
// 8, vertex 1 lands at 17 and vertex 8 at 10, so an ordinary fan over the copy winds the other
// way.
TEST_F(RoundedQuadMeshTest, DoubleSidedBackRepeatsTheRimInReverseWithItsOwnFan) {
    quad->CornerVertexCount = 2;
    quad->DoubleSided = true;
    engine::MeshPtr mesh = quad->UpdateMesh();
    const int n = 8;
    ASSERT_EQ(mesh->vertices.size(), 18u);
    ASSERT_EQ(mesh->triangles.size(), 48u);
    EXPECT_EQ(mesh->vertices[17], mesh->vertices[1]);
    EXPECT_EQ(mesh->vertices[n + 1], (Vec3{0, 0, 0}));
    EXPECT_EQ(mesh->uv[n + 1], (Vec2{0.5f, 0.5f}));
    for (int p = 1; p <= n; ++p) {
        EXPECT_EQ(mesh->vertices[2 * n + 2 - p], mesh->vertices[p]) << p;
        EXPECT_EQ(mesh->uv[2 * n + 2 - p], mesh->uv[p]) << p;
    }
    // The sides cannot share vertices because their normals differ: the front faces -z and the
    // back +z.
    for (int v = 0; v < 18; ++v) EXPECT_EQ(mesh->normals[v], (Vec3{0, 0, v <= n ? -1.f : 1.f})) << v;
    const std::vector<int> back(mesh->triangles.begin() + 24, mesh->triangles.end());
    const std::vector<int> expected{9, 10, 11, 9, 11, 12, 9, 12, 13, 9, 13, 14,
                                    9, 14, 15, 9, 15, 16, 9, 16, 17, 9, 17, 10};
    EXPECT_EQ(back, expected);

    // The two fans wind opposite ways in the plane, so each side faces its own viewer.
    auto winding = [&](int t) {
        const auto& v = mesh->vertices;
        const auto& tr = mesh->triangles;
        // The sign of this cross product tells the direction of the turn in the plane: negative is
        // clockwise with y up.
        Vec3 a = v[tr[3 * t]], b = v[tr[3 * t + 1]], c = v[tr[3 * t + 2]];
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    // The index list holds the n front triangles first and the n back ones after them.
    for (int t = 0; t < n; ++t) {
        EXPECT_LT(winding(t), 0) << "front " << t;
        EXPECT_GT(winding(n + t), 0) << "back " << t;
    }
}

TEST_F(RoundedQuadMeshTest, TextureCoordinatesFollowPositionsOnlyWhenAsked) {
    // Each coordinate is position * 0.5 + 0.5, so a half width of 2 puts the left edge at -0.5 and
    // the right edge at 1.5, outside the range 0 to 1.
    quad->Width = 2;  // coordinates are not divided by the size
    engine::MeshPtr mesh = quad->UpdateMesh();
    EXPECT_EQ(mesh->uv[0], (Vec2{0.5f, 0.5f}));
    for (int p = 1; p <= 32; ++p) {
        EXPECT_FLOAT_EQ(mesh->uv[p].x, mesh->vertices[p].x * 0.5f + 0.5f) << p;
        EXPECT_FLOAT_EQ(mesh->uv[p].y, mesh->vertices[p].y * 0.5f + 0.5f) << p;
    }
    // Switching the option off must also clear the coordinates that the earlier build left in the
    // reused mesh.
    quad->CreateUV = false;
    EXPECT_TRUE(quad->UpdateMesh()->uv.empty());
    EXPECT_EQ(mesh->vertices.size(), 33u);
}

// Changing a size or radius keeps the layout, so the rebuild must write into the same storage; the
// data pointers would differ if it had been allocated again.
TEST_F(RoundedQuadMeshTest, ArraysAndMeshAreReusedWhileTheLayoutFits) {
    engine::MeshPtr first = quad->UpdateMesh();
    const Vec3* verts = quad->vertices().data();
    const int* tris = quad->triangles().data();
    quad->RoundEdges = 0.2f;
    quad->Width = 3;
    engine::MeshPtr second = quad->UpdateMesh();
    EXPECT_EQ(first, second);
    EXPECT_EQ(quad->vertices().data(), verts);
    EXPECT_EQ(quad->triangles().data(), tris);
    // The first rim vertex is the left edge at the height where the arc begins: x = -3 and y = 1 -
    // 0.2 = 0.8.
    ExpectNear(second->vertices[1], {-3, 0.8f, 0}, "rebuilt from the new fields");

    quad->DoubleSided = true;
    quad->UpdateMesh();
    EXPECT_EQ(quad->vertices().size(), 66u);
    quad->DoubleSided = false;
    quad->UpdateMesh();
    EXPECT_EQ(quad->vertices().size(), 33u);
    // The 96 entries are 3 x 32 front triangles. Leftover back indices would refer to vertices
    // from 33 up, which no longer exist.
    EXPECT_EQ(second->triangles.size(), 96u) << "no stale back fan after going single-sided";
}

TEST_F(RoundedQuadMeshTest, AbsurdCornerCountIsCappedWithALogLine) {
    engine::LogCapture log;
    // Uncapped, this would ask for 12 x 2^28 index entries on one side, more than an int can
    // count.
    quad->CornerVertexCount = 1 << 28;
    engine::MeshPtr mesh = quad->UpdateMesh();
    EXPECT_TRUE(log.contains("RoundedQuadMesh"));
    EXPECT_EQ(quad->CornerVertexCount, RoundedQuadMesh::kMaxCornerVertexCount);
    EXPECT_EQ(mesh->vertices.size(), static_cast<size_t>(4 * RoundedQuadMesh::kMaxCornerVertexCount + 1));
}

TEST_F(RoundedQuadMeshTest, SetUpWiresHolderRendererMaterialTextureAndSorting) {
    engine::TexturePtr tex = engine::Texture::solid(2, 2, engine::Color::white());
    quad->setTexture(tex);
    quad->setSortingLayerName("UI");
    quad->setSortingOrder(7);
    EXPECT_EQ(quad->material(), nullptr) << "before set-up the texture is only stored";
    EXPECT_EQ(obj->getComponent<engine::MeshFilter>(), nullptr);
    // Added before the first step so that set-up meets an object that already has a renderer.
    engine::MeshRenderer* existing = obj->addComponent<engine::MeshRenderer>();

    // The first step runs the set-up, which must apply the texture and sorting values stored
    // earlier.
    world.step(1.f / 60);
    engine::MeshFilter* filter = obj->getComponent<engine::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(quad->meshFilter(), filter);
    EXPECT_EQ(quad->meshRenderer(), existing) << "a renderer already there is used, not doubled";
    EXPECT_EQ(obj->getComponents<engine::MeshRenderer>().size(), 1u);
    ASSERT_TRUE(filter->sharedMesh);
    EXPECT_EQ(filter->sharedMesh->vertices.size(), 33u) << "set-up builds the mesh";
    ASSERT_TRUE(quad->material());
    EXPECT_EQ(existing->sharedMaterial, quad->material());
    EXPECT_EQ(quad->material()->shaderName(), "Sprites/Default");
    EXPECT_EQ(quad->material()->mainTexture(), tex);
    EXPECT_EQ(existing->sortingLayerName(), "UI");
    EXPECT_EQ(existing->sortingOrder(), 7);

    // Once set up, the setters must reach the live material and renderer directly, with no further
    // step in between.
    engine::TexturePtr other = engine::Texture::solid(1, 1, engine::Color::black());
    quad->setTexture(other);
    quad->setSortingOrder(-2);
    quad->setSortingLayerName("Default");
    EXPECT_EQ(quad->material()->mainTexture(), other);
    EXPECT_EQ(existing->sortingOrder(), -2);
    EXPECT_EQ(existing->sortingLayerName(), "Default");
    EXPECT_EQ(quad->UpdateMesh(), filter->sharedMesh);
}

// A mesh built early has to be handed to the holder as it is, or a caller who kept the pointer
// would go on editing one that is not drawn. Its 13 vertices are 4 x 3 + 1.
TEST(RoundedQuadMeshSetUpTest, MeshBuiltBeforeSetUpIsTheOneTheHolderGets) {
    engine::World world;
    engine::Object* o = world.createObject("panel");
    auto* quad = o->addComponent<RoundedQuadMesh>();
    quad->CornerVertexCount = 3;
    engine::MeshPtr early = quad->UpdateMesh();
    world.step(1.f / 60);
    EXPECT_EQ(o->getComponent<engine::MeshFilter>()->sharedMesh, early);
    EXPECT_EQ(early->vertices.size(), 13u);
}

// Draws a rounded panel through the real renderer in an offscreen GL context and reads the picture
// back: the straight edges and the inside of each arc are covered, the cut-off corners are not.
TEST(RoundedQuadMeshScreenshotTest, RoundedPanelIsDrawnWithItsCornersCut) {
    engine::World world;
    engine::Object* cam = world.createObject("Main Camera");
    // From z = -10 the camera sees the front fan, whose normals point towards -z.
    cam->transform().setPosition({0, 0, -10});
    auto* camera = cam->addComponent<engine::Camera>();
    camera->setOrthographicSize(2);  // 4 x 4 world units on 200 x 200 pixels: 50 pixels a unit
    camera->setBackgroundColor(engine::Color::black());

    engine::Object* panel = world.createObject("panel");
    auto* quad = panel->addComponent<RoundedQuadMesh>();
    // Half sizes again: the panel covers -1.5 to 1.5 across and -1 to 1 up, which leaves a
    // background margin inside the 4 x 4 view.
    quad->Width = 1.5f;
    quad->Height = 1;
    quad->RoundEdges = 0.5f;
    quad->RoundTopRight = -0.5f;  // one sharp corner
    quad->DoubleSided = true;
    quad->setTexture(engine::Texture::solid(4, 4, engine::Color(1, 0.5f, 0, 1)));

    const std::filesystem::path dir = std::filesystem::path(SUITSTORM_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "rounded_panel.png").string();
    // A picture left by an earlier run must go first, or the test could pass on it without
    // anything being drawn.
    std::filesystem::remove(path);
    engine::App app(world, {.headless = true, .frames = 3, .screenshotPath = path, .width = 200, .height = 200});
    ASSERT_EQ(app.run(), 0) << "no screenshot";
    ASSERT_EQ(app.mode(), engine::App::Mode::Offscreen);

    std::string error;
    engine::Image shot = engine::Image::load(path, &error);
    ASSERT_FALSE(shot.empty()) << error;
    ASSERT_EQ(shot.width, 200);
    ASSERT_EQ(shot.height, 200);
    // Turns a world point into a pixel and flips y, because image rows count down from the top.
    // The point (-1.45, 0.95) becomes column 27 and row 52, after cutting off the fractions.
    auto at = [&](float wx, float wy) {
        const uint8_t* p = shot.pixel(static_cast<int>((wx + 2) * 50), static_cast<int>((2 - wy) * 50));
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> orange{255, 128, 0}, black{0, 0, 0};
    struct Case {
        const char* what;
        float x, y;
        bool covered;
    };
    // The top-left arc has its centre at (-1, 0.5) and radius 0.5. The point (-1.1, 0.6) is 0.14
    // away and so covered, while (-1.45, 0.95) is 0.64 away and so cut off. Its mirror image on
    // the top right is covered because the radius there is 0.5 - 0.5 = 0.
    const Case cases[] = {
        {"centre", 0, 0, true},
        {"left edge", -1.45f, 0, true},
        {"top edge", 0, 0.95f, true},
        {"inside the top-left arc", -1.1f, 0.6f, true},
        {"cut-off top-left corner", -1.45f, 0.95f, false},
        {"cut-off bottom-left corner", -1.45f, -0.95f, false},
        {"cut-off bottom-right corner", 1.45f, -0.95f, false},
        {"sharp top-right corner", 1.45f, 0.95f, true},
        {"above the panel", 0, 1.1f, false},
        {"right of the panel", 1.6f, 0, false},
    };
    for (const Case& c : cases) {
        std::array<int, 3> got = at(c.x, c.y), want = c.covered ? orange : black;
        // The green of 0.5 falls between 127 and 128 in eight bits, so a small tolerance absorbs
        // the rounding.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2) << c.what << " channel " << k;
    }
}

}  // namespace
