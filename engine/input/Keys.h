// The engine's key codes, as Input's key calls take them. Printable keys are their own lower-case
// ASCII character; the others carry the values the desktop back end's library reports, so that
// back end passes its codes through unchanged (it checks them at compile time) and the browser back
// end maps key names onto the same set. Game and interface code names keys only through these.
#pragma once

namespace engine::keys {

inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Delete = 127;

// Keys without a character: bit 30 set over the key's position code.
inline constexpr int kNoCharacter = 1 << 30;
inline constexpr int Home = kNoCharacter | 74;
inline constexpr int End = kNoCharacter | 77;
inline constexpr int Right = kNoCharacter | 79;
inline constexpr int Left = kNoCharacter | 80;
inline constexpr int Down = kNoCharacter | 81;
inline constexpr int Up = kNoCharacter | 82;
inline constexpr int KeypadEnter = kNoCharacter | 88;
inline constexpr int F11 = kNoCharacter | 68;
// A phone's back button (the system's "go back").
inline constexpr int Back = kNoCharacter | 270;
inline constexpr int LeftControl = kNoCharacter | 224;
inline constexpr int LeftShift = kNoCharacter | 225;
inline constexpr int LeftAlt = kNoCharacter | 226;
inline constexpr int LeftMeta = kNoCharacter | 227;

}  // namespace engine::keys
