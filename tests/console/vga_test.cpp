/*
 * Checks cVGA, which holds a rectangle of the console screen and can save it and put it back. Save
 * copies the cells and notes the cursor; Restore returns both, and needs an earlier Save to do
 * anything.
 */
#include "console/vga.h"

#include <gtest/gtest.h>

#include "tests/support/screen_probe.h"
#include "tests/support/scripted_keys.h"

namespace console {

namespace {

class Regions : public testing::Test {
 protected:
  ScriptedKeys keys;
  ScopedTestPresenter console{keys};
};

TEST_F(Regions, ConstructionKeepsTheRectangle) {
  cVGA whole;
  EXPECT_EQ(whole.left, 1);
  EXPECT_EQ(whole.top, 1);
  EXPECT_EQ(whole.right, 80);
  EXPECT_EQ(whole.bottom, 25);
  cVGA list(5, 4, 57, 15);
  EXPECT_EQ(list.left, 5);
  EXPECT_EQ(list.top, 4);
  EXPECT_EQ(list.right, 57);
  EXPECT_EQ(list.bottom, 15);
  EXPECT_EQ(list.curX, 1);
  EXPECT_EQ(list.curY, 1);
  EXPECT_FALSE(list.save);
}

TEST_F(Regions, RestoreBringsBackCellsAndCursorAsOftenAsAsked) {
  MoveCursor(3, 5);
  WriteFormatted("keep");
  MoveCursor(12, 7);
  cVGA content(1, 2, 80, 24);
  EXPECT_EQ(content.Save(), 1);
  EXPECT_EQ(content.curX, 12);
  EXPECT_EQ(content.curY, 7);
  // Two rounds show that Restore does not use up the saved cells.
  for (int round = 0; round < 2; ++round) {
    MoveCursor(1, 10);
    WriteFormatted("scribble");
    MoveCursor(60, 20);
    EXPECT_EQ(content.Restore(), 1);
    EXPECT_EQ(ScreenBytes(3, 5, 4), "keep");
    EXPECT_EQ(ScreenBytes(1, 10, 8), "        ");
    // The cursor returns to where it was at Save, not to 60, 20.
    EXPECT_EQ(CursorColumn(), 12);
    EXPECT_EQ(CursorRow(), 7);
  }
}

TEST_F(Regions, OnlyTheRectangleComesBack) {
  MoveCursor(1, 1);
  WriteFormatted("title");
  cVGA content(1, 2, 80, 24);
  content.Save();
  MoveCursor(1, 1);
  // Row 1 lies above the saved rows 2 to 24, so this later text must survive.
  WriteFormatted("TITLE");
  content.Restore();
  EXPECT_EQ(ScreenBytes(1, 1, 5), "TITLE");
}

TEST_F(Regions, RestoreWithoutSaveChangesNothing) {
  MoveCursor(4, 4);
  WriteFormatted("x");
  cVGA region;
  // With nothing saved the result is 0, and the cursor stays just after the x.
  EXPECT_EQ(region.Restore(), 0);
  EXPECT_EQ(ScreenBytes(4, 4, 1), "x");
  EXPECT_EQ(CursorColumn(), 5);
}

}  // namespace

}  // namespace console
