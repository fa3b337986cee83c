#include <gtest/gtest.h>

#include <string>

#include "console/glyphs.h"
#include "terminal/terminal_renderer.h"
#include "tests/terminal/renderer_fixtures.h"
#include "tests/terminal/vterm_terminal.h"

namespace {

// A terminal without colours shows every cell on a background other than
// black in reverse video, and the rest plain.
void ExpectReversed(const VtermTerminal& terminal, const Screen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (const Glyph& glyph : PairRow(screen, row)) {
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

}  // namespace
