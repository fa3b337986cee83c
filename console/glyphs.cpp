/*
 * Walks a row from left to right and turns its bytes into glyphs, taking two cells at once where a
 * lead and a trail byte meet. Each glyph starts out as a one-cell replacement and is changed only
 * when the code page has a character for it.
 */
#include "console/glyphs.h"

#include "text/cp932.h"

namespace console {

// The covered columns get this glyph's index before count_ moves on, so At finds a double-byte
// glyph from either of its cells.
void GlyphRow::Add(const Glyph& glyph) {
  for (int column = glyph.column; column <= glyph.lastColumn(); ++column) {
    glyphAt_[column - 1] = static_cast<std::uint8_t>(count_);
  }
  glyphs_[count_++] = glyph;
}

GlyphRow PairRow(const Screen& screen, int row) {
  GlyphRow glyphs;
  int column = 1;
  while (column <= kScreenColumns) {
    const Cell& cell = screen.At(column, row);
    Glyph glyph{column, 1, cell.fg, cell.bg, kReplacementGlyph, {cell.ch, 0}, cell.mark};
    if (text::cp932::IsLeadByte(cell.ch)) {
      // The column test comes first because a lead byte in column 80 has no cell to its right to
      // read.
      if (column < kScreenColumns && text::cp932::IsTrailByte(screen.At(column + 1, row).ch)) {
        const std::string_view utf8 =
            text::cp932::DoubleByteUtf8(cell.ch, screen.At(column + 1, row).ch);
        if (!utf8.empty()) {
          glyph.width = 2;
          glyph.utf8 = utf8;
          glyph.bytes[1] = screen.At(column + 1, row).ch;
          glyphs.Add(glyph);
          column += 2;
          continue;
        }
        // A pair with no character: a replacement for each of its two bytes,
        // neither of them taken as the start of anything else.
        glyphs.Add(glyph);
        const Cell& trail = screen.At(column + 1, row);
        glyphs.Add(
            Glyph{column + 1, 1, trail.fg, trail.bg, kReplacementGlyph, {trail.ch, 0}, trail.mark});
        column += 2;
        continue;
      }
    } else {
      const std::string_view utf8 = text::cp932::SingleByteUtf8(cell.ch);
      if (!utf8.empty()) glyph.utf8 = utf8;
    }
    glyphs.Add(glyph);
    ++column;
  }
  return glyphs;
}

}  // namespace console
