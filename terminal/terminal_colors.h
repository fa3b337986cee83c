#pragma once

#include <cstdint>

#include "console/pc_colors.h"
#include "console/screen.h"

namespace terminal {

// The PC palette (bit 0 blue, 1 green, 2 red, 3 bright) to the ANSI one
// (bit 0 red, 1 green, 2 blue, 3 bright): blue and red trade places.
constexpr int AnsiFromPc(int pc) {
  return (pc & 0xA) | (pc & 1) << 2 | (pc & 4) >> 2;
}

// The colours a cell goes out in: ANSI indices for setaf/setab, and bold,
// which stands in for a bright foreground where the terminal has 8 colours;
// underline and reverse video only ever show a cell's mark.
struct TerminalColors {
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool operator==(const TerminalColors&) const = default;
};

inline constexpr int kFullColorCount = 16;
// ANSI indices from here up are the bright colours.
inline constexpr int kFirstBrightAnsi = 8;

// The PC palette as a VGA shows it, 0xRRGGBB, by PC colour number.
inline constexpr std::uint32_t kPcPaletteRgb[kFullColorCount] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The RGB value of an ANSI index (0-15); the swap of AnsiFromPc is its own
// inverse.
constexpr std::uint32_t RgbOfAnsi(int ansi) {
  return kPcPaletteRgb[AnsiFromPc(ansi & 0xF)];
}

// A cell's PC colours on a terminal with `colorCount` colours (8 or more).
// With 16 or more all 16 show as they are, bright backgrounds included. With
// 8 a bright foreground is its base colour in bold and a bright background is
// its base colour, except dark grey, which would be black: it shows as light
// grey (rows alternating dark grey and black must stay apart), and light text
// on it turns black to stay readable.
TerminalColors MapColors(std::uint8_t pcFg, std::uint8_t pcBg, int colorCount);

// On a terminal with reverse video but no colours, a cell on any background
// but black stands out in reverse video: the title and key bars, the grey
// stripes and cells, the pick list's box and its highlight.
constexpr bool ReversedWithoutColours(std::uint8_t pcBg) {
  return (pcBg & 0xF) != console::PcColor::Black;
}

// A marked cell's colours on a terminal with `colorCount` colours (8 or
// more; `mapped` from MapColors). With 16 or more the mark is in the cell's
// own colours and nothing changes. With 8 the mark colours would be dimmer
// than the text beside them (bold black is grey on the light grey rows, and
// nothing is brighter than the white text of the black rows), so a mark
// turns its cell the other way from its row, as without colours: white on
// black on a grey row, black on bright white (reversed) on a black one; a
// value that went up is underlined as well.
TerminalColors MarkedColors(TerminalColors mapped, console::CellMark mark, int colorCount);

// How a cell shows on a terminal without colours: in reverse video or not
// (ReversedWithoutColours), and underlined. A mark turns its cell the other
// way from its row, so that it stands out on the black rows and the reversed
// grey ones alike; a value that went up is underlined as well.
struct PlainAttributes {
  bool reverse = false;
  bool underline = false;
  bool operator==(const PlainAttributes&) const = default;
};
constexpr PlainAttributes PlainAttributesOf(std::uint8_t pcBg, console::CellMark mark) {
  const bool reversed = ReversedWithoutColours(pcBg);
  if (mark == console::CellMark::None) return {reversed, false};
  return {!reversed, mark == console::CellMark::Up};
}

}  // namespace terminal
