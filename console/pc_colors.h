#pragma once

#include <cstdint>

// The sixteen colours of the PC's text mode, by their numbers: bit 0 blue,
// bit 1 green, bit 2 red, bit 3 bright.
namespace console::PcColor {

inline constexpr std::int16_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5,
                              Brown = 6, LightGrey = 7, DarkGrey = 8, LightBlue = 9,
                              LightGreen = 10, LightCyan = 11, LightRed = 12, LightMagenta = 13,
                              Yellow = 14, White = 15;

}  // namespace console::PcColor
