// A headless world with the shipped sounds, its audio manager and what that manager started.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "game/foundation/GameWorld.h"

struct AudioFixture : ::testing::Test {
    std::unique_ptr<engine::World> world;
    std::vector<AudioManager::SoundStarted> started;

    void SetUp() override { makeWorld(1); }
    void TearDown() override {
        world.reset();
        GameWorld::set(nullptr);
    }
    void makeWorld(uint64_t seed) {
        world.reset();
        world = std::make_unique<engine::World>(engine::World::Options{seed, true});
        GameWorld::set(world.get());
        world->service<engine::Paths>().setShippedDataDir(SUITSTORM_SOURCE_DATA_DIR);
        started.clear();
        audio()->soundStarted().subscribe([this](const AudioManager::SoundStarted& s) { started.push_back(s); });
    }

    AudioManager* audio() const { return AudioManager::Instance(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(1.f / 60.f);
    }
    // Frames of 1/60 s that cover `seconds`.
    static int framesFor(double seconds) { return static_cast<int>(std::ceil(seconds * 60 - 1e-6)); }
    void untilNextFixedStep() {
        uint64_t before = world->fixedStepCount();
        while (world->fixedStepCount() == before) frames(1);
    }

    // The sound objects under the manager, and the source on the one of that name (effects are
    // named after paths, so the name is matched whole, never read as a path of children).
    int childCount() const {
        int n = 0;
        for (engine::Transform* c : audio()->transform().children()) n += c->object().destroyed() ? 0 : 1;
        return n;
    }
    engine::AudioSource* sourceOf(const std::string& objectName) const {
        for (engine::Transform* c : audio()->transform().children())
            if (!c->object().destroyed() && c->object().name() == objectName)
                return c->object().getComponent<engine::AudioSource>();
        return nullptr;
    }
};
