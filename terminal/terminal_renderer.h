#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/glyphs.h"
#include "console/screen.h"
#include "terminal/output_charset.h"
#include "terminal/term_caps.h"
#include "terminal/terminal_colors.h"

namespace terminal {

// Turns the in-memory screen into what a terminal must be sent to show it,
// sending after the first frame only the cells that changed. It writes
// nothing itself; the caller sends each frame in one piece.
class TerminalRenderer {
 public:
  TerminalRenderer(TermCaps caps, OutputCharset charset);

  // The terminal's size in rows and columns; the next frame is drawn whole.
  // A larger terminal shows the screen at top left. One of 24 rows and the
  // full width shows every row but the title bar. One with fewer rows or
  // columns shows what fits from the top left and, in its last row, the
  // size Tarvex needs.
  void Resize(int rows, int columns);
  // What the terminal shows is no longer known (just taken over, or back
  // from a stop): the next frame is drawn whole.
  void Invalidate() { whole_ = true; }
  // Off (as at first), a changed row is drawn from its first changed cell to
  // its last. On, each of its changed stretches is drawn, and between two of
  // them the unchanged cells are drawn again only where that sends fewer
  // bytes than a cursor move over them; a double-byte character that every
  // terminal draws two columns wide is drawn as any glyph is, and a
  // stretch's other ones may come after its narrow glyphs, where that sends
  // fewer.
  void SetFineDiff(bool fine) { fineDiff_ = fine; }

  // The bytes that make the terminal show `screen`; empty when it already does.
  // The terminal's cells that the screen does not cover are painted black.
  // Where the cursor cannot be hidden, each frame leaves it on a blank cell
  // with nothing beside it.
  std::string Frame(const console::Screen& screen);

  const TermCaps& caps() const { return caps_; }

 private:
  // The changed stretches of a screen row on a terminal line, and between two
  // of them a cursor move or the unchanged glyphs, whichever sends fewer bytes.
  void DrawChangesOf(int line, int row, const console::Screen& screen);
  static bool ShowsOtherwise(const console::GlyphRow& before, const console::GlyphRow& after,
                             int column);
  static void WidenToGlyphs(const console::GlyphRow& before, const console::GlyphRow& after,
                            int& from, int& to);
  // The glyphs from one column to another, each at its cells; a double-byte
  // character of doubtful width is left to doubtful(column, glyph, bytes),
  // where the two ways of drawing a span differ.
  template <typename Doubtful>
  void DrawSpanWith(int line, int from, int to, const console::GlyphRow& glyphs,
                    const Doubtful& doubtful);
  void DrawSpan(int line, int from, int to, const console::GlyphRow& glyphs);
  // As DrawSpan, but each double-byte character of doubtful width after the
  // narrow glyphs.
  void DrawSpanCharactersLast(int line, int from, int to, const console::GlyphRow& glyphs);
  // Whether a double-byte character that a terminal may draw one column or
  // two is among the glyphs from one column to another.
  bool HasCharacterOfDoubtfulWidth(const console::GlyphRow& glyphs, int from, int to) const;
  // With the finer diff, whether a double-byte character is one that every
  // terminal draws two columns wide as it is sent (CJK ideographs, kana,
  // full-width forms), so that the cursor is known to be past it.
  bool AlwaysTwoColumns(const console::Glyph& glyph) const;
  // Such a character at its cell, the cursor then after its second.
  void DrawWide(int line, const console::Glyph& glyph, std::string_view bytes);
  // A double-byte character in its cells, the second already blank.
  void DrawCharacter(int line, const console::Glyph& glyph);
  // The shorter of the two (where the row's characters wait for its end,
  // always the second).
  void DrawSpanShortest(int line, int from, int to, const console::GlyphRow& glyphs);
  // Draws both ways and keeps the bytes and state of the shorter one (on a
  // tie, the preferred).
  template <typename Preferred, typename Other>
  void Shorter(const Preferred& preferred, const Other& other);
  void DrawNarrow(int line, int column, std::string_view bytes, const console::Glyph& colours);
  // Gives the notice's length in columns.
  int DrawSizeNotice();
  // Blanks on black in every cell of the terminal that no screen cell or
  // notice covers; on a terminal without colours its own background is
  // already what the screen's black shows as.
  void PaintUncovered(int noticeLength);
  // A cell of the terminal that is blank on black, away from anything drawn.
  void ParkCursor(const console::Screen& screen);
  bool BlankOnBlack(const console::Screen& screen, int line, int column) const;
  void SetColors(std::uint8_t fg, std::uint8_t bg,
                 console::CellMark mark = console::CellMark::None);
  // What the terminal is to be set to for a cell's colours and mark.
  TerminalColors Wanted(std::uint8_t fg, std::uint8_t bg, console::CellMark mark);
  void SetPlain(PlainAttributes wanted);
  // A colour's sequence, formatted when first sent.
  using ColourSequences = std::array<std::string, kFullColorCount>;
  const std::string& Formatted(ColourSequences& kept, int colour,
                               std::string (TermCaps::*format)(int) const);
  bool HasColours() const;
  void MoveTo(int line, int column);
  // The terminal's bottom-right cell, where writing would scroll a terminal
  // that wraps at once.
  bool Forbidden(int line, int column) const;

  TermCaps caps_;
  OutputCharset charset_;
  int rows_ = console::kScreenRows;
  int columns_ = console::kScreenColumns;
  // Which screen rows the terminal's lines show, from its first line.
  int firstRow_ = 1;
  int lines_ = console::kScreenRows;
  bool sizeNotice_ = false;  // in the terminal's last line
  int noticeLength_ = 0;
  bool whole_ = true;
  console::Screen last_;

  bool fineDiff_ = false;

  static constexpr std::size_t kPcColours = 16;
  static constexpr std::size_t kMarks = 3;  // None, Down, Up
  std::array<TerminalColors, kPcColours * kPcColours * kMarks> wanted_{};
  std::array<bool, kPcColours * kPcColours * kMarks> wantedKnown_{};
  // The cursor moves to the screen's cells, each formatted when first sent.
  std::array<std::string, console::kScreenRows * console::kScreenColumns> moves_;
  ColourSequences foregrounds_;
  ColourSequences backgrounds_;
  std::string scratch_;

  // State of the frame being built.
  std::string out_;
  bool colorsKnown_ = false;
  TerminalColors colors_;
  PlainAttributes plain_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;  // 0: unknown
  // Double-byte characters whose cells are blank, to be drawn once the row's
  // narrow glyphs are: their columns.
  struct Deferred {
    std::array<int, console::kScreenColumns / 2> columns{};
    int count = 0;
  };
  bool deferCharacters_ = false;
  Deferred deferred_;

  struct DrawState {
    bool colorsKnown;
    TerminalColors colors;
    PlainAttributes plain;
    int cursorRow, cursorColumn;
    Deferred deferred;
  };
  DrawState State() const;
  void Restore(const DrawState& state);
};

}  // namespace terminal
