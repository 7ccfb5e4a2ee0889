// Text helpers of the interface toolkit: UTF-8 decoding and the colour markup
// `<color=#RRGGBB>…</color>` split into coloured runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Code points of a UTF-8 string. A malformed or truncated sequence gives one U+FFFD per bad byte
// and decoding goes on, so text from the outside world never vanishes whole.
std::u32string decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t codepoint);
// The length in bytes of the first `count` code points of `text`, counted as decodeUtf8 counts
// them (a malformed byte is one), so a text cut there never ends inside a character.
size_t utf8PrefixLength(std::string_view text, size_t count);
// The length in bytes of `text` without its last code point (for backspace); 0 for an empty text.
size_t utf8DropLast(std::string_view text);

// A stretch of text drawn in one colour; no colour means the element's own.
struct TextRun {
    std::string text;
    std::optional<Color> color;
    bool operator==(const TextRun&) const = default;
};

// Splits markup into runs. Tags nest; the innermost colour wins. A tag that is not well formed
// (a bad colour, an opening tag never closed, a closing tag never opened) is kept as literal text,
// so a typo shows on screen instead of swallowing the words around it. Neighbouring runs of the
// same colour are merged.
std::vector<TextRun> parseColorMarkup(std::string_view text);

// "#RRGGBB" or "#RRGGBBAA" (case-insensitive); nothing for anything else.
std::optional<Color> parseHexColor(std::string_view text);

}  // namespace engine
