#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "console/pc_colors.h"
#include "text/utf8.h"

namespace terminal {

using console::GlyphRow;
using console::PairRow;
namespace PcColor = console::PcColor;
using console::kReplacementGlyph;
using console::kScreenColumns;
using console::kScreenRows;
using console::Screen;

namespace {

// The one size smaller than the screen that still shows all of its content.
constexpr int kRowsWithoutTitle = kScreenRows - 1;

// The size notice, in the terminal's usual colours: light grey on black.
constexpr std::uint8_t kNoticeFg = PcColor::LightGrey;
constexpr std::uint8_t kNoticeBg = PcColor::Black;

std::string SizeNotice(int rows, int columns) {
  return "Tarvex needs " + std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
         " (or " + std::to_string(kScreenColumns) + "x" + std::to_string(kRowsWithoutTitle) +
         "); this terminal is " + std::to_string(columns) + "x" + std::to_string(rows);
}

// Characters that every terminal draws two columns wide: wide or full-width
// in Unicode's East Asian widths and wide in glibc's wcwidth too. Nothing of
// ambiguous width (Greek, Cyrillic, box drawing, circled digits, most
// symbols), which terminals draw one column or two as they are set.
struct CodeRange {
  char32_t first, last;
};
constexpr std::array<CodeRange, 10> kAlwaysWide = {{
    {0x3000, 0x3029},  // ideographic space, CJK symbols and punctuation
    {0x3041, 0x3096},  // hiragana
    {0x309B, 0x30FF},  // voicing marks, katakana
    {0x3220, 0x3243},  // parenthesised ideographs
    {0x3280, 0x33FF},  // circled ideographs, squared words and units
    {0x3400, 0x4DBF},  // CJK ideographs, extension A
    {0x4E00, 0x9FFF},  // CJK ideographs
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFF01, 0xFF60},  // full-width forms
    {0xFFE0, 0xFFE6},  // full-width signs
}};

bool AlwaysWide(std::string_view utf8) {
  const std::optional<char32_t> point = text::TakeUtf8CodePoint(utf8);
  if (!point || !utf8.empty()) return false;
  return std::any_of(kAlwaysWide.begin(), kAlwaysWide.end(), [&](const CodeRange& range) {
    return *point >= range.first && *point <= range.last;
  });
}

// Shift-JIS codes of JIS X 0208's rows, which a terminal reading the bytes
// by any Shift-JIS or EUC-JP table knows: not code page 932's NEC and IBM
// rows.
constexpr bool InJisRows(std::uint8_t lead) {
  return (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0xEA);
}

// Codes that JIS X 0208's tables read as a character of another width than
// code page 932's full-width form: narrow or ambiguous there.
struct DoubleByteCode {
  std::uint8_t lead, trail;
};
constexpr std::array<DoubleByteCode, 5> kOtherWidthInJis = {{
    {0x81, 0x61},  // double vertical line
    {0x81, 0x7C},  // minus sign
    {0x81, 0x91},  // cent sign
    {0x81, 0x92},  // pound sign
    {0x81, 0xCA},  // not sign
}};

}  // namespace

TerminalRenderer::TerminalRenderer(TermCaps caps, OutputCharset charset)
    : caps_(std::move(caps)), charset_(std::move(charset)) {}

void TerminalRenderer::Resize(int rows, int columns) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  firstRow_ = 1;
  sizeNotice_ = false;
  const bool wideEnough = columns_ >= kScreenColumns;
  if (wideEnough && rows_ >= kScreenRows) {
    lines_ = kScreenRows;
  } else if (wideEnough && rows_ == kRowsWithoutTitle) {
    // The title bar never changes: it is the row to do without.
    firstRow_ = console::kTitleRow + 1;
    lines_ = kRowsWithoutTitle;
  } else {
    lines_ = std::min(kScreenRows, rows_ - 1);
    sizeNotice_ = true;
  }
  whole_ = true;
}

std::string TerminalRenderer::Frame(const Screen& screen) {
  out_.clear();
  cursorColumn_ = 0;
  const int columns = std::min(kScreenColumns, columns_);
  if (whole_) {
    out_ += caps_.exitAttributes;
    colorsKnown_ = !caps_.exitAttributes.empty();
    colors_ = {-1, -1, false};
    plain_ = {};
    // Home and erase rather than clear, which on some entries also throws
    // away the user's scrollback.
    if (!caps_.clearToEnd.empty()) {
      MoveTo(1, 1);
      out_ += caps_.clearToEnd;
    } else {
      out_ += caps_.clearScreen;
    }
    for (int line = 1; line <= lines_; ++line) {
      DrawSpan(line, 1, columns, PairRow(screen, line + firstRow_ - 1));
    }
    noticeLength_ = sizeNotice_ ? DrawSizeNotice() : 0;
    PaintUncovered(noticeLength_);
    whole_ = false;
  } else {
    for (int line = 1; line <= lines_; ++line) {
      const int row = line + firstRow_ - 1;
      if (fineDiff_) {
        DrawChangesOf(line, row, screen);
        continue;
      }
      int from = 0, to = 0;
      for (int column = 1; column <= columns; ++column) {
        if (screen.At(column, row) == last_.At(column, row)) continue;
        if (from == 0) from = column;
        to = column;
      }
      if (from == 0) continue;
      const GlyphRow before = PairRow(last_, row);
      const GlyphRow after = PairRow(screen, row);
      for (int column = columns; column > to; --column) {
        if (ShowsOtherwise(before, after, column)) {
          to = column;
          break;
        }
      }
      WidenToGlyphs(before, after, from, to);
      DrawSpan(line, from, std::min(to, columns), after);
    }
  }
  if (!out_.empty() && caps_.cursorInvisible.empty()) ParkCursor(screen);
  last_ = screen;
  return std::move(out_);
}

bool TerminalRenderer::ShowsOtherwise(const GlyphRow& before, const GlyphRow& after, int column) {
  // A cell whose byte stayed can show something else when a change before it
  // pairs the bytes anew: a byte that was half of a pair with no character
  // (a replacement each) can become a character of its own, and back.
  const console::Glyph& was = before.At(column);
  const console::Glyph& is = after.At(column);
  return was.column != is.column || was.width != is.width || was.utf8 != is.utf8;
}

void TerminalRenderer::WidenToGlyphs(const GlyphRow& before, const GlyphRow& after, int& from,
                                     int& to) {
  // Redraw whole glyphs: a change to one byte of a pair, or one that re-pairs
  // the bytes after it, takes in everything it touches, as the terminal
  // showed it before and as it is to show it now.
  for (;;) {
    const int wider = std::min({from, before.At(from).column, after.At(from).column});
    const int further = std::max({to, before.At(to).lastColumn(), after.At(to).lastColumn()});
    if (wider == from && further == to) break;
    from = wider;
    to = further;
  }
}

void TerminalRenderer::DrawChangesOf(int line, int row, const Screen& screen) {
  const int columns = std::min(kScreenColumns, columns_);
  // The row's changed stretches, each widened to whole glyphs: between two of
  // them every cell is as it was and shows the glyph it showed.
  struct Stretch {
    int from, to;
  };
  int first = 1;
  while (first <= columns && screen.At(first, row) == last_.At(first, row)) ++first;
  if (first > columns) return;
  const GlyphRow before = PairRow(last_, row);
  const GlyphRow after = PairRow(screen, row);
  std::array<Stretch, kScreenColumns> stretches{};
  int count = 0;
  for (int column = first; column <= columns; ++column) {
    if (screen.At(column, row) == last_.At(column, row) && !ShowsOtherwise(before, after, column)) {
      continue;
    }
    int from = column, to = column;
    WidenToGlyphs(before, after, from, to);
    if (count > 0 && from <= stretches[count - 1].to + 1) {
      stretches[count - 1].to = to;
    } else {
      stretches[count++] = {from, to};
    }
    column = to;
  }
  const auto drawRow = [&] {
    DrawSpanShortest(line, stretches[0].from, std::min(stretches[0].to, columns), after);
    for (int i = 1; i < count; ++i) {
      const int from = stretches[i].from;
      const int to = std::min(stretches[i].to, columns);
      // A cursor move over the unchanged glyphs between, or those glyphs
      // drawn again, whichever is the shorter with the stretch after it.
      Shorter([&] { DrawSpanShortest(line, from, to, after); },
              [&] { DrawSpanShortest(line, stretches[i - 1].to + 1, to, after); });
    }
  };
  // Or every double-byte character of the row after all of its narrow
  // glyphs, which saves a move back after each where the row has many.
  if (!HasCharacterOfDoubtfulWidth(after, stretches[0].from,
                                   std::min(stretches[count - 1].to, columns))) {
    return drawRow();
  }
  Shorter(drawRow, [&] {
    deferCharacters_ = true;
    deferred_.count = 0;
    drawRow();
    deferCharacters_ = false;
    const Deferred characters = deferred_;
    deferred_.count = 0;
    for (int i = 0; i < characters.count; ++i) {
      DrawCharacter(line, after.At(characters.columns[static_cast<std::size_t>(i)]));
    }
  });
}

void TerminalRenderer::DrawCharacter(int line, const console::Glyph& glyph) {
  std::string bytes;
  charset_.Append(glyph, bytes);
  SetColors(glyph.fg, glyph.bg, glyph.mark);
  MoveTo(line, glyph.column);
  out_ += bytes;
  cursorColumn_ = 0;  // where it is now depends on the terminal
}

template <typename Preferred, typename Other>
void TerminalRenderer::Shorter(const Preferred& preferred, const Other& other) {
  const std::size_t start = out_.size();
  const DrawState atStart = State();
  preferred();
  std::string preferredBytes = out_.substr(start);
  const DrawState afterPreferred = State();
  out_.resize(start);
  Restore(atStart);
  other();
  if (out_.size() - start < preferredBytes.size()) return;
  out_.resize(start);
  out_ += preferredBytes;
  Restore(afterPreferred);
}

bool TerminalRenderer::HasCharacterOfDoubtfulWidth(const GlyphRow& glyphs, int from, int to) const {
  for (int column = from; column <= to; column = glyphs.At(column).lastColumn() + 1) {
    const console::Glyph& glyph = glyphs.At(column);
    if (glyph.width == 2 && !AlwaysTwoColumns(glyph)) return true;
  }
  return false;
}

bool TerminalRenderer::AlwaysTwoColumns(const console::Glyph& glyph) const {
  if (!fineDiff_ || glyph.width != 2 || !AlwaysWide(glyph.utf8)) return false;
  if (charset_.isUtf8()) return true;
  // In any other set the terminal reads the character by its own table,
  // code page 932's or JIS X 0208's.
  if (!InJisRows(glyph.bytes[0])) return false;
  return std::none_of(kOtherWidthInJis.begin(), kOtherWidthInJis.end(),
                      [&](const DoubleByteCode& code) {
                        return code.lead == glyph.bytes[0] && code.trail == glyph.bytes[1];
                      });
}

void TerminalRenderer::DrawWide(int line, const console::Glyph& glyph, std::string_view bytes) {
  SetColors(glyph.fg, glyph.bg, glyph.mark);
  if (cursorRow_ != line || cursorColumn_ != glyph.column) MoveTo(line, glyph.column);
  out_ += bytes;
  // Past the last column the terminal may or may not have wrapped: unknown.
  cursorColumn_ = glyph.lastColumn() < columns_ ? glyph.lastColumn() + 1 : 0;
}

template <typename Doubtful>
void TerminalRenderer::DrawSpanWith(int line, int from, int to, const GlyphRow& glyphs,
                                    const Doubtful& doubtful) {
  const int columns = std::min(kScreenColumns, columns_);
  std::string bytes;
  int column = from;
  while (column <= to) {
    const console::Glyph& glyph = glyphs.At(column);
    bytes.clear();
    if (glyph.width == 1) {
      const bool shown = charset_.Append(glyph, bytes);
      DrawNarrow(line, column, shown ? std::string_view(bytes) : kReplacementGlyph, glyph);
      ++column;
      continue;
    }
    if (glyph.lastColumn() > columns || Forbidden(line, glyph.lastColumn())) {
      // Cut by the terminal's edge: a blank in what is left of it.
      DrawNarrow(line, column, " ", glyph);
    } else if (!charset_.Append(glyph, bytes)) {
      DrawNarrow(line, column, kReplacementGlyph, glyph);
      DrawNarrow(line, column + 1, kReplacementGlyph, glyph);
    } else if (AlwaysTwoColumns(glyph)) {
      DrawWide(line, glyph, bytes);
    } else {
      doubtful(column, glyph, std::string_view(bytes));
    }
    column += 2;
  }
}

void TerminalRenderer::DrawSpanShortest(int line, int from, int to, const GlyphRow& glyphs) {
  // Without a character whose width is in doubt both ways send the same.
  if (!HasCharacterOfDoubtfulWidth(glyphs, from, to)) return DrawSpan(line, from, to, glyphs);
  if (deferCharacters_) return DrawSpanCharactersLast(line, from, to, glyphs);
  Shorter([&] { DrawSpan(line, from, to, glyphs); },
          [&] { DrawSpanCharactersLast(line, from, to, glyphs); });
}

void TerminalRenderer::DrawSpanCharactersLast(int line, int from, int to, const GlyphRow& glyphs) {
  // Each double-byte character's cells are made blank on the way, the cursor
  // going on from there as over narrow glyphs; the characters follow, each
  // with one cursor move, as where the cursor is after one is not known.
  // One that every terminal draws two columns wide is drawn on the way.
  Deferred characters;
  DrawSpanWith(line, from, to, glyphs,
               [&](int column, const console::Glyph& glyph, std::string_view /*bytes*/) {
                 // The first cell only where the cursor already is: the
                 // character covers it anyway.
                 if (cursorRow_ == line && cursorColumn_ == column) {
                   DrawNarrow(line, column, " ", glyph);
                 }
                 DrawNarrow(line, column + 1, " ", glyph);
                 Deferred& waiting = deferCharacters_ ? deferred_ : characters;
                 waiting.columns[static_cast<std::size_t>(waiting.count++)] = column;
               });
  for (int i = 0; i < characters.count; ++i) {
    DrawCharacter(line, glyphs.At(characters.columns[static_cast<std::size_t>(i)]));
  }
}

TerminalRenderer::DrawState TerminalRenderer::State() const {
  return {colorsKnown_, colors_, plain_, cursorRow_, cursorColumn_, deferred_};
}

void TerminalRenderer::Restore(const DrawState& state) {
  colorsKnown_ = state.colorsKnown;
  colors_ = state.colors;
  plain_ = state.plain;
  cursorRow_ = state.cursorRow;
  cursorColumn_ = state.cursorColumn;
  deferred_ = state.deferred;
}

void TerminalRenderer::DrawSpan(int line, int from, int to, const GlyphRow& glyphs) {
  DrawSpanWith(line, from, to, glyphs,
               [&](int column, const console::Glyph& glyph, std::string_view bytes) {
                 // The blank of the second cell first, then the character from
                 // the first: right whether the terminal draws it one or two
                 // columns wide.
                 SetColors(glyph.fg, glyph.bg, glyph.mark);
                 MoveTo(line, column + 1);
                 out_ += ' ';
                 MoveTo(line, column);
                 out_ += bytes;
                 cursorColumn_ = 0;  // where it is now depends on the terminal
               });
}

void TerminalRenderer::DrawNarrow(int line, int column, std::string_view bytes,
                                  const console::Glyph& colours) {
  if (Forbidden(line, column)) return;
  SetColors(colours.fg, colours.bg, colours.mark);
  if (cursorRow_ != line || cursorColumn_ != column) MoveTo(line, column);
  out_ += bytes;
  const bool ascii = bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80;
  // Past the last column the terminal may or may not have wrapped: unknown.
  cursorColumn_ =
      (ascii || charset_.isUtf8() || charset_.isShiftJis()) && column < columns_ ? column + 1 : 0;
}

int TerminalRenderer::DrawSizeNotice() {
  std::string notice = SizeNotice(rows_, columns_);
  const int room = Forbidden(rows_, columns_) ? columns_ - 1 : columns_;
  if (notice.size() > static_cast<std::size_t>(room)) notice.resize(std::max(room, 0));
  if (notice.empty()) return 0;
  SetColors(kNoticeFg, kNoticeBg);
  MoveTo(rows_, 1);
  out_ += notice;
  cursorColumn_ = 0;
  return static_cast<int>(notice.size());
}

void TerminalRenderer::PaintUncovered(int noticeLength) {
  if (!HasColours()) return;
  const int shownColumns = std::min(kScreenColumns, columns_);
  for (int line = 1; line <= rows_; ++line) {
    int from = 1;
    if (line <= lines_) {
      from = shownColumns + 1;
    } else if (sizeNotice_ && line == rows_) {
      from = noticeLength + 1;
    }
    const int to = Forbidden(line, columns_) ? columns_ - 1 : columns_;
    if (from > to) continue;
    SetColors(console::kDefaultForeground, console::kDefaultBackground);
    MoveTo(line, from);
    out_.append(static_cast<std::size_t>(to - from + 1), ' ');
    cursorColumn_ = 0;  // at the last column the terminal may have wrapped
  }
}

bool TerminalRenderer::BlankOnBlack(const Screen& screen, int line, int column) const {
  if (column < 1 || column > columns_) return true;  // the terminal's edge
  if (line <= lines_ && column <= kScreenColumns) {
    const console::Cell& cell = screen.At(column, line + firstRow_ - 1);
    return cell.ch == ' ' && (cell.bg & 0xF) == PcColor::Black &&
           cell.mark == console::CellMark::None;
  }
  return !(sizeNotice_ && line == rows_ && column <= noticeLength_);
}

void TerminalRenderer::ParkCursor(const Screen& screen) {
  // Looked for from the terminal's bottom-right corner upwards, so a larger
  // terminal's uncovered cells come first, then the end of the key bar.
  for (int line = rows_; line >= 1; --line) {
    for (int column = columns_; column >= 1; --column) {
      if (BlankOnBlack(screen, line, column) && BlankOnBlack(screen, line, column - 1) &&
          BlankOnBlack(screen, line, column + 1)) {
        MoveTo(line, column);
        return;
      }
    }
  }
}

bool TerminalRenderer::HasColours() const {
  return caps_.colors >= 8 && !caps_.setForeground.empty() && !caps_.setBackground.empty();
}

void TerminalRenderer::SetColors(std::uint8_t fg, std::uint8_t bg, console::CellMark mark) {
  if (!HasColours()) {
    SetPlain(PlainAttributesOf(bg, mark));
    return;
  }
  const TerminalColors wanted = Wanted(fg, bg, mark);
  if (colorsKnown_ && wanted == colors_) return;
  // Bold, underline and reverse video can only be turned off with
  // everything else.
  if (!colorsKnown_ || (colors_.bold && !wanted.bold) || (colors_.underline && !wanted.underline) ||
      (colors_.reverse && !wanted.reverse)) {
    out_ += caps_.exitAttributes;
    colors_ = {-1, -1, false};
    colorsKnown_ = true;
  }
  if (wanted.bold && !colors_.bold) out_ += caps_.enterBold;
  if (wanted.underline && !colors_.underline) out_ += caps_.enterUnderline;
  if (wanted.reverse && !colors_.reverse) out_ += caps_.enterReverse;
  if (wanted.fg != colors_.fg) out_ += Formatted(foregrounds_, wanted.fg, &TermCaps::Foreground);
  if (wanted.bg != colors_.bg) out_ += Formatted(backgrounds_, wanted.bg, &TermCaps::Background);
  colors_ = wanted;
}

TerminalColors TerminalRenderer::Wanted(std::uint8_t fg, std::uint8_t bg, console::CellMark mark) {
  // Worked out once for each pair of colours and mark: every glyph drawn
  // asks, several times over where the finer diff tries more than one way.
  const std::size_t index =
      (std::size_t{fg} * kPcColours + bg) * kMarks + static_cast<std::size_t>(mark);
  const bool kept = fg < kPcColours && bg < kPcColours && static_cast<std::size_t>(mark) < kMarks;
  if (kept && wantedKnown_[index]) return wanted_[index];
  TerminalColors wanted = MapColors(fg, bg, caps_.colors);
  // An attribute that could not be turned off again is never turned on.
  if (!caps_.exitAttributes.empty()) wanted = MarkedColors(wanted, mark, caps_.colors);
  // Without reverse video its colours are given the other way round instead
  // (the bright white of a reversed bold cell is then light grey).
  if (wanted.reverse && caps_.enterReverse.empty()) {
    wanted = {wanted.bg, wanted.fg, false, wanted.underline, false};
  }
  if (kept) {
    wanted_[index] = wanted;
    wantedKnown_[index] = true;
  }
  return wanted;
}

const std::string& TerminalRenderer::Formatted(ColourSequences& kept, int colour,
                                               std::string (TermCaps::*format)(int) const) {
  if (colour < 0 || static_cast<std::size_t>(colour) >= kept.size()) {
    scratch_ = (caps_.*format)(colour);
    return scratch_;
  }
  std::string& sequence = kept[static_cast<std::size_t>(colour)];
  if (sequence.empty()) sequence = (caps_.*format)(colour);
  return sequence;
}

void TerminalRenderer::SetPlain(PlainAttributes wanted) {
  // Reverse video and underline can only be turned off with everything else.
  if (caps_.enterReverse.empty() || caps_.exitAttributes.empty()) return;
  if (caps_.enterUnderline.empty()) wanted.underline = false;
  if (colorsKnown_ && wanted == plain_) return;
  if (!colorsKnown_ || (plain_.reverse && !wanted.reverse) ||
      (plain_.underline && !wanted.underline)) {
    out_ += caps_.exitAttributes;
    plain_ = {};
  }
  if (wanted.reverse && !plain_.reverse) out_ += caps_.enterReverse;
  if (wanted.underline && !plain_.underline) out_ += caps_.enterUnderline;
  plain_ = wanted;
  colorsKnown_ = true;
}

void TerminalRenderer::MoveTo(int line, int column) {
  // Each sequence formatted once: the finer diff sends many and tries more.
  if (line >= 1 && line <= kScreenRows && column >= 1 && column <= kScreenColumns) {
    std::string& move = moves_[static_cast<std::size_t>((line - 1) * kScreenColumns + column - 1)];
    if (move.empty()) move = caps_.MoveTo(line, column);
    out_ += move;
  } else {
    out_ += caps_.MoveTo(line, column);
  }
  cursorRow_ = line;
  cursorColumn_ = column;
}

bool TerminalRenderer::Forbidden(int line, int column) const {
  return caps_.autoRightMargin && !caps_.eatNewlineGlitch && line == rows_ && column == columns_;
}

}  // namespace terminal
