// Overlap queries against brute force on random scenes, the concurrent form from several threads, switching colliders off, result order,
// collider shape under transforms, layers and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Workers.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"

using namespace engine;

namespace {

// Every collider the brute force knows of, in creation order; destroyed ones read gone.
using Colliders = std::vector<Ref<CircleCollider2D>>;

std::vector<CircleCollider2D*> bruteForce(const Colliders& all, Vec2 q, float r, uint32_t mask) {
    std::vector<CircleCollider2D*> out;
    for (const auto& ref : all) {
        CircleCollider2D* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (!(Physics2D::maskOf(c->object().layer()) & mask)) continue;
        Vec2 p = c->worldCenter();
        float dx = p.x - q.x, dy = p.y - q.y, rr = r + c->worldRadius();
        if (dx * dx + dy * dy <= rr * rr) out.push_back(c);
    }
    return out;
}

std::string describe(const std::vector<CircleCollider2D*>& v) {
    std::string s;
    for (auto* c : v) s += c->object().name() + " ";
    return s;
}

class Rng {
public:
    explicit Rng(uint32_t seed) : g_(seed) {}
    float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(g_() >> 8) * (1.f / 16777216.f); }
    int below(int n) { return static_cast<int>(g_() % static_cast<uint32_t>(n)); }
    bool chance(float p) { return uniform(0, 1) < p; }

private:
    std::mt19937 g_;
};

// One random scene: root objects and children of moving, rotating, scaled parents, on several
// layers, with offsets, some switched off, some far away.
struct Scene {
    Scene(World& w, Rng& r, float e) : world(w), rng(r), extent(e) {}
    World& world;
    Rng& rng;
    float extent;
    Colliders all;
    std::vector<Ref<Object>> parents;
    const int layers[5] = {0, 8, 9, 10, 3};
    int made = 0;

    Vec3 randomPoint() { return {rng.uniform(-extent, extent), rng.uniform(-extent, extent), 0}; }

    void addCollider() {
        Transform* parent = nullptr;
        if (!parents.empty() && rng.chance(0.3f))
            if (Object* p = parents[static_cast<size_t>(rng.below(static_cast<int>(parents.size())))].get())
                parent = &p->transform();
        Object* o = world.createObject("c" + std::to_string(made++), parent);
        o->setLayer(layers[rng.below(5)]);
        if (parent)
            o->transform().setLocalPosition({rng.uniform(-3, 3), rng.uniform(-3, 3), 0});
        else
            o->transform().setPosition(rng.chance(0.02f) ? Vec3{rng.uniform(-1e5f, 1e5f), 3e4f, 0} : randomPoint());
        if (rng.chance(0.2f)) o->transform().setLocalScale({rng.uniform(-2, 2), rng.uniform(0.2f, 2), 1});
        auto* c = o->addComponent<CircleCollider2D>();
        c->setRadius(rng.chance(0.05f) ? rng.uniform(2, 6) : rng.uniform(0, 1));
        if (rng.chance(0.3f)) c->setOffset({rng.uniform(-1, 1), rng.uniform(-1, 1)});
        if (rng.chance(0.1f)) c->setEnabled(false);
        if (rng.chance(0.05f)) o->setActive(false);
        all.push_back(c);
    }

    void addParent() {
        Object* p = world.createObject("parent");
        p->transform().setPosition(randomPoint());
        p->transform().setLocalRotation(rng.uniform(0, 360));
        if (rng.chance(0.5f)) p->transform().setLocalScale({rng.uniform(0.5f, 2), rng.uniform(0.5f, 2), 1});
        parents.push_back(p);
    }

    // Moves, switches, re-layers, destroys and adds; how much changes varies from round to round
    // so both the in-place path and the full rebuild are taken.
    void churn() {
        int mode = rng.below(4);
        float moveShare = mode == 0 ? 0.f : mode == 1 ? 0.01f : mode == 2 ? 0.1f : 1.f;
        for (auto& ref : all) {
            CircleCollider2D* c = ref.get();
            if (!c) continue;
            Transform& t = c->transform();
            if (rng.chance(moveShare)) {
                Vec3 p = t.localPosition();
                float step = rng.chance(0.9f) ? 0.2f : extent;
                t.setLocalPosition({p.x + rng.uniform(-step, step), p.y + rng.uniform(-step, step), 0});
            }
            if (rng.chance(0.03f)) c->setEnabled(!c->enabled());
            if (rng.chance(0.02f)) c->object().setActive(!c->object().activeSelf());
            if (rng.chance(0.01f)) c->object().setLayer(layers[rng.below(5)]);
            if (rng.chance(0.01f)) world.destroy(&c->object());
        }
        for (auto& p : parents)
            if (p && rng.chance(0.3f)) {
                p->transform().setLocalRotation(p->transform().localRotation() + rng.uniform(-30, 30));
                if (rng.chance(0.1f)) p->setActive(!p->activeSelf());
            }
        int adds = rng.below(mode == 3 ? 40 : 4);
        for (int i = 0; i < adds; ++i) addCollider();
    }
};

struct SeedCase {
    uint32_t seed;
    int colliders;
    float extent;
    float cellSize;
};

class RandomScenes : public ::testing::TestWithParam<SeedCase> {};

TEST_P(RandomScenes, MatchBruteForceInCreationOrder) {
    const SeedCase& sc = GetParam();
    World world;
    // The change scan of a large scene is spread over worker threads in stretches of slots.
    world.service<Workers>().setThreads(4);
    auto& physics = world.service<Physics2D>();
    physics.setCellSize(sc.cellSize);
    Rng rng(sc.seed);
    Scene scene{world, rng, sc.extent};
    for (int i = 0; i < 4; ++i) scene.addParent();
    for (int i = 0; i < sc.colliders; ++i) scene.addCollider();

    const uint32_t masks[] = {~0u, Physics2D::maskOf(8) | Physics2D::maskOf(9), Physics2D::maskOf(10),
                              Physics2D::maskOf(0), Physics2D::maskOf(3) | Physics2D::maskOf(8), 0u};
    std::vector<CircleCollider2D*> got;
    std::vector<OverlapHit> hits;
    int nonEmpty = 0;
    for (int round = 0; round < 12; ++round) {
        for (int q = 0; q < 40; ++q) {
            Vec2 c{rng.uniform(-sc.extent * 1.2f, sc.extent * 1.2f), rng.uniform(-sc.extent * 1.2f, sc.extent * 1.2f)};
            if (q % 10 == 0) c = {rng.uniform(-2e5f, 2e5f), 3e4f};  // near the far-away ones
            if (q % 3 == 1 && !scene.all.empty())  // beside a collider, so sparse scenes find some
                if (CircleCollider2D* near = scene.all[static_cast<size_t>(rng.below(static_cast<int>(scene.all.size())))].get())
                    c = near->worldCenter() + Vec2{rng.uniform(-1, 1), rng.uniform(-1, 1)};
            float r = q % 7 == 0 ? 0.f : rng.uniform(0, 8);
            uint32_t mask = masks[rng.below(6)];
            auto want = bruteForce(scene.all, c, r, mask);
            int n = physics.overlapCircleAll(c, r, mask, got);
            ASSERT_EQ(n, static_cast<int>(got.size()));
            ASSERT_EQ(got, want) << "seed " << sc.seed << " round " << round << " query " << q << "\n got  "
                                 << describe(got) << "\n want " << describe(want);
            ASSERT_EQ(physics.overlapCircle(c, r, mask), want.empty() ? nullptr : want.front());
            // The detailed answer: the same colliders, each with its object's present position
            // (exactly the transform's) and name key, also right after a rename.
            if (q % 5 == 2 && !scene.all.empty())
                if (CircleCollider2D* renamed = scene.all[static_cast<size_t>(rng.below(static_cast<int>(scene.all.size())))].get())
                    renamed->object().setName("crowd" + std::to_string(rng.below(3)));
            ASSERT_EQ(physics.overlapCircleAll(c, r, mask, hits), n);
            for (size_t k = 0; k < hits.size(); ++k) {
                const OverlapHit& h = hits[k];
                ASSERT_EQ(h.collider, want[k]);
                ASSERT_EQ(h.object, &want[k]->object());
                const Vec3 at = want[k]->transform().position();
                ASSERT_TRUE(h.position.x == at.x && h.position.y == at.y)
                    << "seed " << sc.seed << " round " << round << " query " << q << ": " << h.position.x << ","
                    << h.position.y << " against " << at.x << "," << at.y;
                ASSERT_EQ(h.nameKey, want[k]->object().nameKey());
            }
            nonEmpty += !want.empty();
        }
        scene.churn();
        if (round % 4 == 3) world.step(1.f / 60);  // frees destroyed objects; slots get reused
    }
    EXPECT_GT(nonEmpty, 40) << "the scene should give the queries something to find";
}

// The concurrent form: several threads asking at once, each with its own scratch, get exactly the
// plain form's answers, round after round of churn (rebuilds, loose entries, reused slots).
TEST_P(RandomScenes, ConcurrentFormAnswersAsThePlainOneFromSeveralThreads) {
    const SeedCase& sc = GetParam();
    World world;
    auto& physics = world.service<Physics2D>();
    physics.setCellSize(sc.cellSize);
    Rng rng(sc.seed + 100);
    Scene scene{world, rng, sc.extent};
    for (int i = 0; i < 4; ++i) scene.addParent();
    for (int i = 0; i < sc.colliders; ++i) scene.addCollider();
    struct Query {
        Vec2 c;
        float r;
        uint32_t mask;
        std::vector<OverlapHit> want;
    };
    for (int round = 0; round < 6; ++round) {
        std::vector<Query> queries(60);
        for (Query& q : queries) {
            q.c = {rng.uniform(-sc.extent, sc.extent), rng.uniform(-sc.extent, sc.extent)};
            q.r = rng.uniform(0, 8);
            q.mask = rng.chance(0.5f) ? ~0u : Physics2D::maskOf(8) | Physics2D::maskOf(9);
            physics.overlapCircleAll(q.c, q.r, q.mask, q.want);
        }
        queries[0].c = {NAN, 0};  // finds nothing, as the plain form does
        queries[0].want.clear();
        physics.prepareConcurrentQueries();
        std::vector<int> wrong(4, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                OverlapScratch scratch;
                std::vector<OverlapHit> got;
                const Physics2D& shared = physics;
                for (int pass = 0; pass < 3; ++pass)
                    for (const Query& q : queries) {
                        shared.overlapCircleAll(q.c, q.r, q.mask, got, scratch);
                        bool same = got.size() == q.want.size();
                        for (size_t k = 0; same && k < got.size(); ++k)
                            same = got[k].collider == q.want[k].collider && got[k].position.x == q.want[k].position.x &&
                                   got[k].position.y == q.want[k].position.y && got[k].nameKey == q.want[k].nameKey;
                        wrong[static_cast<size_t>(t)] += !same;
                    }
            });
        for (std::thread& t : threads) t.join();
        for (int t = 0; t < 4; ++t) ASSERT_EQ(wrong[static_cast<size_t>(t)], 0) << "seed " << sc.seed << " round " << round;
        scene.churn();
        if (round % 2 == 1) world.step(1.f / 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomScenes,
                         ::testing::Values(SeedCase{1, 10, 5, 1}, SeedCase{2, 200, 20, 1}, SeedCase{3, 400, 40, 1},
                                           SeedCase{4, 300, 10, 0.25f}, SeedCase{5, 300, 60, 4},
                                           SeedCase{6, 50, 100, 1}, SeedCase{7, 600, 18, 0.8f},
                                           SeedCase{8, 1, 1, 1}, SeedCase{9, 800, 30, 1.5f}, SeedCase{10, 150, 3, 1},
                                           SeedCase{11, 5000, 70, 1}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

// --- switching off ---------------------------------------------------------------------------

struct Crowd : ::testing::Test {
    World world;
    Physics2D& physics = world.service<Physics2D>();
    std::vector<CircleCollider2D*> got;

    CircleCollider2D* add(const char* name, Vec2 p, int layer = Physics2D::kSoldierLayer, Transform* parent = nullptr) {
        Object* o = world.createObject(name, parent);
        o->setLayer(layer);
        o->transform().setPosition({p.x, p.y, 0});
        return o->addComponent<CircleCollider2D>();
    }
    std::string names(Vec2 q, float r, uint32_t mask = ~0u) {
        physics.overlapCircleAll(q, r, mask, got);
        return describe(got);
    }
};

TEST_F(Crowd, SwitchedOffCollidersAreNeverReturnedAndComeBackInTheirPlace) {
    struct Way {
        const char* name;
        void (*off)(World&, CircleCollider2D*);
        void (*on)(World&, CircleCollider2D*);  // null: gone for good
    };
    const Way ways[] = {
        {"disabled", [](World&, CircleCollider2D* c) { c->setEnabled(false); },
         [](World&, CircleCollider2D* c) { c->setEnabled(true); }},
        {"object inactive", [](World&, CircleCollider2D* c) { c->object().setActive(false); },
         [](World&, CircleCollider2D* c) { c->object().setActive(true); }},
        {"parent inactive", [](World&, CircleCollider2D* c) { c->transform().parent()->object().setActive(false); },
         [](World&, CircleCollider2D* c) { c->transform().parent()->object().setActive(true); }},
        {"object destroyed", [](World& w, CircleCollider2D* c) { w.destroy(&c->object()); }, nullptr},
        {"component destroyed", [](World& w, CircleCollider2D* c) { w.destroy(c); }, nullptr},
    };
    Object* holder = world.createObject("holder");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        add("a", {0, 0});
        CircleCollider2D* b = add("b", {0.5f, 0}, Physics2D::kSoldierLayer, &holder->transform());
        add("c", {1, 0});
        ASSERT_EQ(names({0, 0}, 1), "a b c ");
        way.off(world, b);
        EXPECT_EQ(names({0, 0}, 1), "a c ");
        b->transform().setPosition({0.2f, 0, 0});  // moving it while off changes nothing
        EXPECT_EQ(names({0, 0}, 1), "a c ");
        EXPECT_EQ(physics.overlapCircle({0.5f, 0}, 0, ~0u)->object().name(), "a");
        if (way.on) {
            way.on(world, b);
            EXPECT_EQ(names({0, 0}, 1), "a b c ") << "back in creation order, at its new place";
        }
        for (Object* o : world.allObjects()) world.destroy(o);
        world.step(1.f / 60);
        holder = world.createObject("holder");
        EXPECT_EQ(names({0, 0}, 100), "");
    }
}

TEST_F(Crowd, LoopOverResultsMaySwitchOffDestroyAndCreate) {
    // The hole test's pattern: walk the answers, switching each off at once; a second hole then
    // must not find them again, and what was created meanwhile is found.
    for (int i = 0; i < 50; ++i) add(("s" + std::to_string(i)).c_str(), {0.1f * i, 0});
    std::vector<CircleCollider2D*> found;
    physics.overlapCircleAll({2.5f, 0}, 1.0f, ~0u, found);
    ASSERT_EQ(found.size(), 31u);  // centres within 1 + 0.5 of x = 2.5: s10 to s40
    for (size_t i = 0; i < found.size(); ++i) {
        CircleCollider2D* c = found[i];
        ASSERT_TRUE(c->alive());
        if (i % 3 == 0) {
            world.destroy(&c->object());
            EXPECT_FALSE(c->alive()) << "still readable, but reads gone";
        } else {
            c->setEnabled(false);
        }
        add("late", {2.5f, 0});
        // Each one switched off is replaced by one created meanwhile.
        EXPECT_EQ(physics.overlapCircleAll({2.5f, 0}, 1.0f, ~0u, got), 31);
    }
    physics.overlapCircleAll({2.5f, 0}, 1.0f, ~0u, got);
    EXPECT_EQ(got.size(), 31u);
    for (auto* c : got) EXPECT_EQ(c->object().name(), "late");
}

// --- order -----------------------------------------------------------------------------------

TEST_F(Crowd, OrderIsCreationOrderWhateverThePositionsAndHistory) {
    CircleCollider2D* later = nullptr;
    auto* a = add("a", {5, 5});
    auto* b = add("b", {-5, -5});
    {
        Object* o = world.createObject("d");  // created third, switched on last
        o->setLayer(Physics2D::kSoldierLayer);
        later = o->addComponent<CircleCollider2D>();
        later->setEnabled(false);
    }
    auto* c = add("c", {0, 0});
    EXPECT_EQ(names({0, 0}, 10), "a b c ");
    later->setEnabled(true);
    EXPECT_EQ(names({0, 0}, 10), "a b d c ");
    // Swap places, cross cells, far and near: the order stays.
    a->transform().setPosition({-5, -5, 0});
    b->transform().setPosition({500, 500, 0});
    EXPECT_EQ(names({0, 0}, 10), "a d c ");
    b->transform().setPosition({0.1f, 0.1f, 0});
    c->setEnabled(false);
    c->setEnabled(true);
    physics.setCellSize(0.3f);
    EXPECT_EQ(names({0, 0}, 10), "a b d c ");
    EXPECT_EQ(physics.overlapCircle({0, 0}, 10, ~0u), a);
    // Many destroyed: the table is compacted, the order survives.
    std::vector<Object*> fillers;
    for (int i = 0; i < 300; ++i) fillers.push_back(&add("f", {100, 100})->object());
    auto* e = add("e", {0, 0});
    for (Object* f : fillers) world.destroy(f);
    EXPECT_EQ(names({0, 0}, 10), "a b d c e ");
    EXPECT_EQ(physics.overlapCircle({0, 0}, 10, ~0u), a);
    EXPECT_EQ(physics.overlapCircle({100, 100}, 1, ~0u), nullptr);
    (void)e;
}

// --- shape -----------------------------------------------------------------------------------

TEST_F(Crowd, CircleFollowsOffsetRotationAndScale) {
    Object* parent = world.createObject("parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setLocalRotation(90);
    parent->transform().setLocalScale({2, 2, 1});
    CircleCollider2D* c = add("c", {0, 0}, Physics2D::kHeroLayer, &parent->transform());
    c->transform().setLocalPosition({0, 0, 0});
    c->transform().setLocalScale({-1, 0.5f, 1});  // mirrored, as a sprite facing left
    c->setOffset({1, 0});
    c->setRadius(0.5f);
    // offset (1,0) scaled by (-1,0.5) -> (-1,0), by 2 -> (-2,0), turned 90 degrees -> (0,-2).
    Vec2 p = c->worldCenter();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, -2, 1e-5);
    EXPECT_FLOAT_EQ(c->worldRadius(), 0.5f * 2);  // max(|-2|, |1|) times the authored radius
    EXPECT_EQ(names({10, -2 - 1.0f - 0.2f}, 0.25f), "c ");
    EXPECT_EQ(names({10, -2 - 1.0f - 0.3f}, 0.25f), "");
    EXPECT_EQ(names({10, -2}, 0, Physics2D::maskOf(Physics2D::kSoldierLayer)), "");
    EXPECT_EQ(physics.overlapPoint({10.9f, -2}, ~0u), c);
    EXPECT_EQ(physics.overlapPoint({11.1f, -2}, ~0u), nullptr);
    // Touching counts as overlapping.
    auto* d = add("d", {0, 0});
    d->setRadius(0.25f);
    EXPECT_EQ(names({0.75f, 0}, 0.5f, Physics2D::maskOf(Physics2D::kSoldierLayer)), "d ");
    // Shape edits are seen by the next query, with nothing else moving; also while switched off.
    d->setRadius(2);
    EXPECT_EQ(names({2.5f, 0}, 0.5f, Physics2D::maskOf(Physics2D::kSoldierLayer)), "d ");
    d->setOffset({3, 0});
    EXPECT_EQ(names({4.5f, 0}, 0.f, Physics2D::maskOf(Physics2D::kSoldierLayer)), "d ");
    d->setEnabled(false);
    d->setOffset({0, 0});
    d->setRadius(0.1f);
    d->setEnabled(true);
    EXPECT_EQ(names({2.5f, 0}, 0.5f, Physics2D::maskOf(Physics2D::kSoldierLayer)), "");
    EXPECT_EQ(names({0.5f, 0}, 0.4f, Physics2D::maskOf(Physics2D::kSoldierLayer)), "d ");
}

TEST_F(Crowd, WideCollidersOnOneLayerAreFoundFromAfar) {
    auto* hole = add("hole", {0, 0}, Physics2D::kDefaultLayer);
    hole->setRadius(30);
    for (int i = 0; i < 100; ++i) add("s", {float(i % 10), float(i / 10)});
    EXPECT_EQ(names({29.5f, 0}, 0.5f), "hole ");
    EXPECT_EQ(names({30.5f, 0}, 0.4f), "");
}

// A dense block makes the grid cover only the block, so the few far colliders beyond it are filed
// in the border cells. Queries cut their rows to the circle's chord: a border row or column must
// still be reached by every circle that reaches what lies beyond it, whichever side, corner or
// slant it comes from, while a few colliders at a time move (the loose list) or all do (rebuild).
TEST(GridBorders, WhatLiesBeyondTheGridIsFoundFromEverySide) {
    World world;
    auto& physics = world.service<Physics2D>();
    Colliders all;
    auto add = [&](Vec2 p, float r) {
        Object* o = world.createObject("c" + std::to_string(all.size()));
        o->setLayer(Physics2D::kSoldierLayer);
        o->transform().setPosition({p.x, p.y, 0});
        auto* c = o->addComponent<CircleCollider2D>();
        c->setRadius(r);
        all.push_back(c);
    };
    for (int i = 0; i < 1600; ++i) add({0.8f * float(i % 40), 0.8f * float(i / 40)}, 0.4f);  // 31.2 square
    // Beyond every side and corner, near and far, a few wide ones among them.
    const Vec2 beyond[] = {{-3, -3}, {34.5f, -2.5f}, {-2.5f, 34}, {35, 35}, {15, -4}, {15, 36}, {-4, 15},
                           {36, 15}, {-900, 16}, {16, 900}, {900, -900}, {-1.2f, 10.3f}, {10.3f, 32.6f}};
    for (size_t k = 0; k < std::size(beyond); ++k) add(beyond[k], k % 4 == 0 ? 2.5f : 0.4f);

    std::vector<CircleCollider2D*> got;
    Rng rng(11);
    int farFound = 0;
    for (int round = 0; round < 6; ++round) {
        for (const Vec2& b : beyond)
            for (int q = 0; q < 8; ++q) {
                // Circles just reaching it from around, from inside the block and from outside.
                const float angle = 0.785398f * float(q) + 0.1f * float(round), r = rng.uniform(0.5f, 7);
                const float dist = r + 0.4f + rng.uniform(-0.6f, 0.3f);
                const Vec2 c = b + Vec2{dist * std::cos(angle), dist * std::sin(angle)};
                auto want = bruteForce(all, c, r, ~0u);
                physics.overlapCircleAll(c, r, ~0u, got);
                ASSERT_EQ(got, want) << "round " << round << " near (" << b.x << ", " << b.y << ") from (" << c.x
                                     << ", " << c.y << ") radius " << r << "\n got  " << describe(got)
                                     << "\n want " << describe(want);
                for (auto* f : got) farFound += f->transform().position().x < -1 || f->transform().position().y < -1;
            }
        // Odd rounds move a few (filed loose until the next rebuild), even rounds move every one.
        for (size_t i = 0; i < all.size(); ++i)
            if (round % 2 == 0 || i % 97 == 0) {
                Transform& t = all[i]->transform();
                const Vec3 p = t.localPosition();
                t.setLocalPosition({p.x + rng.uniform(-0.3f, 0.3f), p.y + rng.uniform(-0.3f, 0.3f), 0});
            }
    }
    EXPECT_GT(farFound, 20) << "the probes should find the colliders beyond the block";
}

// --- layers and bad input ----------------------------------------------------------------------

TEST_F(Crowd, NamedLayers) {
    EXPECT_EQ(physics.nameToLayer("Default"), 0);
    EXPECT_EQ(physics.nameToLayer("hero"), 8);
    EXPECT_EQ(physics.nameToLayer("soldier"), 9);
    EXPECT_EQ(physics.nameToLayer("pk"), 10);
    EXPECT_EQ(physics.nameToLayer("nope"), -1);
    EXPECT_EQ(physics.nameToLayer(""), -1);
    EXPECT_EQ(physics.layerToName(9), "soldier");
    EXPECT_EQ(physics.layerToName(5), "");
    EXPECT_EQ(physics.layerToName(-1), "");
    EXPECT_EQ(physics.layerToName(32), "");
    EXPECT_EQ(Physics2D::maskOf(-1), 0u);
    EXPECT_EQ(Physics2D::maskOf(32), 0u);
    EXPECT_EQ(Physics2D::maskOf(31), 0x80000000u);
    EXPECT_EQ(physics.getMask({"hero", "soldier"}), (1u << 8) | (1u << 9));
    int smoke = physics.addLayer("smoke");
    EXPECT_EQ(smoke, 1);
    EXPECT_EQ(physics.addLayer("smoke"), 1);
    EXPECT_EQ(physics.addLayer("hero"), 8);
    EXPECT_EQ(physics.layerToName(1), "smoke");
    LogCapture log;
    EXPECT_EQ(physics.getMask({"pk", "ghost"}), 1u << 10);
    EXPECT_TRUE(log.contains("ghost"));
    EXPECT_EQ(physics.addLayer(""), -1);
    for (int i = 0; i < 40; ++i) physics.addLayer("extra" + std::to_string(i));
    EXPECT_EQ(physics.addLayer("one too many"), -1);
    EXPECT_TRUE(log.contains("all 32"));
}

TEST_F(Crowd, BadInputIsLoggedAndFindsNothing) {
    add("a", {0, 0});
    auto* stray = add("stray", {0, 0}, 40);
    LogCapture log;
    const float nan = std::nanf("");
    EXPECT_EQ(physics.overlapCircleAll({nan, 0}, 1, ~0u, got), 0);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(physics.overlapCircleAll({INFINITY, 0}, 1, ~0u, got), 0);
    EXPECT_EQ(physics.overlapCircle({0, 0}, -1, ~0u), nullptr);
    EXPECT_EQ(physics.overlapCircle({0, 0}, nan, ~0u), nullptr);
    EXPECT_EQ(log.count("overlap query"), 1) << "logged once, not once per frame";
    EXPECT_EQ(names({0, 0}, 1), "a ") << "the collider on layer 40 is never found";
    EXPECT_TRUE(log.contains("layer 40"));
    stray->object().setLayer(9);
    EXPECT_EQ(names({0, 0}, 1), "a stray ");
    physics.setCellSize(0);
    physics.setCellSize(nan);
    EXPECT_EQ(log.count("cell size"), 2);
    EXPECT_FLOAT_EQ(physics.cellSize(), 1.f);
    // An object at a non-finite place is never found, and does not break the others.
    add("lost", {nan, nan});
    add("far", {INFINITY, 0});
    EXPECT_EQ(names({0, 0}, 1), "a stray ");
    EXPECT_EQ(names({0, 0}, INFINITY), "a stray far ");
    // A NaN radius is named as such (not as a bad layer), and a sound radius brings it back.
    auto* blob = add("blob", {0, 0});
    blob->setRadius(nan);
    EXPECT_EQ(names({0, 0}, 1), "a stray ");
    EXPECT_TRUE(log.contains("\"blob\" has a NaN radius"));
    blob->setRadius(0.5f);
    EXPECT_EQ(names({0, 0}, 1), "a stray blob ");
}

TEST_F(Crowd, IdleQueriesDoNotRefileAndTemplateBuildsWaitForTheirScope) {
    for (int i = 0; i < 10; ++i) add("s", {float(i), 0});
    EXPECT_EQ(physics.indexedCount(), 10);
    world.beginBuild();
    CircleCollider2D* built = add("built", {0, 0});
    EXPECT_EQ(names({0, 0}, 0.1f), "s ") << "not switched on before its build scope closes";
    world.endBuild();
    EXPECT_EQ(names({0, 0}, 0.1f), "s built ");
    EXPECT_EQ(physics.indexedCount(), 11);
    (void)built;
}

}  // namespace

// Only transforms carrying a collider raise the placement epoch the grid watches; a collider must
// still be seen where its uncollided ancestors (or a new parent) put it, and an object without a
// collider moving in between must not hide a later move.
TEST(WatchedPlacement, AncestorsMovesAndReparentingReachTheGrid) {
    World world;
    auto& physics = world.service<Physics2D>();
    Object* parent = world.createObject("parent");
    Object* other = world.createObject("other parent");
    Object* child = world.createObject("child", &parent->transform());
    auto* col = child->addComponent<CircleCollider2D>();
    col->setRadius(0.5f);
    Object* smoke = world.createObject("smoke");  // no collider
    std::vector<CircleCollider2D*> got;
    auto foundAt = [&](Vec2 p) { return physics.overlapCircleAll(p, 0.1f, ~0u, got) == 1 && got[0] == col; };

    ASSERT_TRUE(foundAt({0, 0}));
    parent->transform().setPosition({10, 0, 0});
    EXPECT_TRUE(foundAt({10, 0})) << "the parent's move";
    EXPECT_FALSE(foundAt({0, 0}));
    smoke->transform().setPosition({3, 3, 0});
    parent->transform().setLocalRotation(90);
    child->transform().setLocalPosition({2, 0, 0});
    EXPECT_TRUE(foundAt({10, 2})) << "the child's move after an uncollided one";
    other->transform().setPosition({-20, 5, 0});
    child->transform().setParent(&other->transform(), false);
    EXPECT_TRUE(foundAt({-18, 5})) << "re-parented, keeping its local placement";
    other->transform().setLocalScale({3, 3, 1});
    EXPECT_TRUE(foundAt({-14, 5})) << "the new parent's scale";
    EXPECT_FLOAT_EQ(col->worldRadius(), 1.5f);
}
