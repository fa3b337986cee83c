/*
 * Draws the main screen and the help panel on a test console and compares the cells with what is
 * expected: text as Shift-JIS bytes, colours as two hex digits a cell, the text colour first.
 * Columns and rows count from 1. The drawing tests clear the screen first, so a cell that the
 * drawing leaves alone reads as blank. The last test checks how console::PrintAt treats its text
 * and colours.
 */
#include "app/main_screen.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/print_at.h"
#include "tests/support/screen_probe.h"
#include "tests/support/scripted_keys.h"
#include "text/sjis_literal.h"

using console::ClearScreen;

using text::ToSjis;

namespace {

class MainScreen : public testing::Test {
 protected:
  // Declared before the presenter, which is built from it: members are initialised in declaration
  // order.
  ScriptedKeys keys;
  ScopedTestPresenter console{keys};
};

TEST_F(MainScreen, TitleBarIsAWhiteRowWithBlackText) {
  ClearScreen();
  DrawMainScreen();
  // The row is full: 28 + 33 + 16 + 3 = 80 columns.
  EXPECT_EQ(ScreenRow(1), "  Odds File Viewer for DOS/V" + std::string(33, ' ') +
                              "[Tarvex] Ver1.00" + std::string(3, ' '));
  EXPECT_EQ(ScreenColors(1, 1, 80), [] {
    std::string all;
    for (int i = 0; i < 80; ++i) all += "0F";
    return all;
  }());
}

TEST_F(MainScreen, FunctionKeyBarHasTwelveLabelsInThreeGroups) {
  ClearScreen();
  DrawMainScreen();
  struct Label {
    int column;
    std::string_view text;
  };
  // Each label is five bytes, two 2-byte characters around one ASCII character, and so fills five
  // columns. Static storage keeps the views in the table below valid.
  static constexpr auto top = ToSjis("上 位"), sort = ToSjis("ソ-ト"), win = ToSjis("単 勝"),
                        place = ToSjis("複 勝"), bracket = ToSjis("枠 連"),
                        quinella = ToSjis("馬 連"), load = ToSjis("読 込"), end = ToSjis("終 了");
  const Label labels[] = {{3, " Help"},         {9, "     "},          {15, top.view()},
                          {21, sort.view()},    {29, win.view()},      {35, place.view()},
                          {41, bracket.view()}, {47, quinella.view()}, {55, load.view()},
                          {61, "     "},        {67, "     "},         {73, end.view()}};
  std::string expectedColors(80 * 2, ' ');
  for (int i = 0; i < 80; ++i) expectedColors.replace(i * 2, 2, "70");
  for (const Label& label : labels) {
    EXPECT_EQ(ScreenBytes(label.column, 25, 5), label.text) << label.column;
    // Column c starts at offset (c - 1) * 2: the label at column 3 recolours offsets 4 to 13.
    for (int i = 0; i < 5; ++i) expectedColors.replace((label.column - 1 + i) * 2, 2, "0F");
  }
  EXPECT_EQ(ScreenColors(1, 25, 80), expectedColors);
  // The F4 label is katakana, an ASCII hyphen and katakana.
  EXPECT_EQ(ScreenBytes(21, 25, 5), "\x83\x5C-\x83\x67");
  // The cursor is left just past the last label: 73 + 5 = 78.
  EXPECT_EQ(console::CursorColumn(), 78);
  EXPECT_EQ(console::CursorRow(), 25);
}

TEST_F(MainScreen, ContentAreaStaysBlank) {
  ClearScreen();
  DrawMainScreen();
  for (int row = 2; row <= 24; ++row) EXPECT_TRUE(ScreenRowBlank(row)) << row;
}

TEST_F(MainScreen, HelpPanelFillsColumns20To63) {
  ClearScreen();
  DrawHelpPanel();
  static constexpr auto line10 = ToSjis("  {F5}/{T} : 単勝      馬番/枠番順次表示    ");
  static constexpr auto line14 = ToSjis("  {F9}/{R} : オッズファイルの読み込み       ");
  static constexpr auto line18 = ToSjis("          何かキーを押してください...       ");
  EXPECT_EQ(ScreenBytes(20, 10, 44), line10.view());
  EXPECT_EQ(ScreenBytes(20, 14, 44), line14.view());
  EXPECT_EQ(ScreenBytes(20, 18, 44), line18.view());
  for (int row = 1; row <= 25; ++row) {
    // Row 17 stays blank, a gap between the key list and the prompt in row 18.
    const bool panelRow = (row >= 10 && row <= 16) || row == 18;
    EXPECT_TRUE(ScreenRowBlank(row, 7, 0, 1, 19)) << row;
    EXPECT_TRUE(ScreenRowBlank(row, 7, 0, 64, 80)) << row;
    if (panelRow) {
      EXPECT_EQ(ScreenColors(20, row, 44), [] {
        std::string c;
        for (int i = 0; i < 44; ++i) c += "F0";
        return c;
      }()) << row;
    } else {
      EXPECT_TRUE(ScreenRowBlank(row)) << row;
    }
  }
}

TEST_F(MainScreen, PrintAtWritesPercentSignsAsTheyStand) {
  console::PrintAt(5, 5, "50% %s %d", 15, 8);
  EXPECT_EQ(ScreenBytes(5, 5, 9), "50% %s %d");
  EXPECT_EQ(ScreenColors(5, 5, 1), "F8");
  // The colours stay set for a later write without its own.
  console::WriteFormatted("!");
  // Nine characters from column 5 end at 13, so the next write lands in column 14.
  EXPECT_EQ(ScreenBytes(14, 5, 1), "!");
  EXPECT_EQ(ScreenColors(14, 5, 1), "F8");
}

}  // namespace
