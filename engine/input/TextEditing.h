// Text edited in a field of the platform's own. The browser page lays a real input element over
// the interface's field while it has focus, so a phone's keyboard opens and its autocorrect,
// input methods and paste work; that element holds the text being edited and hands back the whole
// of it after every change. The interface field tells here, each frame it has focus, where it is
// on the screen and what it holds; a platform without such a field of its own never looks.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

class TextEditing : public Service {
public:
    struct Field {
        Rect screen;             // pixels, origin at the bottom-left
        std::string text;
        int characterLimit = 0;  // code points; 0: none
    };

    explicit TextEditing(World&) {}

    // --- the interface's side ---------------------------------------------------------------------
    // The field being edited, told each frame while it has focus; cleared by its owner only.
    void setFocused(const void* owner, Field field);
    void clearFocused(const void* owner);
    const Field* focused() const { return field_ ? &*field_ : nullptr; }
    // What the platform's field did since the previous frame: its whole text after the last change,
    // and whether it let go (its keyboard closed, Return, a press elsewhere on the page).
    const std::optional<std::string>& editedText() const { return edited_; }
    bool endRequested() const { return ended_; }

    // --- the platform's side ----------------------------------------------------------------------
    // Take effect at the next frame's start, as every other input does.
    void feedText(std::string whole);
    void feedEnd();

    void frameBegin() override;

private:
    const void* owner_ = nullptr;
    std::optional<Field> field_;
    std::optional<std::string> pendingText_, edited_;
    bool pendingEnd_ = false, ended_ = false;
};

}  // namespace engine
