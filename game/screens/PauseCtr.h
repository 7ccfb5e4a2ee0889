// The pause of a match. The display's pause button, Escape or the phone's back button, and the
// player turning away (the window losing focus or minimised, the page hidden, the app sent to the
// background) stop the world: the match, its clock, its routines and its sounds stand still. The
// panel offers to resume, to go home (the match is abandoned: it counts as played and lost, and
// earns no medals) and the music and sound switches. Resuming counts down 3-2-1 over the still
// match before play goes on.
//
// Headless runs never pause by themselves (nothing there turns away); Pause() is how a run asked
// to (--pause-at) shows the panel.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Object;
class Text;
class Toggle;
}  // namespace engine

class PauseCtr : public engine::Component {
public:
    static PauseCtr* Instance;
    enum class State { Playing, Paused, CountingDown };

    // Scene data.
    engine::Ref<engine::Object> panel;        // the cover and the panel; shown only while paused
    engine::Ref<engine::Object> pauseButton;  // shown only while the match is played
    engine::Ref<engine::Text> countdown;      // the 3-2-1 over the match
    engine::Ref<engine::Toggle> btnMusic, btnSound;
    float secondsPerCount = 1;

    PauseCtr() { setRunsWhilePaused(true); }

    State state() const { return state_; }
    // A match is being played: it has started, is not over and is not paused already.
    bool CanPause() const;
    // Stops the world and shows the panel; false (and nothing changes) when CanPause() is not so.
    // Asked while counting down, it goes back to the panel.
    bool Pause();
    // Hides the panel and starts the countdown; play goes on when it ends.
    void Resume();
    // Abandons the match and goes home.
    void GoHome();

    // Escape / back: pauses while playing, resumes from the panel, returns to the panel from the
    // countdown. Enter: resumes from the panel. True when the key was used.
    bool OnBackKey();
    bool OnConfirmKey();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void ShowPanel(bool on);
    void ShowCount(int n);
    State state_ = State::Playing;
    float left_ = 0;
    int shown_ = 0;
    uint64_t interruptedSub_ = 0;
};
