// The display over the match: clock, kill counter, countdown and leader rows, and the turn of the
// match's end into a result. (Drawn once the interface toolkit lands; the texts are kept here so
// the match and its tests read the same values a player would see.)
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "foundation/GameTypes.h"

struct DisplayText {
    std::string text;
};

class GameUICtr : public engine::Component {
public:
    static GameUICtr* Instance;

    DisplayText txtTime, txtKill, txtCountDown;
    bool countdownShown = false;
    bool shown = false;
    int nameBarUpdates = 0;
    bool resultRequested = false;
    HeroDeadWay result = HeroDeadWay::None;

    void Show() { shown = true; }
    void UpdateNameBar() { ++nameBarUpdates; }
    void ShowOrHideTimeCoutDown(bool show) { countdownShown = show; }
    void ShowResultPopup(HeroDeadWay deadWay);

    void awake() override { Instance = this; }
    void onDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};
