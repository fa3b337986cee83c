#include "tests/support/screen_text.h"

#include "console/glyphs.h"

std::string ScreenRowUtf8(const Screen& screen, int row) {
  std::string text;
  for (const Glyph& glyph : PairRow(screen, row)) text += glyph.utf8;
  return text;
}

std::string ScreenTextUtf8(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    text += ScreenRowUtf8(screen, row);
    text += '\n';
  }
  return text;
}
