// What every popup a player may dismiss shares: one way to close it, whatever asks (its close
// button, a tap outside it, a key), and a way to close the one on top without knowing which it is.
// A popup counts as open from its start until its closing begins; the newest open one is on top.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
class World;
}

class ClosablePopup : public engine::Component {
public:
    // Closes the popup the way its own close control does; nothing when it is already closing.
    void Close();
    bool isOpen() const { return openedAt_ != 0 && !closing_; }

    // The open popup opened last, or null.
    static ClosablePopup* Top(engine::World& world);
    // Closes that popup; false when no popup is open (the caller may then treat the key itself).
    static bool CloseTop(engine::World& world);
    // Confirms that popup as its OK button would (Enter); false when no popup is open. A popup
    // with nothing to confirm, or whose confirm is greyed, takes the key and does nothing.
    static bool ConfirmTop(engine::World& world);

    void start() override;

protected:
    // What closing does for this popup (its animation out, and nothing stored unless confirming).
    virtual void OnClose() = 0;
    // What confirming does (its OK button), only while open; none by default.
    virtual void OnConfirm() {}
    // Called by a popup that closes through a path of its own (a confirm button).
    void MarkClosing() { closing_ = true; }

private:
    static inline uint64_t opened_ = 0;
    uint64_t openedAt_ = 0;
    bool closing_ = false;
};
