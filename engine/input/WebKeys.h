// The browser's key names (KeyboardEvent.key) as the key codes the desktop reports, so game code
// asks for one set of codes on both back ends; and which key events carry typed text.
#pragma once

#include <string_view>

namespace engine {

// The key code of a KeyboardEvent's `key`; 0 when the game has no use for the key.
int webKeyCode(std::string_view key);

// True when the key event types text: `key` is one character (any UTF-8 length) and no Control,
// Alt or Meta is held (those are shortcuts, not text).
bool webKeyTypesText(std::string_view key, bool ctrl, bool alt, bool meta);

}  // namespace engine
