#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace console {

// What a terminal is to show for a row of cells: the Shift-JIS bytes paired
// into characters, each with its place, width and UTF-8 form.
struct Glyph {
  int column = 1;  // first cell, 1-based
  int width = 1;   // cells: 1, or 2 for a double-byte character
  std::uint8_t fg = kDefaultForeground;
  std::uint8_t bg = kDefaultBackground;  // colours of the first cell
  std::string_view utf8 = " ";
  // The screen's bytes of it: one, or a lead and a trail byte.
  std::array<std::uint8_t, 2> bytes{' ', 0};
  CellMark mark = CellMark::None;  // of the first cell
  int lastColumn() const { return column + width - 1; }
};

// Shown, one per cell, for every byte that is no character of its own: a lead
// byte without its trail, a stray trail byte, a control byte, a code with no
// character. One column wide on every terminal.
inline constexpr std::string_view kReplacementGlyph = "?";

class GlyphRow {
 public:
  const Glyph* begin() const { return glyphs_.data(); }
  const Glyph* end() const { return glyphs_.data() + count_; }
  int size() const { return count_; }
  const Glyph& operator[](int index) const { return glyphs_[index]; }
  // The glyph that covers a column (1-based, on the screen).
  const Glyph& At(int column) const { return glyphs_[glyphAt_[column - 1]]; }

  void Add(const Glyph& glyph);

 private:
  std::array<Glyph, kScreenColumns> glyphs_{};
  std::array<std::uint8_t, kScreenColumns> glyphAt_{};
  int count_ = 0;
};

// Pairs the cells of one row (1-based) into glyphs covering every column once.
GlyphRow PairRow(const Screen& screen, int row);

}  // namespace console
