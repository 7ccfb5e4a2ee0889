// The input service: fed events queued and applied at each frame's start, the pointer, touch and
// key state they leave, and the pointer script's text form.
#include "engine/input/Input.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// --- scripts --------------------------------------------------------------------------------------

PointerScript& PointerScript::add(Event e) {
    // Keeps the events sorted by frame, with a new one placed after those of the same frame, so
    // equal frames play in the order they were added. frameBegin() relies on this, since it stops
    // at the first event not yet due.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.frame,
                               [](uint64_t f, const Event& x) { return f < x.frame; });
    events_.insert(at, e);
    return *this;
}

PointerScript& PointerScript::drag(uint64_t frame, Vec2 from, Vec2 to, int frames) {
    // At least one frame lies between press and release; zero or a negative count is treated as 1.
    frames = std::max(frames, 1);
    down(frame, from);
    // From x 0 to 100 over 4 frames starting at 10: down at 10, moves to 25, 50 and 75 at 11 to
    // 13, then the move to 100 and the release at 14.
    for (int i = 1; i < frames; ++i) move(frame + static_cast<uint64_t>(i), Vec2::lerp(from, to, float(i) / float(frames)));
    // The last point is taken from `to` itself, so the drag ends exactly there with no rounding
    // from the lerp.
    move(frame + static_cast<uint64_t>(frames), to);
    return up(frame + static_cast<uint64_t>(frames), to);
}

namespace {

// The words are views into `entry`, so they are valid only as long as its text is. Counting '\r'
// as a blank lets text with Windows line ends parse.
std::vector<std::string_view> words(std::string_view entry) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < entry.size()) {
        while (i < entry.size() && (entry[i] == ' ' || entry[i] == '\t' || entry[i] == '\r')) ++i;
        size_t j = i;
        while (j < entry.size() && entry[j] != ' ' && entry[j] != '\t' && entry[j] != '\r') ++j;
        // Trailing blanks leave j equal to i, and no empty word is added.
        if (j > i) out.push_back(entry.substr(i, j - i));
        i = j;
    }
    return out;
}

template <class T>
bool number(std::string_view s, T& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be used up, so "12x" fails. A number too large for T fails through the
    // error code, and "-1" fails for an unsigned frame.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Reads one entry; empty string on success, else what is wrong with it.
std::string readEntry(std::string_view entry, PointerScript& out) {
    auto w = words(entry);
    // A blank entry, or one that held only a comment, counts as success and adds nothing.
    if (w.empty()) return {};
    static const struct {
        const char* name;
        PointerScript::Kind kind;
        bool finger;
    } verbs[] = {{"down", PointerScript::Kind::Down, false},         {"move", PointerScript::Kind::Move, false},
                 {"up", PointerScript::Kind::Up, false},             {"touchdown", PointerScript::Kind::TouchDown, true},
                 {"touchmove", PointerScript::Kind::TouchMove, true}, {"touchup", PointerScript::Kind::TouchUp, true}};
    const char* want = "FRAME down|move|up X Y, or FRAME touchdown|touchmove|touchup FINGER X Y";
    if (w.size() < 2) return want;
    for (const auto& v : verbs) {
        if (w[1] != v.name) continue;
        // Touch verbs carry a finger number and so need five words; mouse verbs need four.
        if (w.size() != (v.finger ? 5u : 4u)) return want;
        PointerScript::Event e;
        e.kind = v.kind;
        size_t at = 2;
        if (!number(w[0], e.frame)) return "the frame must be a whole number";
        // at++ steps past the finger, so the position is read one word later. In "12 touchdown 1
        // 300 40" the finger is w[2], x is w[3] and y is w[4].
        if (v.finger && !number(w[at++], e.finger)) return "the finger must be a whole number";
        // from_chars accepts "inf" and "nan" as numbers, so finiteness needs its own test.
        if (!number(w[at], e.position.x) || !number(w[at + 1], e.position.y) || !std::isfinite(e.position.x) ||
            !std::isfinite(e.position.y))
            return "the position must be two numbers";
        // Added only once every field has been read, so a bad entry leaves the script as it was.
        out.add(e);
        return {};
    }
    return want;
}

// Calls fn(entry) for every entry: split on ';' and new lines, comments dropped.
template <class Fn>
void entries(std::string_view text, Fn&& fn) {
    size_t pos = 0;
    // With <=, text that is empty or ends in a separator yields one last empty entry, which
    // readEntry() accepts.
    while (pos <= text.size()) {
        size_t end = text.find_first_of(";\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view entry = text.substr(pos, end - pos);
        // The text is split before comments are cut, so a ';' ends a comment just as a new line
        // does, and what follows it is read as an entry.
        if (size_t hash = entry.find('#'); hash != std::string_view::npos) entry = entry.substr(0, hash);
        fn(entry);
        pos = end + 1;
    }
}

}  // namespace

bool PointerScript::parse(std::string_view text, PointerScript& out, std::string& error) {
    out = PointerScript{};
    error.clear();
    entries(text, [&](std::string_view entry) {
        std::string why = readEntry(entry, out);
        // Only the first problem is reported, but reading goes on, so `out` holds all the good
        // entries even when the result is false.
        if (!why.empty() && error.empty())
            error = "pointer script: cannot read \"" + std::string(entry) + "\" (" + why + ")";
    });
    return error.empty();
}

// The lenient form: each bad entry is logged and skipped, and the rest still play.
PointerScript PointerScript::parse(std::string_view text) {
    PointerScript out;
    entries(text, [&](std::string_view entry) {
        std::string why = readEntry(entry, out);
        if (!why.empty()) logError("input: pointer script entry \"" + std::string(entry) + "\" skipped: " + why);
    });
    return out;
}

// --- feeding --------------------------------------------------------------------------------------

Input::Input(World& world) : world_(world) {}

void Input::push(Fed fed) {
    if (queue_.size() >= kMaxQueued) {
        // Only a feeder far faster than the frames gets here (each frame takes at least one change
        // per button); dropping keeps memory bounded, and a lone release or move is harmless.
        if (!warnedFull_) {
            warnedFull_ = true;
            logWarning("input: more than 4096 events waiting for frames; further ones are dropped");
        }
        return;
    }
    // Feeding only queues. Pointer, touch and key state change in frameBegin(), so every reader
    // within a frame gets the same answers.
    queue_.push_back(fed);
}

// Checked when fed because apply() uses the button number as an array index without testing it
// again.
bool Input::buttonValid(int button, const char* call) const {
    if (button >= 0 && button < kMouseButtons) return true;
    logError(std::string("input: ") + call + " with mouse button " + std::to_string(button) + ", not 0..2; ignored");
    return false;
}

void Input::setScreenSize(Vec2 size) {
    // Writing it as !(x > 0 && y > 0) also refuses NaN, for which every comparison is false. A
    // refused size leaves the old one in place.
    if (!(size.x > 0 && size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        logError("input: screen size " + std::to_string(size.x) + " x " + std::to_string(size.y) + " refused");
        return;
    }
    screen_ = size;
}

void Input::feedPointerDown(Vec2 p, int button) {
    if (buttonValid(button, "feedPointerDown")) push({Kind::MouseDown, button, p, true});
}
void Input::feedPointerMove(Vec2 p) { push({Kind::MouseMove, 0, p, false}); }
void Input::feedPointerUp(Vec2 p, int button) {
    if (buttonValid(button, "feedPointerUp")) push({Kind::MouseUp, button, p, false});
}
void Input::feedTouchDown(int finger, Vec2 p) { push({Kind::TouchDown, finger, p, true}); }
void Input::feedTouchMove(int finger, Vec2 p) { push({Kind::TouchMove, finger, p, false}); }
void Input::feedTouchUp(int finger, Vec2 p) { push({Kind::TouchUp, finger, p, false}); }
void Input::feedTouchCancel(int finger, Vec2 p) { push({Kind::TouchCancel, finger, p, false}); }
// Text bypasses the event queue: all of it arrives with the next frameBegin(), even if key events
// fed alongside have to wait longer.
void Input::feedText(std::string utf8) { pendingText_ += utf8; }
void Input::feedKey(int keycode, bool down) { push({Kind::Key, keycode, {}, down}); }

void Input::setScript(PointerScript script) {
    script_ = std::move(script);
    scriptNext_ = 0;
    // Script frames count from here, so the same script can be started at any moment of a run.
    scriptStart_ = world_.frameCount();
}

void Input::clearScript() {
    // Events the script has already put in the queue stay there and are still applied.
    script_ = PointerScript{};
    scriptNext_ = 0;
}

// --- reading --------------------------------------------------------------------------------------

bool Input::getMouseButtonDown(int button) const { return button >= 0 && button < kMouseButtons && down_[button]; }
bool Input::getMouseButton(int button) const { return button >= 0 && button < kMouseButtons && held_[button]; }
bool Input::getMouseButtonUp(int button) const { return button >= 0 && button < kMouseButtons && up_[button]; }

Touch Input::getTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        if (!loggedTouchIndex_) {
            loggedTouchIndex_ = true;
            logError("input: getTouch(" + std::to_string(index) + ") with " + std::to_string(touchCount()) +
                     " touches; an empty touch is returned (logged once)");
        }
        return {};
    }
    // The index is a place in touches_, not a finger id, and can shift at the next frameBegin()
    // when finished touches are removed.
    return touches_[static_cast<size_t>(index)].touch;
}

bool Input::getKey(int keycode) const {
    // A key without an entry is simply not held; frameBegin() removes the entries of released
    // keys.
    auto it = keys_.find(keycode);
    return it != keys_.end() && it->second.held;
}
bool Input::getKeyDown(int keycode) const {
    auto it = keys_.find(keycode);
    return it != keys_.end() && it->second.down;
}
bool Input::getKeyUp(int keycode) const {
    auto it = keys_.find(keycode);
    return it != keys_.end() && it->second.up;
}

// --- the frame --------------------------------------------------------------------------------------

Input::TouchState* Input::findTouch(int finger) {
    // Touches that ended this frame are found too, since they stay listed until the next
    // frameBegin(). Callers that need a live one check the phase.
    for (TouchState& t : touches_)
        if (t.touch.fingerId == finger) return &t;
    return nullptr;
}

bool Input::isIgnored(int finger) const {
    return std::find(ignoredFingers_.begin(), ignoredFingers_.end(), finger) != ignoredFingers_.end();
}

// True means the event is used up, even if it had no effect; false means it must wait for the next
// frame. Each button, finger and key may go down or up only once per frame, so game code polling
// once a frame sees every press and release.
bool Input::apply(const Fed& e) {
    auto fingerChanged = [&](int f) {
        return std::find(changedFingers_.begin(), changedFingers_.end(), f) != changedFingers_.end();
    };
    switch (e.kind) {
        case Kind::MouseDown: {
            const int b = e.id;
            // When a press and its release are fed together, the press is applied now, and the
            // release stops here and shows up one frame later.
            if (changed_[b]) return false;
            if (b == 0 && owner_ != kNoOwner) return true;  // a finger holds the pointer; or a repeat
            if (held_[b]) return true;
            held_[b] = down_[b] = changed_[b] = true;
            if (b == 0) owner_ = kMouseOwner;
            pointer_ = e.position;
            return true;
        }
        case Kind::MouseMove:
            if (owner_ < 0) pointer_ = e.position;  // the mouse or nobody holds it; not while a finger steers
            return true;
        case Kind::MouseUp: {
            const int b = e.id;
            if (changed_[b]) return false;
            // A release of a button that is not held, or of button 0 while the mouse does not own
            // the pointer, is used up without effect.
            if (!held_[b] || (b == 0 && owner_ != kMouseOwner)) return true;
            held_[b] = false;
            up_[b] = changed_[b] = true;
            if (b == 0) owner_ = kNoOwner;
            pointer_ = e.position;
            return true;
        }
        case Kind::TouchDown: {
            const int f = e.id;
            // The finger was lifted earlier in this frame, so its new touch waits until the old
            // one has been seen as ended.
            if (fingerChanged(f)) return false;
            if (findTouch(f) || isIgnored(f)) return true;  // already down
            bool anyDown = false;
            for (const TouchState& t : touches_)
                anyDown |= t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled;
            if (!multiTouch_ && anyDown) {
                // With multi-touch off, a second finger is remembered until it lifts. Its moves
                // find no touch and are dropped, and its release only takes it off this list.
                ignoredFingers_.push_back(f);
                return true;
            }
            // The first finger to land while nobody owns the pointer also acts as mouse button 0.
            const bool primary = owner_ == kNoOwner;
            // Tested before anything is stored, so the waiting event leaves no half-made touch and
            // can be tried again whole. This happens when the mouse released button 0 in this same
            // frame.
            if (primary && changed_[0]) return false;  // the pointer already changed this frame
            touches_.push_back({{f, e.position, {}, TouchPhase::Began}, e.position});
            changedFingers_.push_back(f);
            if (primary) {
                owner_ = f;
                held_[0] = down_[0] = changed_[0] = true;
                pointer_ = e.position;
            }
            return true;
        }
        case Kind::TouchMove: {
            TouchState* t = findTouch(e.id);
            if (!t || t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled) return true;
            // Several moves in one frame simply overwrite each other; the movement is worked out
            // once, at the end of frameBegin().
            t->touch.position = e.position;
            if (owner_ == e.id) pointer_ = e.position;
            return true;
        }
        case Kind::TouchUp:
        case Kind::TouchCancel: {
            const int f = e.id;
            if (auto it = std::find(ignoredFingers_.begin(), ignoredFingers_.end(), f); it != ignoredFingers_.end()) {
                ignoredFingers_.erase(it);
                return true;
            }
            TouchState* t = findTouch(f);
            if (!t || t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled) {
                // A release for a finger with no touch and no change this frame is used up, so a
                // stray one cannot block the queue.
                return !fingerChanged(f);  // lifted and down again within a frame: wait
            }
            // A finger that landed in this frame keeps its Began phase for the whole frame, and
            // its release follows in the next.
            if (fingerChanged(f)) return false;
            t->touch.position = e.position;
            t->touch.phase = e.kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            changedFingers_.push_back(f);
            if (owner_ == f) {
                owner_ = kNoOwner;
                held_[0] = false;
                // A cancelled touch releases button 0 just as a lifted one does; only the touch's
                // phase tells them apart.
                up_[0] = changed_[0] = true;
                pointer_ = e.position;
            }
            return true;
        }
        case Kind::Key: {
            // This may create an entry for a key that turns out not to be held; the next
            // frameBegin() removes it.
            KeyState& k = keys_[e.id];
            if (k.changed) return false;
            if (e.down == k.held) return true;  // key repeat, or a release never pressed
            k.held = e.down;
            (e.down ? k.down : k.up) = true;
            k.changed = true;
            return true;
        }
    }
    return true;
}

// The order matters: old edges are cleared, the script adds its events, the queue is applied, and
// only then is touch movement measured. Clearing first is also what lets an event held back last
// frame through.
void Input::frameBegin() {
    // Last frame's edges end now.
    for (int b = 0; b < kMouseButtons; ++b) down_[b] = up_[b] = changed_[b] = false;
    for (auto it = keys_.begin(); it != keys_.end();) {
        KeyState& k = it->second;
        k.down = k.up = k.changed = false;
        // Only held keys keep an entry, so the map does not grow with every key ever pressed.
        it = k.held ? std::next(it) : keys_.erase(it);
    }
    // Finished touches have had their one visible frame. Removing them before the queue is applied
    // lets the same finger start a new touch now.
    std::erase_if(touches_, [](const TouchState& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (TouchState& t : touches_) {
        t.touch.phase = TouchPhase::Stationary;
        // The position before this frame's events is the base that deltaPosition is measured from.
        t.startPosition = t.touch.position;
    }
    changedFingers_.clear();
    text_ = std::move(pendingText_);
    // A moved-from string has no guaranteed content, so it is emptied explicitly before new text
    // is added.
    pendingText_.clear();

    // The script feeds what is due, behind whatever was fed by hand before this frame.
    const uint64_t frame = world_.frameCount() - scriptStart_;
    const auto& due = script_.events();
    for (; scriptNext_ < due.size() && due[scriptNext_].frame <= frame; ++scriptNext_) {
        const PointerScript::Event& e = due[scriptNext_];
        switch (e.kind) {
            case PointerScript::Kind::Down: feedPointerDown(e.position); break;
            case PointerScript::Kind::Move: feedPointerMove(e.position); break;
            case PointerScript::Kind::Up: feedPointerUp(e.position); break;
            case PointerScript::Kind::TouchDown: feedTouchDown(e.finger, e.position); break;
            case PointerScript::Kind::TouchMove: feedTouchMove(e.finger, e.position); break;
            case PointerScript::Kind::TouchUp: feedTouchUp(e.finger, e.position); break;
        }
    }

    // Apply in order up to the first event that would be a second change of something this frame;
    // it and everything after it wait for the next frame.
    size_t applied = 0;
    while (applied < queue_.size() && apply(queue_[applied])) ++applied;
    // With all changed marks cleared above, the front event cannot be refused, so the queue moves
    // on by at least one event in each frame that finds it non-empty.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(applied));
    // The warning is armed again only once the backlog is below half the limit, so a queue
    // hovering at the limit does not log over and over.
    if (queue_.size() < kMaxQueued / 2) warnedFull_ = false;

    for (TouchState& t : touches_) {
        // Covers all of the frame's moves: from x 10 through 12 to 15 gives 5.
        t.touch.deltaPosition = t.touch.position - t.startPosition;
        // Only Stationary turns into Moved, so Began, Ended and Canceled stay visible even with
        // movement. A finger that moved and came back to its start remains Stationary.
        if (t.touch.phase == TouchPhase::Stationary && !(t.touch.deltaPosition == Vec2{}))
            t.touch.phase = TouchPhase::Moved;
    }
}

}  // namespace engine
