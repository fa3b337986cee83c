#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/glyphs.h"
#include "terminal/terminal_colors.h"
#include "terminal/terminal_renderer.h"
#include "tests/terminal/renderer_fixtures.h"
#include "tests/terminal/vterm_terminal.h"

namespace terminal {

using console::CellMark;
using console::Screen;

namespace {

TEST(RendererVterm, WholeFrameIn16Colours) {
  const Screen screen = Sample();
  TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::Utf8());
  VtermTerminal terminal;
  terminal.Write(renderer.Frame(screen));
  ExpectShows(terminal, screen, 256);
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_EQ(terminal.scrolledLines(), 0);

  // Pins, independent of the pairing code.
  EXPECT_EQ(terminal.At(1, 3).text, "O");
  EXPECT_EQ(terminal.At(1, 62).text, "[");
  EXPECT_EQ(terminal.At(2, 20).text, "単");
  EXPECT_EQ(terminal.At(2, 20).width, 2);
  EXPECT_EQ(terminal.At(2, 31).text, "ｵ");
  const char* ambiguous[] = {"○", "※", "①", "α", "А", "─"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(terminal.At(3, 1 + 2 * i).text, ambiguous[i]);
    EXPECT_EQ(terminal.At(3, 2 + 2 * i).text, " ");
  }
  EXPECT_EQ(terminal.At(3, 13).text, "X");
  const char* broken[] = {"?", "3", "?", "?", "[", "2", "J", "?",
                          "?", "?", "?", "?", "?", "?", "O"};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(terminal.At(5, 1 + i).text, broken[i]) << i;
  EXPECT_EQ(terminal.At(7, 80).text, "?");
  EXPECT_EQ(terminal.At(8, 1).text, "P");
  // Black is black, not the terminal's default; bright backgrounds are bright.
  EXPECT_EQ(terminal.At(3, 13).bg, 0);
  EXPECT_EQ(terminal.At(1, 1).bg, 4);                 // PC blue
  EXPECT_EQ(terminal.At(2, 20).bg, 14);               // PC light cyan
  EXPECT_EQ(terminal.At(10 + 8, 1 + 15 * 3).fg, 15);  // white on dark grey
  EXPECT_EQ(terminal.At(10 + 8, 1 + 15 * 3).bg, 8);
}

TEST(RendererVterm, WholeFrameIn8Colours) {
  const Screen screen = Sample();
  TerminalRenderer renderer(Caps("xterm"), OutputCharset::Utf8());
  VtermTerminal terminal;
  terminal.Write(renderer.Frame(screen));
  ExpectShows(terminal, screen, 8);
  // Dark grey rows stay apart from black ones, and white text on them stays
  // readable.
  const VtermTerminal::CellView onGrey = terminal.At(8, 1);
  EXPECT_EQ(onGrey.bg, 7);
  const VtermTerminal::CellView whiteOnGrey = terminal.At(7, 78);
  EXPECT_EQ(whiteOnGrey.bg, 7);
  EXPECT_EQ(whiteOnGrey.fg, 0);
  const VtermTerminal::CellView whiteOnBlack = terminal.At(3, 13);
  EXPECT_EQ(whiteOnBlack.fg, 7);
  EXPECT_TRUE(whiteOnBlack.bold);
  EXPECT_EQ(whiteOnBlack.bg, 0);
}

TEST(RendererVterm, NoByteOfACellReachesTheTerminalAsAControl) {
  Screen screen;
  for (int byte = 0; byte < 256; ++byte) {
    Put(screen, 1 + byte % 64, 1 + byte / 64, std::string(1, static_cast<char>(byte)));
  }
  // Every control byte after a lead byte too, where a trail could be.
  for (int byte = 0; byte < 0x40; ++byte) {
    Put(screen, 1 + (byte % 32) * 2, 6 + byte / 32, std::string{'\x81', static_cast<char>(byte)});
  }
  TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::Utf8());
  const std::string out = renderer.Frame(screen);
  ExpectOnlyRendererControls(out);
  VtermTerminal terminal;
  terminal.Write(out);
  ExpectShows(terminal, screen, 256);
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_EQ(terminal.scrolledLines(), 0);
}

TEST(RendererVterm, DiffFramesSendOnlyWhatChanged) {
  const TermCaps caps = Caps("xterm-256color");
  Screen screen = Sample();
  TerminalRenderer renderer(caps, OutputCharset::Utf8());
  VtermTerminal terminal;
  const std::string first = renderer.Frame(screen);
  const std::size_t whole = first.size();
  terminal.Write(first);
  EXPECT_EQ(renderer.Frame(screen), "");

  struct Change {
    const char* name;
    int column, row;
    std::string_view bytes;
    int fg, bg;
  } changes[] = {
      {"trail byte of 単 overwritten", 21, 2, "x", 0, 11},
      {"byte right after ○", 3, 3, "y", 15, 0},
      {"lead of ※ overwritten", 3, 3, "z", 15, 0},
      {"ambiguous into ASCII", 5, 3, "ab", 4, 0},
      {"ASCII into ambiguous", 10, 3, "\x81\x9B", 15, 0},
      {"a new lead re-pairs the rest of the row", 1, 12, "\x81", 7, 0},
      {"colours only", 22, 2, "\x8F\x9F", 15, 1},
      {"cut lead completed on the same row", 79, 7, "\x92\x50", 15, 8},
      // The trail's cell keeps its byte and shows another character.
      {"pair with no character broken up", 30, 4, "x", 15, 0},
      {"pair with no character made again", 30, 4, "\x81", 15, 0},
  };
  // A row where one new byte at its start shifts every pair after it.
  Put(screen, 2, 12, std::string(40, '\x81'), 7, 0);
  // A lead and a trail byte with no character: a replacement for each.
  Put(screen, 30, 4, "\x81\xB5", 15, 0);
  terminal.Write(renderer.Frame(screen));
  for (const Change& change : changes) {
    Put(screen, change.column, change.row, change.bytes, change.fg, change.bg);
    const std::string diff = renderer.Frame(screen);
    EXPECT_FALSE(diff.empty()) << change.name;
    EXPECT_EQ(diff.find(caps.clearToEnd), std::string::npos) << change.name;
    EXPECT_LT(diff.size() * 10, whole) << change.name;
    terminal.Write(diff);
    ExpectShows(terminal, screen, 256);
    if (HasFailure()) FAIL() << "after: " << change.name;
  }
  EXPECT_EQ(terminal.At(12, 1).text, "＝");  // 0x81 0x81, now paired from column 1
}

TEST(RendererVterm, SmallerTerminalShowsWhatFits) {
  const Screen screen = Sample();
  TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::Utf8());
  renderer.Resize(20, 70);
  VtermTerminal small(20, 70);
  Screen cut = screen;
  Put(cut, 70, 4, "\x92\x50", 15, 1);  // a wide glyph over the right edge
  small.Write(renderer.Frame(cut));
  // The last row tells what is missing.
  ExpectShows(small, cut, 256, 19, 70);
  EXPECT_EQ(small.At(20, 1).text, "T");
  EXPECT_EQ(small.At(4, 70).text, " ");
  EXPECT_EQ(small.scrolledLines(), 0);

  // Back to full size: all of it, drawn again.
  renderer.Resize(25, 80);
  VtermTerminal full;
  full.Write(renderer.Frame(cut));
  ExpectShows(full, cut, 256);
}

TEST(RendererVterm, LargerTerminalShowsTheScreenTopLeft) {
  const Screen screen = Sample();
  TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::Utf8());
  renderer.Resize(30, 100);
  VtermTerminal large(30, 100);
  large.Write(renderer.Frame(screen));
  ExpectShows(large, screen, 256);
  // The rest is black, not the terminal's own background (white on some).
  for (int row = 1; row <= 30; ++row) {
    for (int column = row <= console::kScreenRows ? console::kScreenColumns + 1 : 1; column <= 100;
         ++column) {
      EXPECT_EQ(large.At(row, column).text, " ") << row << " " << column;
      EXPECT_EQ(large.At(row, column).bg, 0) << row << " " << column;
    }
  }
  EXPECT_EQ(large.scrolledLines(), 0);
}

TEST(RendererVterm, BottomRightCellLeftAloneWhereWritingWouldScroll) {
  TermCaps caps = Caps("xterm-256color");
  caps.eatNewlineGlitch = false;
  Screen screen;
  Put(screen, 1, 1, "top");
  Put(screen, 77, 25, "ab\x92\x50", 15, 1);  // a wide glyph in the last two cells
  TerminalRenderer renderer(caps, OutputCharset::Utf8());
  VtermTerminal terminal;
  const std::string out = renderer.Frame(screen);
  terminal.Write(out);
  EXPECT_EQ(terminal.At(1, 1).text, "t");
  EXPECT_EQ(terminal.At(25, 78).text, "b");
  EXPECT_EQ(terminal.At(25, 79).text, " ");
  EXPECT_EQ(terminal.At(25, 80).bg, -1);  // never written
  EXPECT_EQ(terminal.scrolledLines(), 0);
}

TEST(RendererVterm, LocaleWithoutTheCharacterShowsReplacements) {
  Screen screen;
  Put(screen, 1, 1,
      "A\x92\x50"
      "B\xB1");
  TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::ForCodeset("ANSI_X3.4-1968"));
  VtermTerminal terminal;
  terminal.Write(renderer.Frame(screen));
  const char* expected[] = {"A", "?", "?", "B", "?", " "};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(terminal.At(1, 1 + i).text, expected[i]) << i;
}

}  // namespace

namespace {

struct MarkedTerminal {
  const char* term;
  int colorCount;  // as MapColors takes it; 0: no colours
};

// Odds values marked on a grey and a black row, beside unmarked ones.
Screen MarkedSample() {
  Screen screen;
  for (int row = 6; row <= 7; ++row) {
    const int bg = row == 6 ? 8 : 0;
    Put(screen, 20, row, "  1  [  3.50]  [ 1.20 ～  1.50]", 15, bg);
    Put(screen, 26, row, "  3.50", 14, bg);
    Put(screen, 36, row, " 1.20", 11, bg);
    for (int column = 26; column < 32; ++column) screen.At(column, row).mark = CellMark::Down;
    for (int column = 36; column < 41; ++column) screen.At(column, row).mark = CellMark::Up;
  }
  return screen;
}

}  // namespace

// Marks reach the terminal as MarkedColors and PlainAttributesOf say for its
// colours: colours on sixteen, the cell turned against its row on eight and
// on none; unmarked cells as ever.
TEST(RendererVterm, MarkedCellsOnTerminalsOfEveryColourCount) {
  const MarkedTerminal terminals[] = {{"xterm-256color", 256}, {"xterm", 8}, {"vt100", 0}};
  const Screen screen = MarkedSample();
  for (const MarkedTerminal& t : terminals) {
    TerminalRenderer renderer(Caps(t.term), OutputCharset::Utf8());
    VtermTerminal terminal;
    terminal.Write(renderer.Frame(screen));
    for (int row = 6; row <= 7; ++row) {
      for (int column = 20; column <= 50; ++column) {
        const console::Cell& cell = screen.At(column, row);
        const VtermTerminal::CellView got = terminal.At(row, column);
        const std::string where = std::string(t.term) + " row " + std::to_string(row) + " column " +
                                  std::to_string(column);
        if (t.colorCount > 0) {
          const TerminalColors want =
              MarkedColors(MapColors(cell.fg, cell.bg, t.colorCount), cell.mark, t.colorCount);
          EXPECT_EQ(got.fg, want.fg) << where;
          EXPECT_EQ(got.bg, want.bg) << where;
          EXPECT_EQ(got.bold, want.bold) << where;
          EXPECT_EQ(got.underline, want.underline) << where;
          EXPECT_EQ(got.reverse, want.reverse) << where;
        } else {
          const PlainAttributes want = PlainAttributesOf(cell.bg, cell.mark);
          EXPECT_FALSE(got.bold) << where;
          EXPECT_EQ(got.underline, want.underline) << where;
          EXPECT_EQ(got.reverse, want.reverse) << where;
        }
      }
    }
    // Pins: the two marks differ from each other and from plain text.
    const auto plain = terminal.At(7, 22), down = terminal.At(7, 28), up = terminal.At(7, 37);
    const auto look = [](const VtermTerminal::CellView& c) {
      return std::make_tuple(c.fg, c.bold, c.underline, c.reverse);
    };
    EXPECT_NE(look(down), look(plain)) << t.term;
    EXPECT_NE(look(up), look(plain)) << t.term;
    EXPECT_NE(look(down), look(up)) << t.term;
  }
}

// A mark that comes or goes with the text unchanged is sent, and its
// attributes end where it ends.
TEST(RendererVterm, MarksComingAndGoingAreSent) {
  for (const char* term : {"xterm", "vt100"}) {
    Screen screen;
    Put(screen, 1, 1, "ab 12.5 cd", 15, 0);
    TerminalRenderer renderer(Caps(term), OutputCharset::Utf8());
    VtermTerminal terminal;
    terminal.Write(renderer.Frame(screen));
    for (int column = 4; column <= 7; ++column) screen.At(column, 1).mark = CellMark::Down;
    const std::string marking = renderer.Frame(screen);
    EXPECT_FALSE(marking.empty()) << term;
    terminal.Write(marking);
    EXPECT_TRUE(terminal.At(1, 4).underline || terminal.At(1, 4).reverse) << term;
    EXPECT_FALSE(terminal.At(1, 8).underline || terminal.At(1, 8).reverse) << term;
    for (int column = 4; column <= 7; ++column) screen.At(column, 1).mark = CellMark::None;
    terminal.Write(renderer.Frame(screen));
    for (int column = 1; column <= 10; ++column) {
      EXPECT_FALSE(terminal.At(1, column).underline) << term << " " << column;
      EXPECT_FALSE(terminal.At(1, column).reverse) << term << " " << column;
    }
  }
}

}  // namespace terminal
