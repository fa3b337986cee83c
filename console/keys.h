#pragma once

#include <cstdint>

// DOS key values, as ReadKey gives them: a typed character is its own code;
// a key without a character comes as Key::Extended and then, on the next
// read, its PC scan code. Typed characters are written as character literals
// ('T', 'j') where they are meant.
namespace console::Key {

inline constexpr std::int16_t Extended = 0;
inline constexpr std::int16_t Enter = 13;
inline constexpr std::int16_t Esc = 27;

// Scan codes.
inline constexpr std::int16_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65,
                              F8 = 66, F9 = 67, F10 = 68, F11 = 133, F12 = 134;
inline constexpr std::int16_t ShiftF1 = 84, ShiftF2 = 85, ShiftF3 = 86, ShiftF4 = 87, ShiftF5 = 88,
                              ShiftF6 = 89, ShiftF7 = 90, ShiftF8 = 91, ShiftF9 = 92, ShiftF10 = 93;
inline constexpr std::int16_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79,
                              Down = 80, PageDown = 81, Insert = 82, Delete = 83;

// Not a key, and outside every key value: the files the program follows have
// changed (see WakeSource). Only a wait that asked for such news gives it.
inline constexpr std::int16_t FilesChanged = 0x100;

}  // namespace console::Key
