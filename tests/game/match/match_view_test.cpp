// What the player sees of a real match, drawn offscreen and checked pixel by pixel: the zone's
// shade, a hero's flag whichever way the hero faces, the intro on screen, and who stands in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "game/crowd/Hero.h"
#include "game/crowd/Soldier.h"
#include "engine/io/Image.h"
#include "engine/platform/App.h"
#include "engine/platform/GlLeakSuppressions.h"  // this executable's one include
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/assets/ResManager.h"
#include "game/screens/PauseCtr.h"

namespace {

constexpr int kW = 360, kH = 640;

struct Pixel {
    int r, g, b;
};

Pixel At(const engine::Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return {p[0], p[1], p[2]};
}

int Distance(Pixel a, Pixel b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

struct MatchView : MatchFixture {
    std::unique_ptr<engine::App> app;

    // Opens the offscreen context over a started match; false (the test skips) where none can be made.
    bool open() {
        engine::AppOptions o;
        o.headless = true;
        o.width = kW;
        o.height = kH;
        o.drawHeadless = true;
        app = std::make_unique<engine::App>(*world, o);
        return app->mode() == engine::App::Mode::Offscreen && app->drawing();
    }
    void TearDown() override {
        app.reset();
        MatchFixture::TearDown();
    }
    engine::Renderer& renderer() const { return world->service<engine::Renderer>(); }
    // Runs frames until `ready` holds after one, then hands back that frame's picture.
    engine::Image shotWhen(const std::function<bool()>& ready, int atMost = 4000) {
        int n = 0;
        app->run([&] { return ready() || ++n >= atMost; });
        EXPECT_LT(n, atMost) << "the awaited moment never came";
        return renderer().readPixels();
    }
    engine::Image shotAfter(int frames) {
        int n = 0;
        return shotWhen([&] { return ++n >= frames; });
    }
    // Every sprite but the table (and `keep`) switched off, so what is checked is not hidden by
    // whoever happens to walk there.
    void onlyTable(const engine::SpriteRenderer* keep = nullptr) {
        for (auto* sr : world->findObjectsOfType<engine::SpriteRenderer>(true))
            sr->setEnabled(sr->sortingLayerName() == "Map" || sr == keep);
    }
    // Screen pixel (rows from the top) of a world point.
    std::pair<int, int> toPixel(engine::Vec3 p) const {
        engine::Vec3 s = renderer().mainCamera()->worldToScreenPoint(p);
        return {static_cast<int>(std::floor(s.x)), kH - 1 - static_cast<int>(std::floor(s.y))};
    }
};

TEST_F(MatchView, OutsideTheZoneTheTableDarkensEvenlyAndInsideItIsUntouched) {
    GameSceneOptions o;
    o.overview = true;
    start(o, 2);
    if (!open()) GTEST_SKIP() << "no offscreen GL context can be made on this machine";
    // The zone opens with play and closes to radius 10 in a single frame, then holds there.
    mgr()->afterTimeLimit = 0;
    mgr()->minZoneRadius = 10.5f;
    mgr()->limitSpeed = (27.45f - 10.f) * 60.f;
    int drawn = 0;
    engine::Image table = shotWhen([&] {
        onlyTable();
        return ++drawn >= 2;
    });
    ASSERT_FALSE(table.empty());
    ASSERT_FALSE(mgr()->IsStarted());

    engine::Image zoned = shotWhen([&] {
        onlyTable();
        return GameSceneMgr::Circle > 0 && GameSceneMgr::Circle <= 10.5f;
    });
    int settled = 0;  // a frame drawn with the settled zone (cards keep coming: hide them too)
    zoned = shotWhen([&] {
        onlyTable();
        return ++settled >= 2;
    });
    ASSERT_NEAR(GameSceneMgr::Circle, 10.f, 0.01f);

    // A grid over the whole table, away from the border line and the display's bars.
    int outside = 0, inside = 0;
    std::vector<std::string> faults;
    for (float y = -17.5f; y <= 17.5f; y += 0.7f)
        for (float x = -17.5f; x <= 17.5f; x += 0.7f) {
            float d = std::hypot(x, y);
            if (std::abs(d - 10.f) < 0.6f) continue;
            auto [px, py] = toPixel({x, y, 0});
            if (px < 0 || py < 90 || px >= kW || py >= kH - 40) continue;
            Pixel under = At(table, px, py), seen = At(zoned, px, py);
            Pixel want = under;
            if (d > 10.f) {
                want = {static_cast<int>(std::lround(under.r * 0.55f)), static_cast<int>(std::lround(under.g * 0.55f)),
                        static_cast<int>(std::lround(under.b * 0.55f))};
                ++outside;
            } else {
                ++inside;
            }
            if (Distance(seen, want) > 2)
                faults.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + std::to_string(seen.r) +
                                 "," + std::to_string(seen.g) + "," + std::to_string(seen.b) + ", wanted " +
                                 std::to_string(want.r) + "," + std::to_string(want.g) + "," + std::to_string(want.b));
        }
    EXPECT_GT(outside, 500);
    EXPECT_GT(inside, 300);
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << outside + inside << " pixels off, first: " << faults.front() << "; last: " << faults.back();

    // Beyond the table nothing darkens: the void keeps the camera's own colour.
    auto [vx, vy] = toPixel({0, 18.3f + 2.f, 0});
    EXPECT_LE(Distance(At(zoned, vx, vy), At(table, vx, vy)), 1);
}

TEST_F(MatchView, AFlagReadsTheSameWhicheverWayItsHeroFaces) {
    start({}, 2);
    if (!open()) GTEST_SKIP() << "no offscreen GL context can be made on this machine";
    shotAfter(3);  // the frame step shows the leader flags
    Hero* hero = me();
    ASSERT_NE(hero->flag, nullptr);
    ASSERT_TRUE(hero->flag->object().activeInHierarchy());
    world->tweens().killTarget(&hero->flag->object());  // hold its bob still
    onlyTable(hero->flag);

    auto flagBlock = [&](const engine::Image& img, std::vector<Pixel>& out) {
        engine::Vec2 c[4];
        hero->flag->worldCorners(c);
        float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        auto [ax, ay] = toPixel({x0, y1, 0});
        auto [bx, by] = toPixel({x1, y0, 0});
        out.clear();
        for (int y = ay; y <= by; ++y)
            for (int x = ax; x <= bx; ++x) out.push_back(At(img, x, y));
        return std::pair{bx - ax + 1, by - ay + 1};
    };

    hero->_dir = {1, 0, 0};
    engine::Image right = shotAfter(2);
    std::vector<Pixel> r, l;
    auto [w, h] = flagBlock(right, r);
    engine::Vec3 rightPlace = hero->flag->transform().position();

    hero->_dir = {-1, 0, 0};
    engine::Image left = shotAfter(2);
    ASSERT_LT(hero->transform().localScale().x, 0) << "the hero faces left";
    auto [w2, h2] = flagBlock(left, l);
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    EXPECT_EQ(hero->flag->transform().position(), rightPlace) << "the flag keeps its place above the hero";

    int same = 0, mirrored = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Pixel a = r[static_cast<size_t>(y * w + x)];
            same += Distance(a, l[static_cast<size_t>(y * w + x)]) <= 2;
            mirrored += Distance(a, l[static_cast<size_t>(y * w + (w - 1 - x))]) <= 2;
        }
    EXPECT_EQ(same, w * h) << "the left-facing flag differs from the right-facing one";
    EXPECT_LT(mirrored, w * h * 9 / 10) << "the flag's picture is too plain to tell a mirror image apart";
}

TEST_F(MatchView, TheIntroPlaysCentredOnTheScreen) {
    start({}, 2);
    if (!open()) GTEST_SKIP() << "no offscreen GL context can be made on this machine";
    engine::Image before = shotAfter(30);  // the setup wait: 0.75 s before the intro
    ASSERT_FALSE(before.empty());
    engine::Image during = shotAfter(65);  // frame 95: "FIGHT!" is up
    ASSERT_FALSE(mgr()->IsStarted());

    // Both halves of a box round the screen's centre change, as much on the left as on the right.
    int changed[2] = {0, 0}, total[2] = {0, 0};
    for (int y = kH / 2 - 70; y < kH / 2 + 70; y += 2)
        for (int x = kW / 2 - 130; x < kW / 2 + 130; x += 2) {
            int side = x < kW / 2 ? 0 : 1;
            ++total[side];
            changed[side] += Distance(At(before, x, y), At(during, x, y)) > 40;
        }
    for (int side : {0, 1}) EXPECT_GT(changed[side], total[side] / 4) << (side ? "right" : "left") << " half";

    // Gone with its copy, 1.5 s after it began.
    engine::Image after = shotWhen([&] { return mgr()->IsStarted(); });
    int left = 0;
    for (int y = kH / 2 - 70; y < kH / 2 + 70; y += 2)
        for (int x = kW / 2 - 130; x < kW / 2 + 130; x += 2) left += Distance(At(after, x, y), At(during, x, y)) > 40;
    EXPECT_GT(left, (total[0] + total[1]) / 4);
}

TEST_F(MatchView, TheLeaderStandsInFrontOfASoldierAtItsDepthAndBehindOneBelowIt) {
    start({}, 2);
    if (!open()) GTEST_SKIP() << "no offscreen GL context can be made on this machine";
    shotAfter(3);
    Hero* hero = me();
    ASSERT_FALSE(hero->_soldiers.empty());
    Soldier* soldier = hero->_soldiers.front().get();
    auto* skin = hero->skin->object().getComponent<engine::SpriteRenderer>();
    ASSERT_NE(skin, nullptr);
    // A stand-in drawn exactly as the soldier template draws (same sheet frame, layer and order),
    // placed by hand so no flocking moves it: its picture always covers the hero's body, and only
    // its depth, 0.01 x the height of its feet, changes.
    engine::Object* card = world->createObject("card");
    auto* sr = card->addComponent<engine::SpriteRenderer>();
    sr->setSprite(soldier->sr->sprite());
    sr->setSortingLayerName(soldier->sr->sortingLayerName());
    sr->setSortingOrder(soldier->sr->sortingOrder());
    engine::Vec3 at = hero->transform().position();
    engine::Vec3 body{at.x, at.y + 0.5f, 0};
    auto probe = toPixel(body);
    auto shot = [&](bool withCard, float feetBelowHero) {
        onlyTable(sr);
        skin->setEnabled(true);
        sr->setEnabled(withCard);
        float feet = at.y - feetBelowHero;
        card->transform().setPosition({body.x, body.y, 0.01f * feet});
        engine::Image img = shotAfter(1);
        return At(img, probe.first, probe.second);
    };
    Pixel heroOnly = shot(false, 0);
    ASSERT_GT(Distance(heroOnly, shot(true, 0.4f)), 20) << "the card must show where it stands in front";
    EXPECT_LE(Distance(shot(true, 0), heroOnly), 2) << "a soldier at the hero's own depth covers the hero";
    EXPECT_LE(Distance(shot(true, -0.4f), heroOnly), 2) << "a soldier higher up the table covers the hero";
}

}  // namespace

namespace {

engine::TexturePtr SheetTexture(const char* url) {
    ResManager* res = ResManager::Instance();
    AssetPtr a = res ? res->GetAsset(url, AssetPath::StreamingAssets) : nullptr;
    return a ? a->texture : nullptr;
}

bool OnTheGpu(const engine::TexturePtr& t) { return t && t->gpuSlot().handle != 0; }

}  // namespace

// The GPU holds what the match draws: the sheets of the skins in play, the intro while it plays,
// and the result popup's and pause panel's sheet only once one of them opens.
TEST_F(MatchView, TheGpuHoldsOnlyWhatIsDrawn) {
    settings.setString("HeroSkinNo", "4");
    start({.aiCount = 1}, 3);
    if (!open()) GTEST_SKIP() << "no offscreen GL context can be made on this machine";
    engine::TexturePtr intro;
    shotWhen([&] {
        intro = SheetTexture("UI/intro.xml");
        return OnTheGpu(intro) || mgr()->IsStarted();
    });
    ASSERT_FALSE(mgr()->IsStarted()) << "the intro is drawn before play";
    const size_t withIntro = renderer().stats().textureBytes;
    shotWhen([&] { return mgr()->IsStarted(); });
    shotAfter(2);
    EXPECT_FALSE(OnTheGpu(intro)) << "played once, the intro lets its GPU copy go";
    EXPECT_LT(renderer().stats().textureBytes, withIntro);
    for (int skin = 1; skin <= 6; ++skin) {
        engine::TexturePtr t = SheetTexture(("Game/hero" + std::to_string(skin) + ".xml").c_str());
        EXPECT_EQ(OnTheGpu(t), skin == 4 || skin == 1) << "hero sheet " << skin;
    }
    engine::TexturePtr popup = SheetTexture("UI/match.xml");
    ASSERT_TRUE(popup) << "the popup's sheet is loaded with the match (a broken one stops it)";
    EXPECT_FALSE(OnTheGpu(popup)) << "nothing shows it yet";
    EXPECT_FALSE(popup->pixelsResident()) << "nor is it decoded";
    EXPECT_EQ(SheetTexture("UI/screens.xml"), nullptr) << "the home screen's sheet stays at home";
    EXPECT_LE(renderer().stats().textureBytes, size_t{24} << 20);

    ASSERT_TRUE(PauseCtr::Instance && PauseCtr::Instance->Pause());
    shotAfter(2);
    EXPECT_TRUE(OnTheGpu(popup)) << "the pause panel is drawn from it";
    EXPECT_FALSE(popup->pixelsResident()) << "its decoded copy went with the upload";
}
