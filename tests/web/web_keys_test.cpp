// The browser's key names reach the game as the desktop's key codes, and only text keys type.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Keys.h"
#include "engine/input/WebKeys.h"

TEST(WebKeys, NamesBecomeTheDesktopsCodes) {
    const struct {
        const char* key;
        int code;
    } cases[] = {
        {"Enter", engine::keys::Return}, {"Backspace", engine::keys::Backspace}, {"Escape", engine::keys::Escape},
        {"ArrowLeft", engine::keys::Left}, {"ArrowUp", engine::keys::Up},        {"a", 'a'},
        {"A", 'a'},           {"7", '7'},                {" ", engine::keys::Space},
        {"F13", 0},              {"é", 0},                     {"", 0},
        {"Dead", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::webKeyCode(c.key), c.code) << "key \"" << c.key << "\"";
}

TEST(WebKeys, OnlyOneCharacterWithoutShortcutModifiersTypes) {
    EXPECT_TRUE(engine::webKeyTypesText("a", false, false, false));
    EXPECT_TRUE(engine::webKeyTypesText("é", false, false, false));           // two bytes, one character
    EXPECT_TRUE(engine::webKeyTypesText("\xF0\x9F\x83\x8F", false, false, false));  // a playing card, four bytes
    EXPECT_FALSE(engine::webKeyTypesText("Enter", false, false, false));
    EXPECT_FALSE(engine::webKeyTypesText("Backspace", false, false, false));
    EXPECT_FALSE(engine::webKeyTypesText("a", true, false, false));  // Ctrl+A selects, it does not type
    EXPECT_FALSE(engine::webKeyTypesText("r", false, false, true));  // Cmd+R reloads
    EXPECT_FALSE(engine::webKeyTypesText("\xC3", false, false, false));  // a cut-off character
    EXPECT_FALSE(engine::webKeyTypesText("", false, false, false));
}
