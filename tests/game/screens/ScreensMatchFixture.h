// A real match scene with its display, a platform double that records every report, and helpers
// to end the match a chosen way and step until the result popup has shown itself.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/match/MatchFixture.h"
#include "game/platform/recording_sdk_impl.h"
#include "game/scenes/ScreenScenes.h"
#include "game/screens/GameResultItems.h"
#include "game/screens/GameResultPopCtr.h"

// A match without holes (nothing ends it by chance) with `ai` computer heroes.
inline GameSceneOptions MatchOf(int ai, int soldiers = 6) {
    GameSceneOptions o;
    o.aiCount = ai;
    o.initSoldierCount = soldiers;
    o.showHoleCount = 0;
    return o;
}

struct ScreensMatch : MatchFixture {
    sdk_test::InstallRecordingImpl sdk;
    size_t mark = 0;  // calls before this index are the match's own set-up

    // Starts the match and plays until play has begun.
    void play(GameSceneOptions options = MatchOf(3), uint64_t seed = 1) {
        start(options, seed);
        RegisterScreenTemplates(*world);  // the alert and the overlay, as the program has them
        untilPlay();
        if (HasFatalFailure()) return;
        frames(30);  // the rows and bars have slid in
    }
    // Ends the match now with `ending`, as the match manager would.
    void end(HeroDeadWay ending) {
        mark = sdk.record->calls.size();
        mgr()->EndGame(ending);
    }
    // The reports sent since the end (availability questions included), in order.
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (size_t i = mark; i < sdk.record->calls.size(); ++i) {
            const std::string& c = sdk.record->calls[i];
            if (c.rfind("Submit", 0) == 0 || c.rfind("Unlock", 0) == 0 || c.rfind("Support", 0) == 0) out.push_back(c);
        }
        return out;
    }
    GameResultPopCtr* popup() const { return world->findObjectOfType<GameResultPopCtr>(); }
    // Steps until the popup exists, at most `limit` frames; the frames it took.
    int untilPopup(int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (popup()) return i;
        }
        return -1;
    }
    // Steps until the popup takes taps (its reveals are done).
    void untilWaiting() {
        for (int i = 0; i < 400 && !(popup() && popup()->phase() == GameResultPopCtr::Phase::Waiting); ++i) frames(1);
        ASSERT_TRUE(popup() && popup()->phase() == GameResultPopCtr::Phase::Waiting);
        frames(30);  // the last reveals finish
    }
    std::vector<GameResultLeaderItem*> resultRows() const { return world->findObjectsOfType<GameResultLeaderItem>(); }
    static std::string SpriteName(const engine::UiImage* img) {
        return img && img->sprite() ? img->sprite()->name() : std::string();
    }
};
