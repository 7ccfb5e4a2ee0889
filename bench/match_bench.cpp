// The match step under load, and whole headless matches against the real-time clock.
//
//   MatchStep/N: four crowds of N soldiers each (computers held still so the crowds keep their
//     size), one frame per iteration: the frame step plus the force sweep's share of it; "frame_ms" is
//     the wall time per frame step; MatchStepOneThread/N the same with the force step on one thread.
//   WholeMatch: one seeded bot match from load to its end; "x_realtime" is simulated time over
//     wall time (the standing target is at least 200), "peak_rss_mib" the process's peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "game/crowd/Hero.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/core/Workers.h"
#include "game/foundation/GameWorld.h"
#include "game/match/GameSceneMgr.h"
#include "game/scenes/GameScene.h"

namespace {

struct MatchRig {
    engine::SettingsStore settings;
    std::unique_ptr<engine::World> world;
    explicit MatchRig(GameSceneOptions options, uint64_t seed = 1) {
        GameWorld::setDataDir(SUITSTORM_SOURCE_DATA_DIR);
        GameWorld::setSettings(&settings);
        world = StartMatchWorld(options, seed);
    }
    ~MatchRig() {
        GameSceneMgr::OnMatchEnded = nullptr;
        world.reset();
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
    }
    void step() { world->step(1.f / 60.f); }
};

double peakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Three computers and no zone or holes, so nothing but the crowds' own rules changes their size.
GameSceneOptions StillMatch(int soldiersEach) {
    GameSceneOptions o;
    o.aiCount = 3;
    o.zone = false;
    o.showHoleCount = 0;
    o.initSoldierCount = soldiersEach;
    return o;
}

// Holds the computers still (so the crowds keep their size), plays on to the start, settles the
// crowds, then times one frame per iteration.
void TimeFrames(benchmark::State& state, MatchRig& rig, GameSceneMgr* mgr) {
    for (Hero* h : mgr->heroes())
        if (h->isAI) h->moveSpeed = 0;
    for (int i = 0; i < 400 && !mgr->IsStarted(); ++i) rig.step();
    mgr->totalTime = 1 << 30;  // the clock must not end the run
    for (int i = 0; i < 30; ++i) rig.step();  // let the crowds settle into their flock
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) rig.step();
    const auto stepped = std::chrono::steady_clock::now() - t0;
    int soldiers = 0;
    for (Hero* h : mgr->heroes()) soldiers += h->SoldierCount();
    state.counters["soldiers"] = soldiers;
    state.counters["threads"] = rig.world->service<engine::Workers>().threads();
    // Soldiers stepped per second; its inverse is the cost per soldier (flat when linear).
    state.counters["soldier_frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * soldiers, benchmark::Counter::kIsRate);
    // Milliseconds of wall time per frame step, the figure a 60 Hz frame budget is read against.
    state.counters["frame_ms"] = std::chrono::duration<double, std::milli>(stepped).count() /
                                 static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void MatchStep(benchmark::State& state) {
    MatchRig rig(StillMatch(static_cast<int>(state.range(0))));
    rig.step();  // the setup makes the heroes before the first frame step
    TimeFrames(state, rig, GameSceneMgr::Instance);
}
BENCHMARK(MatchStep)->Arg(25)->Arg(100)->Arg(400)->Arg(1000)->Arg(2500)->Unit(benchmark::kMicrosecond);

// The same with the force step on the game thread alone: the peer MatchStep's worker threads are
// read against in the same run (the match itself is the same either way).
void MatchStepOneThread(benchmark::State& state) {
    MatchRig rig(StillMatch(static_cast<int>(state.range(0))));
    rig.world->service<engine::Workers>().setThreads(1);
    rig.step();
    TimeFrames(state, rig, GameSceneMgr::Instance);
}
BENCHMARK(MatchStepOneThread)->Arg(1000)->Arg(2500)->Unit(benchmark::kMicrosecond);

// The same crowds laid out at constant density: each crowd hex-packed 0.8 apart around its hero,
// the heroes far enough apart that the crowds never touch, and a zone far larger than the map so
// that no bound pulls them together. Only the layout differs from the shipped rules.
void MatchStepSpread(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MatchRig rig(StillMatch(0));
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    rig.step();
    GameSceneMgr::Circle = 1e6f;
    const float spacing = 0.8f;
    const float radius = std::sqrt(static_cast<float>(n) * spacing * spacing * 0.866f / 3.14159f);
    const float d = radius + 2.f;
    const engine::Vec3 centres[] = {{-d, -d, 0}, {d, -d, 0}, {-d, d, 0}, {d, d, 0}};
    int k = 0;
    for (Hero* h : mgr->heroes()) {
        engine::Vec3 c = centres[k++];
        h->trans->setPosition(c);
        int placed = 0;
        for (int row = 0; placed < n; ++row) {
            float y = (static_cast<float>(row / 2) * (row % 2 ? -1.f : 1.f)) * spacing * 0.866f;
            float w = std::sqrt(std::max(0.f, radius * radius - y * y)) + spacing;
            for (float x = -w; x <= w && placed < n; x += spacing) {
                float xx = x + ((row / 2) % 2 ? spacing * 0.5f : 0.f);
                if (std::fabs(xx) < 0.5f && std::fabs(y) < 0.5f) continue;  // the hero stands there
                h->CreateOneSoldier(c + engine::Vec3{xx, y, 0}, false);
                ++placed;
            }
        }
    }
    TimeFrames(state, rig, mgr);
}
BENCHMARK(MatchStepSpread)->Arg(25)->Arg(100)->Arg(250)->Arg(400)->Arg(1000)->Arg(2500)->Unit(benchmark::kMicrosecond);

void WholeMatch(benchmark::State& state) {
    uint64_t frames = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        GameSceneOptions o;
        o.bot = true;
        MatchRig rig(o, seed++);
        bool over = false;
        GameSceneMgr::OnMatchEnded = [&](GameSceneMgr&, HeroDeadWay) { over = true; };
        int f = 0;
        for (; f < 75 * 60 && !over; ++f) rig.step();
        frames += static_cast<uint64_t>(f);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
    state.counters["frames_per_match"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["peak_rss_mib"] = peakRssMiB();
}
BENCHMARK(WholeMatch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
