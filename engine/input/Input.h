// The primary pointer, touches and typed text. The window (or a script, or a bot) feeds raw events;
// they take effect at the next frame's start, so "pressed this frame" holds for exactly one frame
// and game code cannot tell a script from a hand.
//
// A press and a release fed within one frame are not merged: the press shows this frame and the
// release on the next, so no click is lost. Positions are pixels with the origin at the bottom-left.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

// Timed pointer events for headless runs: "10 down 360 640; 11 move 380 640; 40 up 380 640".
// Frames count from the script's installation (frame 1 is the first frame after it).
class PointerScript {
public:
    enum class Kind { Down, Move, Up };
    struct Event {
        uint64_t frame;
        Kind kind;
        Vec2 position;
    };
    PointerScript& down(uint64_t frame, Vec2 p) { return add({frame, Kind::Down, p}); }
    PointerScript& move(uint64_t frame, Vec2 p) { return add({frame, Kind::Move, p}); }
    PointerScript& up(uint64_t frame, Vec2 p) { return add({frame, Kind::Up, p}); }
    PointerScript& add(Event e);
    // Parses the text form; on a bad entry returns false and names it in `error`.
    static bool parse(std::string_view text, PointerScript& out, std::string& error);
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;  // kept in frame order (stable for equal frames)
};

class Input : public Service {
public:
    explicit Input(World& world) : world_(world) {}

    // --- what the game reads ---
    bool getMouseButtonDown(int button = 0) const { return button == 0 && pressedThisFrame_; }
    bool getMouseButton(int button = 0) const { return button == 0 && held_; }
    bool getMouseButtonUp(int button = 0) const { return button == 0 && releasedThisFrame_; }
    Vec2 mousePosition() const { return pointer_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    Touch getTouch(int index) const;
    bool multiTouchEnabled() const { return multiTouch_; }
    void setMultiTouchEnabled(bool on) { multiTouch_ = on; }
    Vec2 screenSize() const { return screen_; }
    // Text typed this frame (UTF-8).
    const std::string& inputString() const { return typed_; }
    bool getKeyDown(int keycode) const;
    bool getKey(int keycode) const;

    // --- what the platform feeds ---
    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    void feedPointerDown(Vec2 p) { queue_.push_back({Raw::Down, -1, p, {}, 0, false}); }
    void feedPointerMove(Vec2 p) { queue_.push_back({Raw::Move, -1, p, {}, 0, false}); }
    void feedPointerUp(Vec2 p) { queue_.push_back({Raw::Up, -1, p, {}, 0, false}); }
    void feedTouchDown(int finger, Vec2 p) { queue_.push_back({Raw::Down, finger, p, {}, 0, false}); }
    void feedTouchMove(int finger, Vec2 p) { queue_.push_back({Raw::Move, finger, p, {}, 0, false}); }
    void feedTouchUp(int finger, Vec2 p) { queue_.push_back({Raw::Up, finger, p, {}, 0, false}); }
    void feedText(std::string utf8) { queue_.push_back({Raw::Text, -1, {}, std::move(utf8), 0, false}); }
    void feedKey(int keycode, bool down) { queue_.push_back({Raw::Key, -1, {}, {}, keycode, down}); }

    // A scripted pointer fed from the next frame on, through the same path as the window's events.
    void setScript(PointerScript script);

    void frameBegin() override;

private:
    struct Raw {
        enum Kind { Down, Move, Up, Text, Key } kind;
        int finger;  // -1: the mouse
        Vec2 position;
        std::string text;
        int key;
        bool keyDown;
    };
    void applyPointer(const Raw& e, bool& consumedPress, bool& consumedRelease);
    void applyTouch(const Raw& e, bool& consumedPress, bool& consumedRelease);

    World& world_;
    std::deque<Raw> queue_;
    bool pressedThisFrame_ = false, releasedThisFrame_ = false, held_ = false;
    Vec2 pointer_{};
    std::vector<Touch> touches_;
    int primaryFinger_ = -1;  // the finger that drives the pointer
    bool multiTouch_ = true;
    Vec2 screen_{720, 1280};
    std::string typed_;
    std::vector<int> keysHeld_, keysDown_;
    PointerScript script_;
    size_t scriptNext_ = 0;
    uint64_t scriptStart_ = 0;
    bool hasScript_ = false;
};

}  // namespace engine
