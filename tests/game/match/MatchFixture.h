// A real match scene in a fresh world, stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "game/audio/AudioManager.h"
#include "game/crowd/Hero.h"
#include "game/crowd/Soldier.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"
#include "game/match/GameSceneMgr.h"
#include "game/scenes/GameScene.h"
#include "game/screens/GameUICtr.h"

struct MatchFixture : ::testing::Test {
    std::unique_ptr<engine::World> world;
    engine::SettingsStore settings;  // in memory: a first run
    // Every sound the audio manager started since the match world began, by kind and path.
    std::map<std::pair<AudioManager::SoundKind, std::string>, int> heardSounds;

    void SetUp() override {
        GameWorld::setDataDir(SUITSTORM_SOURCE_DATA_DIR);
        GameWorld::setSettings(&settings);
    }
    void TearDown() override {
        GameSceneMgr::OnMatchEnded = nullptr;
        world.reset();
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
        CurrentGameSceneOptions() = GameSceneOptions{};
    }
    void start(GameSceneOptions options = {}, uint64_t seed = 1) {
        world = StartMatchWorld(options, seed);
        heardSounds.clear();
        if (AudioManager* a = AudioManager::Instance())
            a->soundStarted().subscribe([this](const AudioManager::SoundStarted& s) { ++heardSounds[{s.kind, s.path}]; });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(1.f / 60.f);
    }
    // Steps until play has begun (the intro is 0.75 s + 1.5 s).
    void untilPlay() {
        for (int i = 0; i < 400 && !mgr()->IsStarted(); ++i) frames(1);
        ASSERT_TRUE(mgr()->IsStarted());
    }
    GameSceneMgr* mgr() const { return GameSceneMgr::Instance; }
    GameUICtr* ui() const { return GameUICtr::Instance; }
    AudioManager* audio() const { return AudioManager::Instance(); }
    // How many times the effect was really played (not merely asked for).
    int heardEffect(const std::string& path) const {
        auto it = heardSounds.find({AudioManager::SoundKind::Effect, path});
        return it == heardSounds.end() ? 0 : it->second;
    }
    Hero* me() const { return mgr()->Me(); }
    Hero* ai(int k) const {
        int seen = 0;
        for (Hero* h : mgr()->heroes())
            if (h->isAI && seen++ == k) return h;
        return nullptr;
    }
    // Keeps the computer heroes where they stand, so crowds meet only when a test makes them.
    void freezeComputers() {
        for (Hero* h : mgr()->heroes())
            if (h->isAI) h->moveSpeed = 0;
    }
    Soldier* soldierOf(Hero* h, int i) const { return h->_soldiers.at(static_cast<size_t>(i)).get(); }
};
