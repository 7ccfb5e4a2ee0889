// The browser's key names mapped to the desktop's key codes.
#include "engine/input/WebKeys.h"

#include <array>
#include <utility>

#include "engine/input/Keys.h"

namespace engine {

namespace {

// Code points of one UTF-8 character: its first byte says how long it is.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 0;
}

}  // namespace

int webKeyCode(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, int>, 16> named{{
        {"Enter", keys::Return},        {"Backspace", keys::Backspace}, {"Escape", keys::Escape},
        {"Tab", keys::Tab},             {"Delete", keys::Delete},       {"ArrowLeft", keys::Left},
        {"ArrowRight", keys::Right},    {"ArrowUp", keys::Up},          {"ArrowDown", keys::Down},
        {"Home", keys::Home},           {"End", keys::End},             {"Shift", keys::LeftShift},
        {"Control", keys::LeftControl},       {"Alt", keys::LeftAlt},            {"Meta", keys::LeftMeta},
        {"Spacebar", keys::Space},
    }};
    for (const auto& [name, code] : named)
        if (key == name) return code;
    // Printable ASCII keys are their own (lower-case) character, as on the desktop.
    if (key.size() == 1) {
        unsigned char c = static_cast<unsigned char>(key[0]);
        if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
        if (c >= 0x20 && c < 0x7F) return c;
    }
    return 0;
}

bool webKeyTypesText(std::string_view key, bool ctrl, bool alt, bool meta) {
    if (ctrl || alt || meta || key.empty()) return false;
    size_t n = utf8Length(static_cast<unsigned char>(key[0]));
    return n != 0 && n == key.size() && static_cast<unsigned char>(key[0]) >= 0x20 &&
           static_cast<unsigned char>(key[0]) != 0x7F;
}

}  // namespace engine
