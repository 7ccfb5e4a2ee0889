// A fresh headless world with the screens' templates and scenes, a first-run settings store, the
// shipped configuration, a platform double recording its calls and a count of the sounds played.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/audio/AudioManager.h"
#include "game/crowd/InputUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/platform/Screen.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/recording_sdk_impl.h"
#include "game/scenes/ScreenScenes.h"
#include "game/screens/HomeUICtr.h"
#include "game/screens/Loading.h"

struct ScreensWorld : ::testing::Test {
    sdk_test::InstallRecordingImpl sdk;
    engine::SettingsStore settings;  // in memory: a first run
    std::unique_ptr<engine::World> world;
    std::map<std::string, int> effects;  // effects heard, by path

    void SetUp() override {
        GameWorld::setDataDir(SUITSTORM_SOURCE_DATA_DIR);
        GameWorld::setSettings(&settings);
        InputUtil::isOnUI = false;
        HomeUICtr::haveNewSkinUnlock = false;
    }
    void TearDown() override {
        world.reset();
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
        InputUtil::isOnUI = false;
        HomeUICtr::haveNewSkinUnlock = false;
    }
    // The world, with the screen size given and the configuration read (as the program does).
    void make(int width = 720, int height = 1280, bool loadConfig = true) {
        world = std::make_unique<engine::World>(engine::World::Options{1, true});
        GameWorld::set(world.get());
        world->service<engine::Screen>().set(width, height);
        RegisterScreenTemplates(*world);
        world->registerScene("LoadingScene", 2, BuildLoadingScene);
        if (loadConfig) GameUtil::CreateLoaded();
        if (AudioManager* a = AudioManager::Instance())
            a->soundStarted().subscribe([this](const AudioManager::SoundStarted& s) {
                if (s.kind == AudioManager::SoundKind::Effect) ++effects[s.path];
            });
    }
    // A scene with nothing but a named marker object.
    void stubScene(const std::string& name, int index) {
        world->registerScene(name, index, [name](engine::World& w, engine::Scene&) { w.createObject("in " + name); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(1.f / 60.f);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }
    // A press and a release through the pointer path, a frame each, then a frame to react.
    void tapAt(engine::Vec2 at) {
        auto& input = world->service<engine::Input>();
        input.feedPointerDown(at);
        frames(1);
        input.feedPointerUp(at);
        frames(2);
    }
    // The centre of an element on screen, as it will be hit tested.
    engine::Vec2 centreOf(engine::Graphic& g) {
        world->service<engine::UiSystem>().layout();
        engine::Rect r = g.rectTransform().worldRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    void tap(engine::Graphic& g) { tapAt(centreOf(g)); }
    std::string sceneName() const { return world->activeScene() ? world->activeScene()->name() : std::string(); }
};
