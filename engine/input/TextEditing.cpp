// The exchange between an interface field and the platform's own text field.
#include "engine/input/TextEditing.h"

#include <utility>

namespace engine {

void TextEditing::setFocused(const void* owner, Field field) {
    owner_ = owner;
    field_ = std::move(field);
}

void TextEditing::clearFocused(const void* owner) {
    if (owner != owner_) return;
    owner_ = nullptr;
    field_.reset();
    // What the platform still had on its way belongs to the session that ended.
    pendingText_.reset();
    pendingEnd_ = false;
}

void TextEditing::feedText(std::string whole) { pendingText_ = std::move(whole); }

void TextEditing::feedEnd() { pendingEnd_ = true; }

void TextEditing::frameBegin() {
    edited_ = std::move(pendingText_);
    pendingText_.reset();
    ended_ = pendingEnd_;
    pendingEnd_ = false;
}

}  // namespace engine
