// The primary pointer, touches, keys and typed text as the game reads them each frame, the calls
// through which the platform (or a bot, or a script) feeds them, and scripted pointer sources for
// headless runs.
//
// Frames. Everything fed takes effect at the next frameBegin of the world, in the order fed, so
// "pressed this frame" and "released this frame" hold for exactly one frame. A frame shows at most
// one change per button, finger and key: when a press and its release are fed within one frame,
// the press shows this frame and the release the next (a click is never lost, a fast double click
// takes four frames). Everything fed after a deferred event waits with it, so order is kept.
//
// The primary pointer (mouse button 0) is driven by the mouse and by touches alike: a finger that
// touches down while the pointer is up becomes the primary finger, and the pointer follows it until
// it lifts. Other fingers never move the pointer. In single-touch mode (multiTouchEnabled false) a
// finger that touches down while another is down is ignored altogether: it is not in the touch
// list and nothing it does is seen, even after the first finger lifts.
//
// Positions are in pixels with the origin at the bottom-left corner of the screen.
//
// Feeding from game code: the feed* calls may be made at any moment, from any component or bot,
// exactly like the platform makes them; what is fed during frame N shows in frame N + 1.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vec2 position;
    Vec2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
};

// A timed list of pointer and touch events, for tests, bots and headless runs. Frames count from
// the script's installation: frame 1 is the first frame that begins after setScript().
//
// Text form, entries separated by ';' or new lines, '#' to the end of a line is a comment:
//     10 down 360 640; 11 move 380 640; 40 up 380 640
//     12 touchdown 1 100 200; 13 touchmove 1 120 200; 20 touchup 1 120 200
class PointerScript {
public:
    enum class Kind { Down, Move, Up, TouchDown, TouchMove, TouchUp };
    struct Event {
        uint64_t frame = 0;
        Kind kind = Kind::Move;
        Vec2 position;
        int finger = 0;  // touches only
    };

    // Pointer (mouse button 0) and touch events; kept in frame order, stable for equal frames.
    PointerScript& down(uint64_t frame, Vec2 position) { return add({frame, Kind::Down, position}); }
    PointerScript& move(uint64_t frame, Vec2 position) { return add({frame, Kind::Move, position}); }
    PointerScript& up(uint64_t frame, Vec2 position) { return add({frame, Kind::Up, position}); }
    PointerScript& touchDown(uint64_t frame, int finger, Vec2 position) { return add({frame, Kind::TouchDown, position, finger}); }
    PointerScript& touchMove(uint64_t frame, int finger, Vec2 position) { return add({frame, Kind::TouchMove, position, finger}); }
    PointerScript& touchUp(uint64_t frame, int finger, Vec2 position) { return add({frame, Kind::TouchUp, position, finger}); }
    // Press at `from` on `frame`, one move a frame along the straight line, release at `to` on
    // frame + frames (frames below 1 count as 1).
    PointerScript& drag(uint64_t frame, Vec2 from, Vec2 to, int frames);
    PointerScript& add(Event e);

    // Reads the text form into `out`, keeping every well-formed entry; false when some entry was
    // not, with the first such entry named in `error`.
    static bool parse(std::string_view text, PointerScript& out, std::string& error);
    // The same, logging malformed entries (each is skipped) instead of reporting them.
    static PointerScript parse(std::string_view text);

    const std::vector<Event>& events() const { return events_; }
    bool empty() const { return events_.empty(); }

private:
    std::vector<Event> events_;
};

class Input : public Service {
public:
    explicit Input(World& world);

    // --- what the game reads (state of the current frame) ----------------------------------------
    bool getMouseButtonDown(int button = 0) const;  // pressed this frame
    bool getMouseButton(int button = 0) const;      // held
    bool getMouseButtonUp(int button = 0) const;    // released this frame
    Vec2 mousePosition() const { return pointer_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Touches in the order their fingers came down; a lifted finger is listed, Ended, for the frame
    // it lifted in. An index out of range gives a Canceled touch with finger id -1 (and an error
    // line, once).
    Touch getTouch(int index) const;
    bool multiTouchEnabled() const { return multiTouch_; }
    void setMultiTouchEnabled(bool on) { multiTouch_ = on; }
    Vec2 screenSize() const { return screen_; }
    // UTF-8 text typed since the previous frame.
    const std::string& inputString() const { return text_; }
    // Keys by the platform's key code.
    bool getKey(int keycode) const;
    bool getKeyDown(int keycode) const;
    bool getKeyUp(int keycode) const;

    // --- what the platform (or a bot) feeds -------------------------------------------------------
    void setScreenSize(Vec2 size);  // at once; non-positive or non-finite sizes are refused
    void feedPointerDown(Vec2 position, int button = 0);
    void feedPointerMove(Vec2 position);
    void feedPointerUp(Vec2 position, int button = 0);
    void feedTouchDown(int finger, Vec2 position);
    void feedTouchMove(int finger, Vec2 position);
    void feedTouchUp(int finger, Vec2 position);
    void feedTouchCancel(int finger, Vec2 position);  // the system took the touch away
    void feedText(std::string utf8);
    void feedKey(int keycode, bool down);

    // --- scripted pointer ---------------------------------------------------------------------------
    // Replaces any running script. Its events are fed on their frames (counted from now), through
    // the same path as the feed* calls.
    void setScript(PointerScript script);
    void clearScript();
    bool scriptFinished() const { return scriptNext_ >= script_.events().size(); }

    void frameBegin() override;

    static constexpr int kMouseButtons = 3;

private:
    enum class Kind { MouseDown, MouseMove, MouseUp, TouchDown, TouchMove, TouchUp, TouchCancel, Key };
    struct Fed {
        Kind kind;
        int id;  // button, finger or key code
        Vec2 position;
        bool down;  // keys
    };
    struct TouchState {
        Touch touch;
        Vec2 startPosition;  // where it was when the frame began
    };
    static constexpr int kMouseOwner = -1;
    static constexpr int kNoOwner = -2;
    static constexpr size_t kMaxQueued = 4096;

    void push(Fed fed);
    // Applies one event; false when it must wait for the next frame.
    bool apply(const Fed& fed);
    TouchState* findTouch(int finger);
    bool isIgnored(int finger) const;
    bool buttonValid(int button, const char* call) const;

    World& world_;
    std::vector<Fed> queue_;
    bool warnedFull_ = false;
    std::string pendingText_;
    std::string text_;
    Vec2 screen_{720, 1280};
    Vec2 pointer_;
    bool held_[kMouseButtons] = {};
    bool down_[kMouseButtons] = {};
    bool up_[kMouseButtons] = {};
    bool changed_[kMouseButtons] = {};
    int owner_ = kNoOwner;  // who holds button 0: the mouse, a finger id, or nobody
    std::vector<TouchState> touches_;
    std::vector<int> changedFingers_;
    std::vector<int> ignoredFingers_;
    bool multiTouch_ = true;
    struct KeyState {
        bool held = false, down = false, up = false, changed = false;
    };
    std::map<int, KeyState> keys_;
    PointerScript script_;
    size_t scriptNext_ = 0;
    uint64_t scriptStart_ = 0;
    mutable bool loggedTouchIndex_ = false;
};

}  // namespace engine
