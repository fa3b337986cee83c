#include "terminal/terminal_colors.h"

#include <gtest/gtest.h>

#include "console/pc_colors.h"

namespace terminal {

using console::CellMark;
namespace PcColor = console::PcColor;

namespace {

TEST(TerminalColors, PcToAnsiIndex) {
  // PC: 0 black 1 blue 2 green 3 cyan 4 red 5 magenta 6 brown 7 grey, +8 bright.
  // ANSI: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiFromPc(pc), expected[pc]) << pc;
}

TEST(TerminalColors, SixteenColoursShowAsTheyAre) {
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 16; ++bg) {
      const TerminalColors c =
          MapColors(static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg), 256);
      EXPECT_EQ(c, (TerminalColors{AnsiFromPc(fg), AnsiFromPc(bg), false})) << fg << "/" << bg;
    }
  }
  EXPECT_EQ(MapColors(15, 8, 16), (TerminalColors{15, 8, false}));
}

TEST(TerminalColors, EightColours) {
  struct Case {
    int fg, bg;
    TerminalColors expected;
  } cases[] = {
      {15, 1, {7, 4, true}},   // white on blue: grey in bold
      {7, 0, {7, 0, false}},   // grey on black
      {0, 11, {0, 6, false}},  // black on light cyan: cyan
      {0, 15, {0, 7, false}},  // black on white: grey
      {11, 0, {6, 0, true}},   // light cyan text: cyan in bold
      {8, 0, {0, 0, true}},    // dark grey text: black in bold
      {15, 8, {0, 7, false}},  // white on dark grey: black on grey
      {7, 8, {0, 7, false}},   // grey on dark grey: black on grey
      {0, 8, {0, 7, false}},   // black on dark grey
      {1, 8, {4, 7, false}},   // blue on dark grey
      {12, 8, {1, 7, true}},   // light red on dark grey
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapColors(static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg), 8),
              c.expected)
        << c.fg << "/" << c.bg;
  }
  // Dark grey rows and black rows never come out alike.
  for (int fg = 0; fg < 16; ++fg) {
    EXPECT_NE(MapColors(static_cast<std::uint8_t>(fg), 8, 8).bg,
              MapColors(static_cast<std::uint8_t>(fg), 0, 8).bg);
  }
}

}  // namespace

namespace {

TEST(TerminalColors, MarkedCells) {
  constexpr int kBlack = 0, kCyan = 6, kLightGrey = 7, kLightCyan = 11, kYellow = 3;
  const TerminalColors yellowOnBlack8 = MapColors(PcColor::Yellow, PcColor::Black, 8);
  const TerminalColors yellowOnGrey8 = MapColors(PcColor::Yellow, PcColor::DarkGrey, 8);
  const TerminalColors cyanOnBlue8 = MapColors(PcColor::LightCyan, PcColor::Blue, 8);
  // Bold white on black, and the same reversed.
  const TerminalColors whiteOnBlack{kLightGrey, kBlack, true, false, false};
  const TerminalColors blackOnWhite{kLightGrey, kBlack, true, false, true};
  struct Case {
    const char* name;
    TerminalColors mapped;
    CellMark mark;
    int colorCount;
    TerminalColors expected;
  } cases[] = {
      {"unmarked stays", {kYellow, kBlack, true}, CellMark::None, 8, {kYellow, kBlack, true}},
      {"16 colours: the colours say it",
       {kLightCyan, 8, false},
       CellMark::Down,
       16,
       {kLightCyan, 8, false}},
      {"8, down on black: reversed", yellowOnBlack8, CellMark::Down, 8, blackOnWhite},
      {"8, up on black: reversed, underlined",
       {kCyan, kBlack, true},
       CellMark::Up,
       8,
       {kLightGrey, kBlack, true, true, true}},
      {"8, down on grey: white on black", yellowOnGrey8, CellMark::Down, 8, whiteOnBlack},
      {"8, up on grey: white on black, underlined",
       yellowOnGrey8,
       CellMark::Up,
       8,
       {kLightGrey, kBlack, true, true, false}},
      {"8, on another colour: white on black", cyanOnBlue8, CellMark::Down, 8, whiteOnBlack},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkedColors(c.mapped, c.mark, c.colorCount), c.expected) << c.name;
  }
}

// Without colours a mark turns its cell the other way from its row.
TEST(TerminalColors, MarkedCellsWithoutColours) {
  struct Case {
    std::uint8_t pcBg;
    CellMark mark;
    PlainAttributes expected;
  } cases[] = {
      {0, CellMark::None, {false, false}}, {8, CellMark::None, {true, false}},
      {0, CellMark::Down, {true, false}},  {8, CellMark::Down, {false, false}},
      {0, CellMark::Up, {true, true}},     {8, CellMark::Up, {false, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlainAttributesOf(c.pcBg, c.mark), c.expected)
        << static_cast<int>(c.pcBg) << " " << static_cast<int>(c.mark);
  }
}

}  // namespace

}  // namespace terminal
