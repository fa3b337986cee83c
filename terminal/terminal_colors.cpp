/*
 * Fits the PC's 16 colours and a cell's mark to what the terminal can show: the colours are mapped
 * first, and a marked cell's result is then replaced by the mark's own look.
 */
#include "terminal/terminal_colors.h"

#include "console/pc_colors.h"

namespace terminal {

using console::CellMark;

namespace {

constexpr int kAnsiBlack = 0;
constexpr int kAnsiLightGrey = 7;

}  // namespace

TerminalColors MapColors(std::uint8_t pcFg, std::uint8_t pcBg, int colorCount) {
  const int fg = AnsiFromPc(pcFg & 0xF);
  const int bg = AnsiFromPc(pcBg & 0xF);
  if (colorCount >= 16) return {fg, bg, false};
  constexpr int kDarkGrey = 8, kLightGrey = 7, kWhite = 15, kBlack = 0;
  if (bg == kDarkGrey) {
    if (fg == kLightGrey || fg == kWhite) return {kBlack, kLightGrey, false};
    return {fg & 7, kLightGrey, fg >= 8};
  }
  // PC 12, bright red, is ANSI 9 and goes out as 1 in bold.
  return {fg & 7, bg & 7, fg >= 8};
}

TerminalColors MarkedColors(TerminalColors mapped, CellMark mark, int colorCount) {
  if (mark == CellMark::None || colorCount >= kFullColorCount) return mapped;
  // White in bold, which 8-colour terminals show as their brightest white.
  TerminalColors marked{kAnsiLightGrey, kAnsiBlack, true};
  // Judged by the mapped background, so dark grey, by now light grey, counts as a grey row.
  marked.reverse = mapped.bg == kAnsiBlack;
  marked.underline = mark == CellMark::Up;
  return marked;
}

}  // namespace terminal
