// The display over the match: the four leader rows, the clock, the kill counter and the countdown
// bar, and the turn of the match's end into the player's records, the platform's reports and the
// result popup.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "game/foundation/GameTypes.h"

namespace engine {
class RectTransform;
class Text;
class UiImage;
}  // namespace engine
namespace uikit {
class SafeArea;
}

// One leader row ("UI/GameLeaderItem"); every field is set by the template.
class GameLeadItem : public engine::Component {
public:
    engine::Ref<engine::UiImage> bg;
    engine::Ref<engine::Text> txtUserName;
    engine::Ref<engine::Text> txtSolderCount;
    engine::Ref<engine::UiImage> flag;
    engine::Ref<engine::UiImage> soldier;
};

// A text the match writes by assignment (`txtTime.text = ...`); the display copies it into its
// drawn text once per frame, so the match never needs to know how the display draws.
struct DisplayText {
    std::string text;
    engine::Ref<engine::Text> view;
};

class GameUICtr : public engine::Component {
public:
    static GameUICtr* Instance;

    // Scene data.
    std::shared_ptr<engine::SpriteAtlas> gameUIAtlas;
    // The result popup's and pause panel's frames (rows, badges), a sheet of their own.
    std::shared_ptr<engine::SpriteAtlas> popupAtlas;
    engine::Ref<engine::RectTransform> anchor_Top_Right;
    engine::Color myHeroColor = engine::Color::white();
    engine::Ref<engine::RectTransform> topLeft;
    DisplayText txtTime, txtKill, txtCountDown;
    engine::Ref<engine::RectTransform> timeBar;
    engine::Ref<engine::RectTransform> killBar;
    engine::Ref<engine::RectTransform> coutDownBar;
    // The node the corner containers hang from, clear of the screen's edges and safe area: the
    // rows and bars wait beyond it, fully off the screen.
    engine::Ref<uikit::SafeArea> edges;

    // Built at set-up.
    engine::Color _defaultHeroColor{0, 0, 0, 0.7f};
    std::vector<engine::Ref<GameLeadItem>> _gameLeadItems;
    engine::SpritePtr _flagSprites[4];
    std::map<std::string, engine::SpritePtr> _soldierSprites;
    engine::SpritePtr _deadSprite;

    // What the match asked of the display, for the match's own tests.
    bool countdownShown = false;
    bool shown = false;
    bool resultRequested = false;
    HeroDeadWay result = HeroDeadWay::None;
    // The medals the player's place earned, stored when the result was decided.
    int medalsStored = 0;

    engine::SpritePtr GetFlagSprite(int i) const;
    engine::SpritePtr GetSoldierSprite(const std::string& no) const;

    void Show();
    void ShowOrHideTimeCoutDown(bool show);
    void UpdateNameBar();
    void ShowResultPopup(HeroDeadWay deadWay);
    engine::Routine DelayShow(HeroDeadWay deadWay, float delay);
    // A match given up: one more played, the winning streak broken, nothing else (no medals, no
    // reports), saved at once.
    void RecordAbandoned();

    // Moves both top containers below a phone's notch (set-up does it when the screen has one).
    void ApplyNotchOffset();

    void awake() override;
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    // Where a row and a bar wait, off the screen past the margin and the safe area.
    float rowWaitingX() const;
    float barWaitingX() const;
    bool notchApplied_ = false;
};
