// The one-line text input field.
#include "engine/ui/InputField.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/input/TextEditing.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Markup is switched off so that a typed "<color=#FF0000>" shows as those characters. Null
// detaches the text element, and the field goes on holding its text.
void InputField::setTextComponent(Text* t) {
    textComponent_ = t;
    if (t) t->setRichText(false);
    refreshVisuals();
}

void InputField::setPlaceholder(Graphic* g) {
    placeholder_ = g;
    refreshVisuals();
}

void InputField::setTextWithoutNotify(std::string t) {
    // Text from elsewhere (a stored value) is held to the limit as typing is, cut between characters.
    if (characterLimit_ > 0) t.resize(utf8PrefixLength(t, static_cast<size_t>(characterLimit_)));
    text_ = std::move(t);
    refreshVisuals();
}

void InputField::setText(std::string t) {
    // Cutting comes before the comparison, so a longer text that cuts down to the present one
    // counts as no change: with limit 3 and "abc" held, "abcdef" raises nothing.
    if (characterLimit_ > 0) t.resize(utf8PrefixLength(t, static_cast<size_t>(characterLimit_)));
    if (t == text_) return;
    setTextWithoutNotify(std::move(t));
    onValueChanged.emit(text_);
}

void InputField::refreshVisuals() {
    if (Text* t = textComponent_.get()) {
        t->setText(text_);
        // The caret shows for the first half of each one-second blink cycle; code that changes the
        // text resets blink_ to 0 so the caret is visible straight after.
        t->setCaretVisible(focused_ && blink_ < 0.5f);
    }
    if (Graphic* p = placeholder_.get()) p->setEnabled(text_.empty() && !focused_);
}

void InputField::activate() {
    if (!isInteractable()) return;
    if (EventSystem* es = EventSystem::current(world())) {
        es->setSelected(&object());
        // Already editing, or the selection has just run onSelect(). Otherwise, as when the world
        // has no event system, editing is started directly below.
        if (focused_) return;
    }
    onSelect();
}

void InputField::deactivate() {
    if (EventSystem* es = EventSystem::current(world()); es && es->selected() == &object()) {
        es->setSelected(nullptr);  // calls onDeselect
        return;
    }
    // Reached when this object is not the selected one; onDeselect() does nothing unless the field
    // is focused.
    onDeselect();
}

void InputField::onSelect() {
    if (focused_) return;
    focused_ = true;
    blink_ = 0;
    refreshVisuals();
}

void InputField::onDeselect() {
    if (!focused_) return;
    // Cleared before onEndEdit is raised, so a listener that calls deactivate() again cannot end
    // the same session twice.
    focused_ = false;
    if (TextEditing* editing = world().findService<TextEditing>()) editing->clearFocused(this);
    refreshVisuals();
    // Listeners get a copy, since one of them may call setText() and change text_ while the event
    // is still going round.
    std::string finalText = text_;
    onEndEdit.emit(finalText);
}

void InputField::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    activate();
}

void InputField::typeText(std::string_view utf8) {
    if (!focused_ || utf8.empty()) return;
    std::u32string have = decodeUtf8(text_);
    size_t count = have.size();
    std::string add;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp < 0x20 || cp == 0x7F) continue;  // a one-line field takes no control characters
        // The limit counts code points, not bytes: with limit 5 and "abc" held, typing "xyz" adds
        // only "xy".
        if (characterLimit_ > 0 && count >= static_cast<size_t>(characterLimit_)) break;
        appendUtf8(add, cp);
        ++count;
    }
    if (add.empty()) return;
    text_ += add;
    blink_ = 0;
    refreshVisuals();
    onValueChanged.emit(text_);
}

void InputField::replaceText(std::string_view utf8) {
    if (!focused_) return;
    std::string kept;
    size_t count = 0;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp < 0x20 || cp == 0x7F) continue;
        if (characterLimit_ > 0 && count >= static_cast<size_t>(characterLimit_)) break;
        appendUtf8(kept, cp);
        ++count;
    }
    // Being handed the text already held raises no event and leaves the blink running, so update()
    // can pass the platform's text on repeatedly.
    if (kept == text_) return;
    text_ = std::move(kept);
    blink_ = 0;
    refreshVisuals();
    onValueChanged.emit(text_);
}

void InputField::backspace() {
    if (!focused_ || text_.empty()) return;
    // Removes one whole code point: "aé" is three bytes and shrinks to one. A combining accent is
    // a code point of its own and takes its own press.
    text_.resize(utf8DropLast(text_));
    blink_ = 0;
    refreshVisuals();
    onValueChanged.emit(text_);
}

void InputField::submit() { deactivate(); }

void InputField::update() {
    if (!focused_) return;
    // Unscaled time keeps the caret blinking at the same pace whatever the game's time scale.
    blink_ += world().unscaledDeltaTime();
    if (blink_ >= 1.f) blink_ -= 1.f;
    // Nothing is typed while the interface's input is switched off.
    TextEditing& editing = world().service<TextEditing>();
    if (EventSystem::current(world())) {
        if (const auto& whole = editing.editedText()) replaceText(*whole);
        Input& in = world().service<Input>();
        // Typed characters go in before the keys are looked at, so those arriving in the same
        // frame as Return are part of the final text.
        if (!in.inputString().empty()) typeText(in.inputString());
        if (in.getKeyDown(keys::Backspace)) backspace();
        if (in.getKeyDown(keys::Return) || in.getKeyDown(keys::KeypadEnter) || editing.endRequested()) {
            submit();
            // Leaving here matters: onDeselect() has cleared this field from the TextEditing
            // service, and setFocused() below would register it again.
            return;
        }
    }
    refreshVisuals();
    // Where a platform edits in a field of its own, it lays that field over this one.
    if (auto* rt = object().getComponent<RectTransform>())
        editing.setFocused(this, TextEditing::Field{rt->worldRect(), text_, characterLimit_});
}

void InputField::onDisable() {
    Selectable::onDisable();
    // A field disabled in the middle of editing still ends its session and raises onEndEdit.
    deactivate();
}

void InputField::start() { refreshVisuals(); }

}  // namespace engine
