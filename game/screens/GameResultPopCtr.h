// The popup that closes a match: the ranking or the failure card under a headline, the medals of
// the match with the offer to double them by a rewarded video, and the way back home that stores
// the medals.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "game/foundation/GameTypes.h"

namespace engine {
class CanvasGroup;
class Graphic;
class Object;
class RawImage;
class RectTransform;
class UiImage;
}  // namespace engine

class GameResultPopCtr : public engine::Component {
public:
    // Told when the player continues, with the medals stored for this match and the stored total;
    // the program's match report reads them here.
    static inline std::function<void(int reward, int total)> OnContinued;
    // Told when the double reward has stored its medals: the match's medals now and the total.
    static inline std::function<void(int medals, int total)> OnRewardDoubled;

    // Adds `medals` to the stored "Medal" (without saving) and notes for the home screen whether
    // that unlocks a hero skin; returns the new total. The match's medals are stored when its
    // result is decided, the double reward's when it is earned; continuing stores none.
    static int StoreMedals(int medals);

    // Template data.
    engine::Ref<engine::RawImage> mask;
    engine::Ref<engine::Object> block;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::CanvasGroup> rewardPanel;
    engine::Ref<engine::Graphic> tapToContainer;
    engine::Template timeoutAnim;
    engine::Template winAnim;
    engine::Template deadAnim;

    int _myMedalReward = 0;

    void Show(HeroDeadWay deadWay);
    void _Show(HeroDeadWay deadWay);
    void ShowLeard();
    void ShowFail();
    engine::Routine DelayCall(std::function<void()> call, float delay);
    void OnClickDoubleReward();
    void DoubleReward();
    void OnClickTapHome();
    // The continue control's press and click: only a press that began once the popup took taps
    // continues, so a finger still down from the match cannot skip the result.
    void OnPressContinue();
    void OnClickContinue();

    // Where the popup is: the player can tap the two controls only while it waits.
    enum class Phase { Opening, Revealing, Waiting, Leaving };
    Phase phase() const { return phase_; }
    bool rewardDoubled() const { return doubled_; }
    // Whether the offer to double the reward is shown: not where the platform has no rewarded
    // videos at all.
    bool DoubleRewardOffered() const;
    // The double-reward button's image (found in the reward panel), or null.
    engine::UiImage* DoubleRewardButton() const;
    // The reward panel's "TextMedal" text as shown.
    std::string RewardText() const;

    void awake() override;
    void start() override;

private:
    void SetRewardText(int medals);
    int MedalFor(size_t place) const;

    Phase phase_ = Phase::Opening;
    bool doubled_ = false;
    bool freshPress_ = false;  // a press on the continue control began while waiting
};
