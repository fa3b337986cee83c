/*
 * Turns screen rows into console cells and finds which rows need writing again. ConsoleFrame keeps
 * the last converted rows and compares each new one with them, colours included.
 */
#include "winconsole/cell_writer.h"

#include "console/glyphs.h"
#include "text/cp932.h"

namespace winconsole {

namespace {

constexpr char16_t kReplacement = u'?';

// Both a byte the pairing rejected and one without a code point come out as "?".
char16_t SingleCharacter(const console::Glyph& glyph, std::uint8_t byte) {
  if (glyph.utf8 == console::kReplacementGlyph) return kReplacement;
  const char16_t point = text::cp932::SingleByteCodePoint(byte);
  return point == 0 ? kReplacement : point;
}

}  // namespace

ConsoleRow ConsoleRowOf(const console::Screen& screen, int row) {
  ConsoleRow cells{};
  for (const console::Glyph& glyph : console::PairRow(screen, row)) {
    const console::Cell& first = screen.At(glyph.column, row);
    // Glyph columns count from 1: a double-byte character at column 5 fills cells[4] here and
    // cells[5] below.
    ConsoleCell& out = cells[glyph.column - 1];
    out.attributes = ConsoleAttributes(first.fg, first.bg);
    if (glyph.width == 1) {
      out.character = SingleCharacter(glyph, first.ch);
      continue;
    }
    const console::Cell& second = screen.At(glyph.column + 1, row);
    const char16_t point = text::cp932::DoubleByteCodePoint(first.ch, second.ch);
    out.character = point;
    out.attributes |= kLeadingByteFlag;
    cells[glyph.column] = {point, static_cast<std::uint16_t>(
                                      ConsoleAttributes(second.fg, second.bg) | kTrailingByteFlag)};
  }
  return cells;
}

ConsoleFrame::RowSet ConsoleFrame::Update(const console::Screen& screen) {
  RowSet changed;
  for (int row = 1; row <= console::kScreenRows; ++row) {
    ConsoleRow cells = ConsoleRowOf(screen, row);
    if (!valid_ || cells != rows_[row - 1]) {
      // Stored at once as written, so the caller must write every row it is given.
      rows_[row - 1] = cells;
      changed.set(row - 1);
    }
  }
  // Set only after the loop, since each row's test reads it.
  valid_ = true;
  return changed;
}

}  // namespace winconsole
