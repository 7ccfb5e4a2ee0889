#include "engine/input/Input.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"

namespace engine {

PointerScript& PointerScript::add(Event e) {
    auto at = std::upper_bound(events_.begin(), events_.end(), e.frame,
                               [](uint64_t f, const Event& x) { return f < x.frame; });
    events_.insert(at, e);
    return *this;
}

bool PointerScript::parse(std::string_view text, PointerScript& out, std::string& error) {
    out = PointerScript{};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(';', pos);
        std::string_view entry = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        // Split on spaces.
        std::vector<std::string_view> parts;
        size_t i = 0;
        while (i < entry.size()) {
            while (i < entry.size() && (entry[i] == ' ' || entry[i] == '\t' || entry[i] == '\n')) ++i;
            size_t j = i;
            while (j < entry.size() && entry[j] != ' ' && entry[j] != '\t' && entry[j] != '\n') ++j;
            if (j > i) parts.push_back(entry.substr(i, j - i));
            i = j;
        }
        if (parts.empty()) continue;
        auto bad = [&] {
            error = "pointer script: cannot read \"" + std::string(entry) + "\" (want: FRAME down|move|up X Y)";
            return false;
        };
        if (parts.size() != 4) return bad();
        uint64_t frame = 0;
        float x = 0, y = 0;
        auto num = [](std::string_view s, auto& v) {
            auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            return r.ec == std::errc() && r.ptr == s.data() + s.size();
        };
        if (!num(parts[0], frame) || !num(parts[2], x) || !num(parts[3], y)) return bad();
        Kind k;
        if (parts[1] == "down") k = Kind::Down;
        else if (parts[1] == "move") k = Kind::Move;
        else if (parts[1] == "up") k = Kind::Up;
        else return bad();
        out.add({frame, k, {x, y}});
    }
    return true;
}

Touch Input::getTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        logWarning("input: no touch " + std::to_string(index));
        return {};
    }
    return touches_[static_cast<size_t>(index)];
}

bool Input::getKeyDown(int keycode) const {
    return std::find(keysDown_.begin(), keysDown_.end(), keycode) != keysDown_.end();
}

bool Input::getKey(int keycode) const {
    return std::find(keysHeld_.begin(), keysHeld_.end(), keycode) != keysHeld_.end();
}

void Input::setScript(PointerScript script) {
    script_ = std::move(script);
    scriptNext_ = 0;
    scriptStart_ = world_.frameCount();
    hasScript_ = true;
}

void Input::applyPointer(const Raw& e, bool& consumedPress, bool& consumedRelease) {
    switch (e.kind) {
        case Raw::Down:
            pointer_ = e.position;
            held_ = true;
            pressedThisFrame_ = true;
            consumedPress = true;
            break;
        case Raw::Move: pointer_ = e.position; break;
        case Raw::Up:
            pointer_ = e.position;
            held_ = false;
            releasedThisFrame_ = true;
            consumedRelease = true;
            break;
        default: break;
    }
}

void Input::applyTouch(const Raw& e, bool& consumedPress, bool& consumedRelease) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.finger; });
    if (e.kind == Raw::Down) {
        if (it != touches_.end()) return;
        // Single-touch mode: a second finger neither shows nor steers.
        if (!multiTouch_ && !touches_.empty()) return;
        touches_.push_back({e.finger, e.position, {}, TouchPhase::Began});
        if (primaryFinger_ < 0) {
            primaryFinger_ = e.finger;
            applyPointer({Raw::Down, -1, e.position, {}, 0, false}, consumedPress, consumedRelease);
        }
        return;
    }
    if (it == touches_.end()) return;
    it->deltaPosition = it->deltaPosition + (e.position - it->position);
    it->position = e.position;
    if (e.kind == Raw::Move) {
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        if (e.finger == primaryFinger_) pointer_ = e.position;
    } else if (e.kind == Raw::Up) {
        it->phase = TouchPhase::Ended;
        if (e.finger == primaryFinger_) {
            primaryFinger_ = -1;
            applyPointer({Raw::Up, -1, e.position, {}, 0, false}, consumedPress, consumedRelease);
        }
    }
}

void Input::frameBegin() {
    // Last frame's edges end now.
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    typed_.clear();
    keysDown_.clear();
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    if (hasScript_) {
        uint64_t frame = world_.frameCount() - scriptStart_;
        const auto& ev = script_.events();
        while (scriptNext_ < ev.size() && ev[scriptNext_].frame <= frame) {
            const auto& e = ev[scriptNext_++];
            Raw::Kind k = e.kind == PointerScript::Kind::Down ? Raw::Down
                          : e.kind == PointerScript::Kind::Move ? Raw::Move
                                                                : Raw::Up;
            queue_.push_back({k, -1, e.position, {}, 0, false});
        }
    }

    // Apply fed events in order; stop before an edge that would cancel one already shown this frame.
    bool pressed = false, released = false;
    while (!queue_.empty()) {
        const Raw& e = queue_.front();
        bool isPress = e.kind == Raw::Down && (e.finger < 0 || primaryFinger_ < 0);
        bool isRelease = e.kind == Raw::Up && (e.finger < 0 || e.finger == primaryFinger_);
        if ((isPress && (pressed || released)) || (isRelease && (pressed || released))) break;  // the next frame shows it
        Raw ev = e;
        queue_.pop_front();
        switch (ev.kind) {
            case Raw::Text: typed_ += ev.text; break;
            case Raw::Key:
                if (ev.keyDown) {
                    if (!getKey(ev.key)) {
                        keysHeld_.push_back(ev.key);
                        keysDown_.push_back(ev.key);
                    }
                } else {
                    std::erase(keysHeld_, ev.key);
                }
                break;
            default:
                if (ev.finger < 0)
                    applyPointer(ev, pressed, released);
                else
                    applyTouch(ev, pressed, released);
                break;
        }
    }
}

}  // namespace engine
