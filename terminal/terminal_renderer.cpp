#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <utility>

TerminalRenderer::TerminalRenderer(TermCaps caps, OutputCharset charset)
    : caps_(std::move(caps)), charset_(std::move(charset)) {}

void TerminalRenderer::Resize(int rows, int columns) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  whole_ = true;
}

std::string TerminalRenderer::Frame(const Screen& screen) {
  out_.clear();
  cursorColumn_ = 0;
  const int rows = std::min(kScreenRows, rows_);
  const int columns = std::min(kScreenColumns, columns_);
  if (whole_) {
    out_ += caps_.exitAttributes;
    colorsKnown_ = !caps_.exitAttributes.empty();
    colors_ = {-1, -1, false};
    // Home and erase rather than clear, which on some entries also throws
    // away the user's scrollback.
    if (!caps_.clearToEnd.empty()) {
      MoveTo(1, 1);
      out_ += caps_.clearToEnd;
    } else {
      out_ += caps_.clearScreen;
    }
    for (int row = 1; row <= rows; ++row) DrawSpan(row, 1, columns, PairRow(screen, row));
    whole_ = false;
  } else {
    for (int row = 1; row <= rows; ++row) {
      int from = 0, to = 0;
      for (int column = 1; column <= columns; ++column) {
        if (screen.At(column, row) == last_.At(column, row)) continue;
        if (from == 0) from = column;
        to = column;
      }
      if (from == 0) continue;
      // Redraw whole glyphs: a change to one byte of a pair, or one that
      // re-pairs the bytes after it, takes in everything it touches, as the
      // terminal showed it before and as it is to show it now.
      const GlyphRow before = PairRow(last_, row);
      const GlyphRow after = PairRow(screen, row);
      for (;;) {
        const int wider = std::min({from, before.At(from).column, after.At(from).column});
        const int further = std::max({to, before.At(to).lastColumn(), after.At(to).lastColumn()});
        if (wider == from && further == to) break;
        from = wider;
        to = further;
      }
      DrawSpan(row, from, std::min(to, columns), after);
    }
  }
  last_ = screen;
  return std::move(out_);
}

void TerminalRenderer::DrawSpan(int row, int from, int to, const GlyphRow& glyphs) {
  const int columns = std::min(kScreenColumns, columns_);
  int column = from;
  while (column <= to) {
    const Glyph& glyph = glyphs.At(column);
    if (glyph.width == 1) {
      std::string bytes;
      const bool shown = charset_.Append(glyph.utf8, bytes);
      DrawNarrow(row, column, shown ? std::string_view(bytes) : kReplacementGlyph, glyph);
      ++column;
      continue;
    }
    std::string bytes;
    if (glyph.lastColumn() > columns || Forbidden(row, glyph.lastColumn())) {
      // Cut by the terminal's edge: a blank in what is left of it.
      DrawNarrow(row, column, " ", glyph);
    } else if (!charset_.Append(glyph.utf8, bytes)) {
      DrawNarrow(row, column, kReplacementGlyph, glyph);
      DrawNarrow(row, column + 1, kReplacementGlyph, glyph);
    } else {
      // The blank of the second cell first, then the character from the
      // first: right whether the terminal draws it one or two columns wide.
      SetColors(glyph.fg, glyph.bg);
      MoveTo(row, column + 1);
      out_ += ' ';
      MoveTo(row, column);
      out_ += bytes;
      cursorColumn_ = 0;  // where it is now depends on the terminal
    }
    column += 2;
  }
}

void TerminalRenderer::DrawNarrow(int row, int column, std::string_view bytes,
                                  const Glyph& colours) {
  if (Forbidden(row, column)) return;
  SetColors(colours.fg, colours.bg);
  if (cursorRow_ != row || cursorColumn_ != column) MoveTo(row, column);
  out_ += bytes;
  const bool ascii = bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80;
  // Past the last column the terminal may or may not have wrapped: unknown.
  cursorColumn_ = (ascii || charset_.isUtf8()) && column < columns_ ? column + 1 : 0;
}

void TerminalRenderer::SetColors(std::uint8_t fg, std::uint8_t bg) {
  if (caps_.colors < 8 || caps_.setForeground.empty() || caps_.setBackground.empty()) return;
  const TerminalColors wanted = MapColors(fg, bg, caps_.colors);
  if (colorsKnown_ && wanted == colors_) return;
  // Bold can only be turned off with everything else.
  if (!colorsKnown_ || (colors_.bold && !wanted.bold)) {
    out_ += caps_.exitAttributes;
    colors_ = {-1, -1, false};
    colorsKnown_ = true;
  }
  if (wanted.bold && !colors_.bold) out_ += caps_.enterBold;
  if (wanted.fg != colors_.fg) out_ += caps_.Foreground(wanted.fg);
  if (wanted.bg != colors_.bg) out_ += caps_.Background(wanted.bg);
  colors_ = wanted;
}

void TerminalRenderer::MoveTo(int row, int column) {
  out_ += caps_.MoveTo(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

bool TerminalRenderer::Forbidden(int row, int column) const {
  return caps_.autoRightMargin && !caps_.eatNewlineGlitch && row == rows_ && column == columns_;
}
