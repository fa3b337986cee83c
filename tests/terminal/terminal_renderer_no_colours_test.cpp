#include <gtest/gtest.h>

#include <string>

#include "console/glyphs.h"
#include "terminal/terminal_renderer.h"
#include "tests/terminal/renderer_fixtures.h"
#include "tests/terminal/vterm_terminal.h"

namespace terminal {

using console::kScreenColumns;
using console::kScreenRows;
using console::Screen;

namespace {

// A terminal without colours shows every cell on a background other than
// black in reverse video, and the rest plain.
void ExpectReversed(const VtermTerminal& terminal, const Screen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (const console::Glyph& glyph : console::PairRow(screen, row)) {
      const VtermTerminal::CellView cell = terminal.At(row, glyph.column);
      const auto where = "row " + std::to_string(row) + " column " + std::to_string(glyph.column);
      EXPECT_EQ(cell.reverse, glyph.bg != 0) << where;
      EXPECT_EQ(cell.fg, -1) << where;
      EXPECT_EQ(cell.bg, -1) << where;
      EXPECT_FALSE(cell.bold) << where;
      EXPECT_EQ(cell.text, glyph.utf8) << where;
    }
  }
}

TEST(RendererNoColours, LightAndColouredBackgroundsShowInReverseVideo) {
  const TermCaps caps = Caps("vt100");
  ASSERT_LT(caps.colors, 8);
  ASSERT_FALSE(caps.enterReverse.empty());
  Screen screen = Sample();
  // The program's own: a title bar black on white, stripes on dark grey, the
  // pick list's box on light cyan and its highlight white on blue.
  Put(screen, 1, 1, std::string(80, ' '), 0, 15);
  Put(screen, 3, 1, "Odds File Viewer for DOS/V", 0, 15);
  Put(screen, 20, 6, "  1  [105.50]", 15, 8);
  Put(screen, 20, 7, "  2  [136.10]", 15, 0);
  Put(screen, 5, 8, "  ", 0, 11);
  Put(screen, 7, 8, ">\x93\x8C\x8B\x9E", 15, 1);  // ">東京"
  TerminalRenderer renderer(caps, OutputCharset::Utf8());
  VtermTerminal terminal;
  terminal.Write(renderer.Frame(screen));
  ExpectReversed(terminal, screen);
  EXPECT_TRUE(terminal.At(1, 1).reverse);
  EXPECT_TRUE(terminal.At(6, 20).reverse);
  EXPECT_FALSE(terminal.At(7, 20).reverse);
  EXPECT_TRUE(terminal.At(8, 5).reverse);
  EXPECT_TRUE(terminal.At(8, 7).reverse);
  EXPECT_EQ(terminal.scrolledLines(), 0);

  // Stripes trading places, as a list scrolled by one: only the changes are
  // sent, reverse video turned on and off with them.
  Screen scrolled = screen;
  Put(scrolled, 20, 6, "  2  [136.10]", 15, 0);
  Put(scrolled, 20, 7, "  3  [ 53.70]", 15, 8);
  const std::string diff = renderer.Frame(scrolled);
  EXPECT_LT(diff.size(), 200u);
  terminal.Write(diff);
  ExpectReversed(terminal, scrolled);
}

TEST(RendererNoColours, NoReverseVideoShowsPlainText) {
  TermCaps caps = Caps("vt100");
  caps.enterReverse.clear();
  TerminalRenderer renderer(caps, OutputCharset::Utf8());
  VtermTerminal terminal;
  terminal.Write(renderer.Frame(Sample()));
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      EXPECT_FALSE(terminal.At(row, column).reverse);
    }
  }
  EXPECT_EQ(terminal.At(1, 3).text, "O");
}

// Where the cursor cannot be hidden, it is left after each frame on a blank,
// plain cell with plain blanks (or the terminal's edge) beside it, so that
// it turns nothing the other way and makes nothing look wider.
void ExpectCursorParked(const VtermTerminal& terminal, const std::string& what) {
  const int row = terminal.cursorRow(), column = terminal.cursorColumn();
  for (int c = column - 1; c <= column + 1; ++c) {
    if (c < 1 || c > kScreenColumns) continue;
    const VtermTerminal::CellView cell = terminal.At(row, c);
    const auto where =
        what + ": cursor at row " + std::to_string(row) + " column " + std::to_string(column);
    EXPECT_EQ(cell.text, " ") << where << ", column " << c;
    EXPECT_FALSE(cell.reverse) << where << ", column " << c;
  }
}

TEST(RendererNoColours, CursorThatCannotBeHiddenIsParkedOnABlank) {
  constexpr int kWhite = 15, kBlack = 0, kDarkGrey = 8, kLightCyan = 11, kBlue = 1;
  for (const char* term : {"vt100", "xterm-mono"}) {
    SCOPED_TRACE(term);
    const TermCaps caps = Caps(term);
    ASSERT_TRUE(caps.cursorInvisible.empty());
    // The program's screen: the bars, grey and black rows ending in a
    // bracket, and the whole width of the last content row written.
    Screen screen;
    Put(screen, 1, 1, std::string(80, ' '), kBlack, kWhite);
    Put(screen, 3, 1, "Odds File Viewer for DOS/V", kBlack, kWhite);
    Put(screen, 20, 6, "  1  [105.50]", kWhite, kDarkGrey);
    Put(screen, 20, 7, "  2  [136.10]", kWhite, kBlack);
    Put(screen, 1, 24, std::string(80, '-'), kWhite, kBlack);
    Put(screen, 73, 25, "end", kBlack, kWhite);
    TerminalRenderer renderer(caps, OutputCharset::Utf8());
    VtermTerminal terminal;
    terminal.Write(renderer.Frame(screen));
    ExpectCursorParked(terminal, "whole frame");

    // A change that ends on a reversed row's bracket.
    Put(screen, 20, 6, "  1  [ 99.90]", kWhite, kDarkGrey);
    terminal.Write(renderer.Frame(screen));
    ExpectCursorParked(terminal, "a grey row changed");

    // The pick list's box, its last cell the bottom-right corner.
    for (int row = 4; row <= 15; ++row)
      Put(screen, 5, row, std::string(53, ' '), kBlack, kLightCyan);
    Put(screen, 7, 5, ">race 1", kWhite, kBlue);
    terminal.Write(renderer.Frame(screen));
    ExpectCursorParked(terminal, "the pick list");

    // A terminal larger than the screen: parked outside it.
    renderer.Resize(30, 100);
    VtermTerminal large(30, 100);
    large.Write(renderer.Frame(screen));
    EXPECT_TRUE(large.cursorRow() > kScreenRows || large.cursorColumn() > kScreenColumns)
        << large.cursorRow() << " " << large.cursorColumn();
  }
}

}  // namespace

}  // namespace terminal
