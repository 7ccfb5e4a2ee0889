// Overlap queries on moving crowds: our grid against Box2D's tree and against the plainest grid
// (bench/PlainGrid.h, rebuilt from scratch every frame), on the same bodies and queries.
//
// The scene: four crowds hex-packed 0.8 apart, each filling a quarter of a square map; N = 2,400
// fills the 36.6 × 36.6 card table, other N get a map scaled to the same density. Every collider
// (radius 0.4, layer "soldier") moves every frame: its crowd drifts around a small circle and each
// soldier jitters. Positions are computed as the frame goes, as a game's steering would: a table
// of every position of a 32-frame cycle would be 2.5 MB at N = 10,000, and streaming it through
// the cache would weigh on the contestants more than their own data. Each frame then asks N/8
// queries (the game asks two per soldier, spread over frames) centred on soldiers, radius 4.5 and 6
// in turn, with the game's character mask.
//
// The moves are the game's, not the index's: each frame they are written once, untimed, into the
// engine's transforms (real scene objects with circle colliders), and every contestant is then
// timed on what it needs to answer that frame's queries from those transforms. For us: the grid's
// refresh (the first query does it) and the queries; for the plain grid: reading every
// transform's world position into its arrays, the rebuild from scratch and the queries; for
// Box2D: SetTransform on every body from the same positions, then QueryAABB over each query's box
// with the exact centre-distance test in the callback. The peers read a position the way the
// game's own crowd code does (a root transform's local fields, which are its world placement).
// Box2D's pair finding (its world step) is left out of its time. No contestant's results need a
// particular order.
//
// Before timing, at every size of every benchmark, every query of every frame of the cycle is
// answered by each contestant and by brute force (every collider whose x lies within reach of the
// query, tested with the same exact formula), and the sets compared after sorting. Any difference
// stops the benchmark and makes the binary exit 1.
//
//   OverlapInterleaved/N  one frame of each contestant per iteration, in rotating order, each
//                         timed on its own: ours_ns_per_query, box2d_ns_per_query,
//                         plain_ns_per_query, ratio (Box2D over ours), ratio_plain (plain over ours)
//   OverlapOurs/N, OverlapBox2D/N, OverlapPlain/N   one frame per iteration, for the per-N table
//   OverlapScaling        our cost per query (upkeep included, moves not) from N = 2,500 to 80,000,
//                         interleaved across N, and the plain grid's beside it (ratio_plain_N);
//                         slope is the least-squares slope of log(frame cost) against log(N) (1 is
//                         a flat cost per query), slope_per_result the same against log(colliders
//                         found per frame)
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/PlainGrid.h"
#include "engine/core/Workers.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"

namespace {

using engine::CircleCollider2D;
using engine::Physics2D;
using engine::Vec2;

constexpr float kSpacing = 0.8f;
constexpr float kRadius = 0.4f;
constexpr float kMapAt2400 = 36.6f;
constexpr int kCycle = 32;  // frames of motion and queries before they repeat
constexpr int kJitters = 1024;

struct Query {
    Vec2 center;
    float radius;
};

// Motion and queries for every frame of the cycle, shared by both contestants.
struct Crowds {
    int n = 0;
    float map = 0;
    std::vector<Vec2> base;                   // hex-packed rest positions, crowd after crowd
    int crowdStart[5] = {};                   // crowd k holds colliders [crowdStart[k], crowdStart[k + 1])
    Vec2 drift[kCycle][4];                    // each crowd's offset in each frame
    Vec2 jitter[kJitters];                    // small per-soldier offsets, drawn once
    std::vector<std::vector<Query>> queries;  // [frame]

    // Calls fn(i, position) for every collider in frame f, in index order.
    template <class Fn>
    void forEach(int f, Fn&& fn) const {
        for (int k = 0; k < 4; ++k) {
            const Vec2 d = drift[f][k];
            for (int i = crowdStart[k]; i < crowdStart[k + 1]; ++i)
                fn(i, base[static_cast<size_t>(i)] + d + jitter[(i + 37 * f) & (kJitters - 1)]);
        }
    }
    std::vector<Vec2> positions(int f) const {
        std::vector<Vec2> at(static_cast<size_t>(n));
        forEach(f, [&](int i, Vec2 p) { at[static_cast<size_t>(i)] = p; });
        return at;
    }

    explicit Crowds(int count) : n(count) {
        map = kMapAt2400 * std::sqrt(static_cast<float>(count) / 2400.f);
        const float half = map / 2;
        std::mt19937 rng(static_cast<uint32_t>(count));
        std::uniform_real_distribution<float> unit(-1.f, 1.f);
        // Each crowd: the hex-lattice points of its quarter nearest the quarter's centre.
        for (int k = 0; k < 4; ++k) {
            const int size = count / 4 + (k < count % 4 ? 1 : 0);
            const float x0 = (k & 1) ? 0.f : -half, y0 = (k & 2) ? 0.f : -half;
            const Vec2 mid{x0 + half / 2, y0 + half / 2};
            std::vector<Vec2> pts;
            const float rowStep = kSpacing * std::sqrt(3.f) / 2;
            for (int row = 0; y0 + (row + 0.5f) * rowStep < y0 + half * 1.2f; ++row)
                for (int col = 0; x0 + (col + 0.5f) * kSpacing < x0 + half * 1.2f; ++col)
                    pts.push_back({x0 + (col + 0.25f + 0.5f * (row & 1)) * kSpacing, y0 + (row + 0.5f) * rowStep});
            std::sort(pts.begin(), pts.end(), [&](Vec2 a, Vec2 b) {
                float da = (a - mid).sqrMagnitude(), db = (b - mid).sqrMagnitude();
                return da != db ? da < db : (a.x != b.x ? a.x < b.x : a.y < b.y);
            });
            pts.resize(static_cast<size_t>(size));
            base.insert(base.end(), pts.begin(), pts.end());
            crowdStart[k + 1] = crowdStart[k] + size;
        }
        for (Vec2& j : jitter) j = {0.03f * unit(rng), 0.03f * unit(rng)};
        queries.resize(kCycle);
        const int perFrame = std::max(1, count / 8);
        std::uniform_int_distribution<int> pick(0, count - 1);
        for (int f = 0; f < kCycle; ++f) {
            const float phase = 6.2831853f * f / kCycle;
            for (int k = 0; k < 4; ++k) {
                const float amount = 0.5f, turn = phase + 1.5707963f * k;
                drift[f][k] = {amount * std::cos(turn), amount * std::sin(turn)};
            }
            const std::vector<Vec2> at = positions(f);
            for (int q = 0; q < perFrame; ++q)
                queries[f].push_back({at[static_cast<size_t>(pick(rng))], (q & 1) ? 6.f : 4.5f});
        }
    }
};

// Our side: real scene objects with circle colliders in an engine world.
struct Ours {
    engine::World world;
    Physics2D& physics = world.service<Physics2D>();
    std::vector<engine::Transform*> transforms;
    std::unordered_map<const CircleCollider2D*, uint64_t> ids;
    std::vector<CircleCollider2D*> out;
    uint32_t mask = Physics2D::maskOf(Physics2D::kHeroLayer) | Physics2D::maskOf(Physics2D::kSoldierLayer);

    explicit Ours(const Crowds& c) {
        // The peers answer on one thread, and so does ours here: the grid's change scan would
        // otherwise be spread over the world's worker threads.
        world.service<engine::Workers>().setThreads(1);
        for (int i = 0; i < c.n; ++i) {
            engine::Object* o = world.createObject("soldier");
            o->setLayer(Physics2D::kSoldierLayer);
            o->transform().setPosition({c.base[i].x, c.base[i].y, 0});
            auto* col = o->addComponent<CircleCollider2D>();
            col->setRadius(kRadius);
            transforms.push_back(&o->transform());
            ids[col] = static_cast<uint64_t>(i);
        }
        out.reserve(1024);
    }
    // The game's moves for frame f, written into the transforms: untimed, shared by all three.
    void move(const Crowds& c, int f) {
        engine::Transform* const* t = transforms.data();
        c.forEach(f, [t](int i, Vec2 p) { t[i]->setPosition({p.x, p.y, 0}); });
    }
    // Where collider i is, read as the game's crowd code reads a position (a root's local fields
    // are its world placement): what the peers build their indexes from.
    Vec2 at(int i) const {
        const engine::Transform& t = *transforms[static_cast<size_t>(i)];
        const engine::Vec3 p = t.parent() ? t.position() : t.localPosition();
        return {p.x, p.y};
    }
    // One frame's queries after the move; returns the number of hits so nothing is optimised
    // away. With `keepNs`, the time of the refresh (which the first query would do) is added to it.
    uint64_t frame(const Crowds& c, int f, double* keepNs = nullptr) {
        if (keepNs) {
            const auto t0 = std::chrono::steady_clock::now();
            physics.indexedCount();
            *keepNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        }
        uint64_t hits = 0;
        for (const Query& q : c.queries[f]) hits += static_cast<uint64_t>(physics.overlapCircleAll(q.center, q.radius, mask, out));
        return hits;
    }
    // The query's answer as collider indices, in the order given.
    void answer(const Query& q, std::vector<uint32_t>& found) {
        physics.overlapCircleAll(q.center, q.radius, mask, out);
        found.clear();
        for (auto* col : out) found.push_back(static_cast<uint32_t>(ids.at(col)));
    }
};

// Box2D's side: one kinematic body with one circle fixture per collider.
struct Box2DSide {
    b2World world{b2Vec2(0, 0)};
    std::vector<b2Body*> bodies;
    std::vector<b2Body*> out;
    uint16 mask = (1u << 8) | (1u << 9);
    int frames = 0;

    struct Collect final : b2QueryCallback {
        Vec2 q;
        float r = 0;
        uint16 mask = 0;
        std::vector<b2Body*>* out = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            if (!(f->GetFilterData().categoryBits & mask)) return true;
            b2Body* b = f->GetBody();
            const b2Vec2& p = b->GetPosition();
            const float dx = p.x - q.x, dy = p.y - q.y, rr = r + f->GetShape()->m_radius;
            if (dx * dx + dy * dy <= rr * rr) out->push_back(b);
            return true;
        }
    };

    explicit Box2DSide(const Crowds& c) {
        b2CircleShape circle;
        circle.m_radius = kRadius;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.filter.categoryBits = 1u << 9;
        fd.filter.maskBits = 0;  // no contacts: only the broad phase matters here
        for (int i = 0; i < c.n; ++i) {
            b2BodyDef bd;
            bd.type = b2_kinematicBody;
            bd.position.Set(c.base[i].x, c.base[i].y);
            bd.userData.pointer = static_cast<uintptr_t>(i);
            b2Body* b = world.CreateBody(&bd);
            b->CreateFixture(&fd);
            bodies.push_back(b);
        }
        out.reserve(1024);
        world.Step(0, 0, 0);
    }
    uint64_t query(const Query& q) {
        Collect cb;
        cb.q = q.center;
        cb.r = q.radius;
        cb.mask = mask;
        cb.out = &out;
        out.clear();
        b2AABB box;
        box.lowerBound.Set(q.center.x - q.radius, q.center.y - q.radius);
        box.upperBound.Set(q.center.x + q.radius, q.center.y + q.radius);
        world.QueryAABB(&cb, box);
        return out.size();
    }
    // Every proxy moved to where the engine's transforms now are.
    void move(const Ours& scene) {
        b2Body* const* b = bodies.data();
        for (int i = 0, n = static_cast<int>(bodies.size()); i < n; ++i) {
            const Vec2 p = scene.at(i);
            b[i]->SetTransform(b2Vec2(p.x, p.y), 0);
        }
    }
    uint64_t frame(const Crowds& c, const Ours& scene, int f, double* keepNs = nullptr) {
        const auto t0 = std::chrono::steady_clock::now();
        move(scene);
        if (keepNs) *keepNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        uint64_t hits = 0;
        for (const Query& q : c.queries[f]) hits += query(q);
        return hits;
    }
    // Box2D keeps a list of moved proxies until its world step looks for new pairs; emptying it
    // now and then, outside the timed part, keeps it from growing without bound.
    void settle() {
        if (++frames % kCycle == 0) world.Step(0, 0, 0);
    }
    void answer(const Query& q, std::vector<uint32_t>& found) {
        query(q);
        found.clear();
        for (b2Body* b : out) found.push_back(static_cast<uint32_t>(b->GetUserData().pointer));
    }
};

// The plain grid's side: the transforms' positions read into its arrays, then the rebuild and the
// queries.
struct PlainSide {
    bench::PlainGrid grid;
    std::vector<uint32_t> out;
    int n = 0;

    explicit PlainSide(const Crowds& c) : grid(c.n, kRadius, c.map / 2, 1.0f), n(c.n) { out.reserve(1024); }
    void move(const Ours& scene) {
        for (int i = 0; i < n; ++i) grid.place(i, scene.at(i));
        grid.rebuild();
    }
    uint64_t frame(const Crowds& c, const Ours& scene, int f, double* keepNs = nullptr) {
        const auto t0 = std::chrono::steady_clock::now();
        move(scene);
        if (keepNs) *keepNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        uint64_t hits = 0;
        for (const Query& q : c.queries[f]) hits += grid.query(q.center, q.radius, out);
        return hits;
    }
    void answer(const Query& q, std::vector<uint32_t>& found) {
        grid.query(q.center, q.radius, out);
        found = out;
    }
};

// Brute force over one frame's positions: every collider whose x lies within reach of the query
// (a sweep over the colliders sorted by x, with a margin far above rounding) gets the exact test.
// Nothing else can overlap, so this is every collider tested, minus those that plainly cannot.
struct BruteForce {
    std::vector<Vec2> at;
    std::vector<uint32_t> byX;
    BruteForce(const Crowds& c, int f) : at(c.positions(f)), byX(static_cast<size_t>(c.n)) {
        for (uint32_t i = 0; i < byX.size(); ++i) byX[i] = i;
        std::sort(byX.begin(), byX.end(), [&](uint32_t a, uint32_t b) { return at[a].x < at[b].x || (at[a].x == at[b].x && a < b); });
    }
    // Every overlapping collider, in ascending index (creation) order.
    void answer(const Query& q, std::vector<uint32_t>& found) const {
        found.clear();
        const float rr = q.radius + kRadius, margin = 0.01f + rr * 1e-3f;
        auto first = std::lower_bound(byX.begin(), byX.end(), q.center.x - rr - margin,
                                      [&](uint32_t i, float x) { return at[i].x < x; });
        for (auto it = first; it != byX.end() && at[*it].x <= q.center.x + rr + margin; ++it) {
            const float dx = at[*it].x - q.center.x, dy = at[*it].y - q.center.y;
            if (dx * dx + dy * dy <= rr * rr) found.push_back(*it);
        }
        std::sort(found.begin(), found.end());
    }
};

void settleIfBox(Box2DSide& box) { box.settle(); }
void settleIfBox(PlainSide&) {}

// Every query of the cycle answered by each contestant and by brute force; false (the benchmark
// stopped, the run marked failed) on any difference. Ours must also come in creation order.
template <class... Sides>
bool sameAnswers(benchmark::State& state, const Crowds& c, Ours& ours, Sides&... peers) {
    const std::string size = " at N = " + std::to_string(c.n);
    std::vector<uint32_t> want, got;
    for (int f = 0; f < kCycle; ++f) {
        ours.move(c, f);
        (peers.move(ours), ...);
        const BruteForce brute(c, f);
        for (const Query& q : c.queries[f]) {
            brute.answer(q, want);
            ours.answer(q, got);
            std::sort(got.begin(), got.end());
            if (got != want) {
                bench::fail(state, "our result set differs from brute force" + size);
                return false;
            }
            bool peersAgree = true;
            auto check = [&](auto& peer) {
                peer.answer(q, got);
                std::sort(got.begin(), got.end());
                peersAgree = peersAgree && got == want;
            };
            (check(peers), ...);
            if (!peersAgree) {
                bench::fail(state, "a peer's result set differs from brute force" + size);
                return false;
            }
        }
        (settleIfBox(peers), ...);
    }
    return true;
}

struct Rig {
    Crowds crowds;
    Ours ours;
    Box2DSide box;
    PlainSide plain;
    explicit Rig(int n) : crowds(n), ours(crowds), box(crowds), plain(crowds) {}
    size_t queriesPerFrame() const { return crowds.queries[0].size(); }
    bool check(benchmark::State& state) { return sameAnswers(state, crowds, ours, box, plain); }
};

using Clock = std::chrono::steady_clock;

void OverlapInterleaved(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    if (!rig.check(state)) return;
    double ns[3] = {}, keepNs[3] = {};
    uint64_t hits[3] = {}, frames = 0;
    int f = 0;
    for (auto _ : state) {
        rig.ours.move(rig.crowds, f);  // the game's moves, untimed, for all three
        // Who goes first rotates, so none of the three always finds the caches left by the same other.
        for (int turn = 0; turn < 3; ++turn) {
            const int who = static_cast<int>((frames + static_cast<uint64_t>(turn)) % 3);
            const auto t0 = Clock::now();
            if (who == 0)
                hits[0] += rig.ours.frame(rig.crowds, f, &keepNs[0]);
            else if (who == 1)
                hits[1] += rig.box.frame(rig.crowds, rig.ours, f, &keepNs[1]);
            else
                hits[2] += rig.plain.frame(rig.crowds, rig.ours, f, &keepNs[2]);
            ns[who] += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        }
        rig.box.settle();
        ++frames;
        f = (f + 1) % kCycle;
    }
    if (hits[0] != hits[1] || hits[0] != hits[2]) {
        bench::fail(state, "the contestants found different numbers of colliders at N = " + std::to_string(rig.crowds.n));
        return;
    }
    const double queries = static_cast<double>(frames) * static_cast<double>(rig.queriesPerFrame());
    state.counters["ours_ns_per_query"] = ns[0] / queries;
    state.counters["box2d_ns_per_query"] = ns[1] / queries;
    state.counters["plain_ns_per_query"] = ns[2] / queries;
    state.counters["ratio"] = ns[1] / ns[0];
    state.counters["ratio_plain"] = ns[2] / ns[0];
    // Of each frame, the part spent bringing the index up to date with the moved transforms.
    state.counters["ours_keep_us_per_frame"] = keepNs[0] / static_cast<double>(frames) / 1000.0;
    state.counters["box2d_keep_us_per_frame"] = keepNs[1] / static_cast<double>(frames) / 1000.0;
    state.counters["plain_keep_us_per_frame"] = keepNs[2] / static_cast<double>(frames) / 1000.0;
    state.counters["box2d_tree_height"] = rig.box.world.GetTreeHeight();
    state.counters["hits_per_query"] = static_cast<double>(hits[0]) / queries;
    state.counters["queries_per_frame"] = static_cast<double>(rig.queriesPerFrame());
}
BENCHMARK(OverlapInterleaved)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// What a frame is made of: everything, only the queries (nothing moves), or only the index upkeep
// after the moves (our refresh, the plain grid's reading and rebuild, Box2D's proxy moves). The
// moves themselves are made with the timer paused.
enum Part { kWholeFrame, kQueriesOnly, kMovesOnly };
enum Who { kOurs, kBox2D, kPlain };

template <Who kWho, Part kPart = kWholeFrame>
void OverlapSide(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    if (!rig.check(state)) return;
    rig.box.world.Step(0, 0, 0);
    uint64_t hits = 0;
    int f = 0;
    for (auto _ : state) {
        if constexpr (kPart != kQueriesOnly) {
            state.PauseTiming();
            rig.ours.move(rig.crowds, f);
            state.ResumeTiming();
        }
        if constexpr (kPart == kWholeFrame) {
            if constexpr (kWho == kOurs) hits += rig.ours.frame(rig.crowds, f);
            if constexpr (kWho == kBox2D) hits += rig.box.frame(rig.crowds, rig.ours, f);
            if constexpr (kWho == kPlain) hits += rig.plain.frame(rig.crowds, rig.ours, f);
        } else if constexpr (kPart == kQueriesOnly) {
            for (const Query& q : rig.crowds.queries[f]) {
                if constexpr (kWho == kOurs)
                    hits += static_cast<uint64_t>(rig.ours.physics.overlapCircleAll(q.center, q.radius, rig.ours.mask, rig.ours.out));
                if constexpr (kWho == kBox2D) hits += rig.box.query(q);
                if constexpr (kWho == kPlain) hits += rig.plain.grid.query(q.center, q.radius, rig.plain.out);
            }
        } else {
            if constexpr (kWho == kOurs) hits += static_cast<uint64_t>(rig.ours.physics.indexedCount());
            if constexpr (kWho == kBox2D) rig.box.move(rig.ours);
            if constexpr (kWho == kPlain) rig.plain.move(rig.ours);
        }
        if constexpr (kWho == kBox2D && kPart != kQueriesOnly) {
            state.PauseTiming();
            rig.box.settle();
            state.ResumeTiming();
        }
        f = (f + 1) % kCycle;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["ns_per_query"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(rig.queriesPerFrame()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void OverlapOurs(benchmark::State& state) { OverlapSide<kOurs>(state); }
void OverlapBox2D(benchmark::State& state) { OverlapSide<kBox2D>(state); }
void OverlapPlain(benchmark::State& state) { OverlapSide<kPlain>(state); }
BENCHMARK(OverlapOurs)->Arg(250)->Arg(1000)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapBox2D)->Arg(250)->Arg(1000)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapPlain)->Arg(250)->Arg(1000)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);
void OverlapOursQueriesOnly(benchmark::State& state) { OverlapSide<kOurs, kQueriesOnly>(state); }
void OverlapBox2DQueriesOnly(benchmark::State& state) { OverlapSide<kBox2D, kQueriesOnly>(state); }
void OverlapPlainQueriesOnly(benchmark::State& state) { OverlapSide<kPlain, kQueriesOnly>(state); }
void OverlapOursMovesOnly(benchmark::State& state) { OverlapSide<kOurs, kMovesOnly>(state); }
void OverlapBox2DMovesOnly(benchmark::State& state) { OverlapSide<kBox2D, kMovesOnly>(state); }
void OverlapPlainMovesOnly(benchmark::State& state) { OverlapSide<kPlain, kMovesOnly>(state); }
BENCHMARK(OverlapOursQueriesOnly)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapBox2DQueriesOnly)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapPlainQueriesOnly)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapOursMovesOnly)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapBox2DMovesOnly)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapPlainMovesOnly)->Arg(2400)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Cost per query (upkeep included) as N grows at constant density; from 2,500 on the map is wider
// than every query. Measured round-robin across N so machine noise spreads evenly, the best round
// of each N kept. The plain grid runs beside ours at every N, for ratio_plain_N.
void OverlapScaling(benchmark::State& state) {
    const int sizes[] = {2500, 5000, 10000, 20000, 40000, 80000};
    constexpr size_t kSizes = std::size(sizes);
    std::vector<std::unique_ptr<Crowds>> crowds;
    std::vector<std::unique_ptr<Ours>> ours;
    std::vector<std::unique_ptr<PlainSide>> plain;
    for (int n : sizes) {
        crowds.push_back(std::make_unique<Crowds>(n));
        ours.push_back(std::make_unique<Ours>(*crowds.back()));
        plain.push_back(std::make_unique<PlainSide>(*crowds.back()));
        if (!sameAnswers(state, *crowds.back(), *ours.back(), *plain.back())) return;
    }
    std::vector<double> best(kSizes, 1e300), bestKeep(kSizes, 1e300), bestPlain(kSizes, 1e300), hitsPerQuery(kSizes);
    uint64_t warm = 0, oursHits = 0, plainHits = 0;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round)
            for (size_t k = 0; k < kSizes; ++k) {
                // Enough frames for a few milliseconds at every N.
                const int frames = std::max(4, 200000 / sizes[k]);
                const double queries = static_cast<double>(crowds[k]->queries[0].size());
                // One frame untimed first: the other sizes ran in between and left the caches
                // holding their scenes, not this one. Each timed frame starts after the game's
                // moves for it are written, untimed.
                Ours& us = *ours[k];
                const Crowds& c = *crowds[k];
                auto timed = [&](auto&& side) {
                    double ns = 0;
                    for (int f = 0; f < frames; ++f) {
                        us.move(c, f % kCycle);
                        const auto t0 = Clock::now();
                        side(f % kCycle);
                        ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
                    }
                    return ns;
                };
                us.move(c, kCycle - 1);
                warm += us.frame(c, kCycle - 1);
                uint64_t h = 0;
                double ns = timed([&](int f) { h += us.frame(c, f); });
                best[k] = std::min(best[k], ns / frames / queries);
                oursHits += h;
                hitsPerQuery[k] = static_cast<double>(h) / frames / queries;
                // The upkeep alone (the refresh), timed apart so the frame figure stays clean.
                double keep = 0;
                timed([&](int f) { us.frame(c, f, &keep); });
                bestKeep[k] = std::min(bestKeep[k], keep / frames);
                us.move(c, kCycle - 1);
                warm += plain[k]->frame(c, us, kCycle - 1);
                ns = timed([&](int f) { plainHits += plain[k]->frame(c, us, f); });
                bestPlain[k] = std::min(bestPlain[k], ns / frames / queries);
            }
    }
    benchmark::DoNotOptimize(warm);
    if (oursHits != plainHits) {
        bench::fail(state, "the scaling run's two grids found different numbers of colliders");
        return;
    }
    // Least-squares slope of log(frame cost) against log(x). Queries per frame grow with N, so a
    // flat cost per query is a slope of 1 against N.
    auto frameCost = [&](size_t k) { return best[k] * static_cast<double>(crowds[k]->queries[0].size()); };
    auto slopeAgainst = [&](auto x) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const double m = static_cast<double>(kSizes);
        for (size_t k = 0; k < kSizes; ++k) {
            const double lx = std::log(x(k)), ly = std::log(frameCost(k));
            sx += lx;
            sy += ly;
            sxx += lx * lx;
            sxy += lx * ly;
        }
        return (m * sxy - sx * sy) / (m * sxx - sx * sx);
    };
    for (size_t k = 0; k < kSizes; ++k) {
        const std::string n = std::to_string(sizes[k]);
        state.counters["ns_per_query_" + n] = best[k];
        state.counters["plain_ns_per_query_" + n] = bestPlain[k];
        state.counters["ratio_plain_" + n] = bestPlain[k] / best[k];
        state.counters["keep_ns_per_collider_" + n] = bestKeep[k] / sizes[k];
        state.counters["hits_per_query_" + n] = hitsPerQuery[k];
        state.counters["ns_per_result_" + n] = best[k] / hitsPerQuery[k];
    }
    state.counters["slope"] = slopeAgainst([&](size_t k) { return static_cast<double>(sizes[k]); });
    state.counters["slope_per_result"] = slopeAgainst([&](size_t k) { return hitsPerQuery[k] * static_cast<double>(crowds[k]->queries[0].size()); });
}
BENCHMARK(OverlapScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
