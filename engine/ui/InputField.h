// A one-line text input field. A press selects it for editing; typed text (the platform's text
// input, so any language and input method works) is appended, backspace removes the last
// character, and editing ends on Return or when something else is pressed or selected. The text
// is exactly what the player typed: markup is not interpreted, spaces are kept. While it has focus
// it tells the TextEditing service where it is and what it holds, and takes the whole text from
// there when the platform edits it in a field of its own (a browser page on a phone).
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

class InputField : public Selectable, public SelectHandler {
public:
    const std::string& text() const { return text_; }
    // Replaces the text (cut to the character limit); listeners of onValueChanged hear of a change,
    // onEndEdit hears nothing.
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);

    // The text element that shows the text (its markup is switched off).
    Text* textComponent() const { return textComponent_.get(); }
    void setTextComponent(Text* t);
    // Shown while the text is empty and the field is not being edited.
    Graphic* placeholder() const { return placeholder_.get(); }
    void setPlaceholder(Graphic* g);
    // In characters (code points); 0 means no limit.
    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int n) { characterLimit_ = n < 0 ? 0 : n; }

    bool isFocused() const { return focused_; }
    // Starts or ends editing as a press would (ending raises onEndEdit).
    void activate();
    void deactivate();

    // Typed text and keys while focused; update() feeds them from the Input service.
    void typeText(std::string_view utf8);
    void backspace();
    void submit();
    // The whole text at once, as a platform's own text field hands it over (see
    // engine/input/TextEditing.h): control characters left out, cut at the limit.
    void replaceText(std::string_view utf8);

    Event<const std::string&> onValueChanged;
    // Raised with the final text each time an editing session ends.
    Event<const std::string&> onEndEdit;

    void onPointerDown(PointerEventData& e) override;
    void onSelect() override;
    void onDeselect() override;
    void update() override;
    void onDisable() override;
    void start() override;

private:
    void refreshVisuals();
    std::string text_;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    int characterLimit_ = 0;
    bool focused_ = false;
    float blink_ = 0;
};

}  // namespace engine
