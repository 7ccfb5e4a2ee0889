// Drawing a crowd of 10,000 sprites through the offscreen GL ES context, one frame per iteration.
//
//   RenderCrowd/atlas:        every sprite from one 4-cell atlas, spread over the view in random
//                             sorting orders and depths (z = 0.01 y): the batcher's case.
//   RenderCrowd/alternating:  the peer: the same scene, but neighbours in draw order alternate
//                             between two textures, so every sprite is a draw call of its own.
//   BuildFrame/atlas:         the CPU share alone: sorting and batching, no GL.
// Counters: draw_calls, triangles and overdraw (pixels the triangles cover over the screen's) per
// frame, texture_mib resident. glFinish ends each frame so the GPU's work is inside the time.
//
// Latest run (Mesa llvmpipe, 720 x 1280, shared machine under load; medians of 3):
//   RenderCrowd/atlas        96 ms wall, 22 ms CPU   draw_calls = 1
//   RenderCrowd/alternating 268 ms wall, 236 ms CPU  draw_calls = 10,000   (2.8x the atlas wall time)
//   BuildFrame/atlas        3.7 ms                   (sorting and batching: ~4 % of the atlas frame)
// On the software rasteriser the atlas frame is fill-bound; the peer shows what batching saves.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace {

constexpr int kSprites = 10000;

struct CrowdRig {
    engine::World world;
    std::unique_ptr<engine::App> app;

    CrowdRig(bool alternating, bool withGl) {
        engine::setLogLevel(engine::LogLevel::Warning);
        if (withGl) {
            engine::AppOptions o;
            o.headless = true;
            o.drawHeadless = true;
            app = std::make_unique<engine::App>(world, o);
        }
        engine::Renderer& r = world.service<engine::Renderer>();
        r.setSortingLayers({"Default", "Map", "Character", "UI"});
        engine::Object* cam = world.createObject("cam");
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<engine::Camera>()->setOrthographicSize(6.4f);

        auto atlas = engine::Texture::solid(128, 32, {0.8f, 0.7f, 0.6f, 1});
        auto other = engine::Texture::solid(32, 32, {0.3f, 0.5f, 0.9f, 1});
        engine::SpritePtr cells[4], alt = engine::Sprite::whole(other, {0.5f, 0.5f}, 100.f, "alt");
        const char* names[4] = {"c0", "c1", "c2", "c3"};  // ("c" + to_string trips a gcc 12 false alarm at -O3)
        for (int i = 0; i < 4; ++i)
            cells[i] = engine::Sprite::create(atlas, {32.f * i, 0, 32, 32}, {0.5f, 0.5f}, 100.f, names[i]);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> x(-3.5f, 3.5f), y(-6.3f, 6.3f);
        for (int i = 0; i < kSprites; ++i) {
            engine::Object* o = world.createObject("s");
            float py = y(rng);
            o->transform().setPosition({x(rng), py, 0.01f * py});
            auto* s = o->addComponent<engine::SpriteRenderer>();
            s->setSortingLayerName("Character");
            // Distinct orders put the sprites in creation order, so alternating textures really
            // alternate in the draw list.
            s->setSortingOrder(alternating ? i : static_cast<int>(rng() % 10));
            s->setSprite(alternating && i % 2 ? alt : cells[rng() % 4]);
        }
    }
    bool drawing() const { return app && app->drawing(); }
};

void RenderCrowd(benchmark::State& state, bool alternating) {
    CrowdRig rig(alternating, true);
    if (!rig.drawing()) {
        state.SkipWithError("no offscreen GL context (EGL) here");
        return;
    }
    rig.world.step(1.f / 60.f);  // first upload outside the timing
    glFinish();
    for (auto _ : state) {
        rig.world.step(1.f / 60.f);
        glFinish();
    }
    const engine::Renderer& r = rig.world.service<engine::Renderer>();
    state.counters["draw_calls"] = r.drawCalls();
    state.counters["triangles"] = r.stats().triangles;
    state.counters["overdraw"] = r.stats().shadedPixels / (static_cast<double>(r.screenWidth()) * r.screenHeight());
    state.counters["texture_mib"] = static_cast<double>(r.stats().textureBytes) / (1024.0 * 1024.0);
    state.counters["sprites"] = kSprites;
}

void BuildFrame(benchmark::State& state) {
    CrowdRig rig(false, false);
    engine::Renderer& r = rig.world.service<engine::Renderer>();
    for (auto _ : state) benchmark::DoNotOptimize(r.buildFrame().vertices().data());
    state.counters["draw_calls"] = r.drawCalls();
}

BENCHMARK_CAPTURE(RenderCrowd, atlas, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderCrowd, alternating, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildFrame)->Name("BuildFrame/atlas")->Unit(benchmark::kMillisecond);

}  // namespace
