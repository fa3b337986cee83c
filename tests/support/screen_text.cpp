/*
 * Joins the UTF-8 of the glyphs that PairRow makes of a row's cells, so a double-byte pair adds
 * one character, not two.
 */
#include "tests/support/screen_text.h"

#include "console/glyphs.h"

std::string ScreenRowUtf8(const console::Screen& screen, int row) {
  std::string text;
  for (const console::Glyph& glyph : console::PairRow(screen, row)) text += glyph.utf8;
  return text;
}

std::string ScreenTextUtf8(const console::Screen& screen) {
  std::string text;
  for (int row = 1; row <= console::kScreenRows; ++row) {
    text += ScreenRowUtf8(screen, row);
    text += '\n';
  }
  return text;
}
