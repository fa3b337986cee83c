/*
 * Pins down the console's free functions on a screen of 80 columns by 25 rows counted from 1:
 * formatted writes, cursor moves, clearing, saving and putting back rectangles of cells, cell
 * marks and key reading. The functions take no screen argument, so cursor, colours and cells are
 * state shared between calls, and each test sets up its own presenter fed by scripted keys. Tests
 * write through these functions and then read the result back through the screen probes.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "console/console.h"
#include "tests/support/screen_probe.h"
#include "tests/support/scripted_keys.h"

namespace console {

namespace {

class ConsoleOps : public testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the keys exist before the
  // presenter made from them and outlive it.
  ScriptedKeys keys;
  ScopedTestPresenter console{keys};
};

TEST_F(ConsoleOps, WriteFormattedTakesNoTextAsAFormat) {
  MoveCursor(1, 1);
  // Arguments go in as plain text, so the % signs inside them are not read again, and the last %d,
  // with no argument left, stays as written. That makes 5+1+4+1+1+1+2 = 15 bytes and leaves the
  // cursor in column 16.
  WriteFormatted("%s|%s|%%|%d", "100%s", "%n%x");
  EXPECT_EQ(ScreenBytes(1, 1, 15), "100%s|%n%x|%|%d");
  EXPECT_EQ(CursorColumn(), 16);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleOps, WritesInTheCurrentColoursAndWrapsAtColumn80) {
  SetTextColor(15);
  SetBackgroundColor(1);
  MoveCursor(79, 3);
  WriteFormatted("abc");
  EXPECT_EQ(ScreenBytes(79, 3, 2), "ab");
  EXPECT_EQ(ScreenBytes(1, 4, 1), "c");
  // Two hex digits for each cell, text colour first: 15 on 1 reads F1.
  EXPECT_EQ(ScreenColors(79, 3, 2), "F1F1");
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(ConsoleOps, NeverScrollsOrLeavesTheScreen) {
  MoveCursor(1, 2);
  WriteFormatted("top");
  MoveCursor(79, 25);
  WriteFormatted("xyz-and-more");
  // x and y fill columns 79 and 80; the rest is dropped rather than written over the y, and the
  // cursor stays on column 80.
  EXPECT_EQ(ScreenBytes(79, 25, 2), "xy");
  EXPECT_EQ(ScreenBytes(1, 2, 3), "top");
  EXPECT_EQ(ScreenBytes(1, 1, 3), "   ");
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleOps, CursorIsKeptOnTheScreen) {
  MoveCursor(0, -5);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  MoveCursor(200, 26);
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleOps, ClearScreenUsesTheCurrentColours) {
  MoveCursor(10, 10);
  WriteFormatted("x");
  SetBackgroundColor(11);
  ClearScreen();
  // No text colour was set here, so 7 is the one the console starts with.
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(ScreenRowBlank(row, 7, 11)) << row;
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleOps, CellsRoundTripAndTheCursorStays) {
  SetTextColor(0);
  SetBackgroundColor(15);
  MoveCursor(5, 4);
  WriteFormatted("box");
  MoveCursor(30, 20);
  std::array<std::uint8_t, kCellBufferSize> buffer{};
  EXPECT_EQ(GetCells(5, 4, 57, 15, buffer), 1);
  EXPECT_EQ(CursorColumn(), 30);
  SetBackgroundColor(0);
  ClearScreen();
  // Saved cells carry their own colours: they return as 0 on 15 although the current background is
  // now 0.
  EXPECT_EQ(PutCells(5, 4, 57, 15, buffer), 1);
  EXPECT_EQ(ScreenBytes(5, 4, 3), "box");
  EXPECT_EQ(ScreenColors(5, 4, 1), "0F");
  EXPECT_EQ(ScreenBytes(4, 4, 1), " ");  // outside the rectangle: still cleared
}

TEST_F(ConsoleOps, WholeScreenFitsTheBuffer) {
  std::array<std::uint8_t, kCellBufferSize> buffer{};
  EXPECT_EQ(GetCells(1, 1, 80, 25, buffer), 1);
  EXPECT_EQ(PutCells(1, 1, 80, 25, buffer), 1);
}

TEST_F(ConsoleOps, BadRectanglesAndBuffersWriteNothingOutside) {
  struct Case {
    int left, top, right, bottom;
    std::size_t bufferSize;
    std::int16_t expected;
  };
  // The buffer must hold three bytes for each cell left after clipping. One cell fits in 3, while
  // the whole screen takes 80 * 25 * 3 = 6000, so 100 is refused with 0.
  const Case cases[] = {
      {10, 10, 5, 5, kCellBufferSize, 0},      // inside out
      {81, 1, 90, 25, kCellBufferSize, 0},     // wholly off the screen
      {-5, -5, 100, 100, kCellBufferSize, 1},  // clipped to the screen
      {1, 1, 80, 25, 100, 0},                  // buffer too small
      {1, 1, 1, 1, 3, 1},                      // one cell, exact buffer
  };
  for (const Case& c : cases) {
    // A guard byte behind the buffer must survive.
    std::vector<std::uint8_t> storage(c.bufferSize + 1, 0xAB);
    std::span<std::uint8_t> buffer(storage.data(), c.bufferSize);
    EXPECT_EQ(GetCells(c.left, c.top, c.right, c.bottom, buffer), c.expected);
    EXPECT_EQ(storage.back(), 0xAB);
    EXPECT_EQ(PutCells(c.left, c.top, c.right, c.bottom, buffer), c.expected);
  }
}

TEST_F(ConsoleOps, PutCellsKeepsColoursInRange) {
  std::array<std::uint8_t, 3> cell = {'x', 0xFF, 0x3B};
  // Only the low four bits show as colour: 0xFF gives F and 0x3B gives B.
  PutCells(2, 2, 2, 2, cell);
  EXPECT_EQ(ScreenColors(2, 2, 1), "FB");
}

// A saved region keeps its marks (the help panel and the pick list put the
// view back as it was); writing into a cell takes its mark away.
TEST_F(ConsoleOps, MarksSurviveSavingAndGoWithANewWrite) {
  // 12.5 lands in columns 3 to 6 and 3.4 in 11 to 13. The marks cover 3 to 6 and 10 to 12, so
  // columns 2 and 7 must stay unmarked.
  MoveCursor(1, 3);
  WriteFormatted("  12.5    3.4  ");
  MarkCells(3, 3, 4, CellMark::Down);
  MarkCells(10, 3, 3, CellMark::Up);
  MarkCells(79, 4, 5, CellMark::Up);  // cut at the row's end
  // A copy by value, because the live screen is cleared and rewritten below.
  const Screen marked = ConsoleScreen();
  EXPECT_EQ(marked.At(2, 3).mark, CellMark::None);
  EXPECT_EQ(marked.At(6, 3).mark, CellMark::Down);
  EXPECT_EQ(marked.At(7, 3).mark, CellMark::None);
  EXPECT_EQ(marked.At(12, 3).mark, CellMark::Up);
  EXPECT_EQ(marked.At(80, 4).mark, CellMark::Up);
  EXPECT_EQ(marked.At(1, 5).mark, CellMark::None);

  std::array<std::uint8_t, kCellBufferSize> buffer{};
  ASSERT_EQ(GetCells(1, 2, 80, 24, buffer), 1);
  ClearScreen();
  EXPECT_EQ(ConsoleScreen().At(3, 3).mark, CellMark::None);
  ASSERT_EQ(PutCells(1, 2, 80, 24, buffer), 1);
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(ConsoleScreen().At(column, row), marked.At(column, row)) << column << "," << row;
    }
  }
  MoveCursor(3, 3);
  WriteFormatted("x");
  EXPECT_EQ(ConsoleScreen().At(3, 3).mark, CellMark::None);
  EXPECT_EQ(ConsoleScreen().At(4, 3).mark, CellMark::Down);
}

TEST(ReadKey, ScriptGivesValuesThenEscForever) {
  ScriptedKeys keys;
  keys.Type("a").Press(Key::F5);
  ScopedTestPresenter console(keys);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  // A function key takes two reads: 0, then its scan code, 63 for F5.
  EXPECT_EQ(ReadKey(), 63);
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(ReadKey(), 27);
}

}  // namespace

}  // namespace console
