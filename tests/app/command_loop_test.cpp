/*
 * Runs the whole program in an empty directory on scripted keys and checks the screens kept before
 * each read. A key's effect is therefore looked up at the read that follows it, and one more read
 * comes after the script's last key. Function and arrow keys take two reads, a 0 and then a scan
 * code, while typed characters take one; the read numbers in the tests follow from this.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/main_program.h"
#include "console/console.h"
#include "console/print_at.h"
#include "tests/support/screen_probe.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/temp_dir.h"
#include "text/sjis_literal.h"

using console::ConsoleScreen;
namespace Key = console::Key;
using console::Screen;

using text::ToSjis;

namespace {

// The screen holds Shift_JIS bytes, one to a cell, so the expected texts are converted to the same
// form.
constexpr auto kWinPlaceMessage = ToSjis("単勝・複勝 オッズ が読み込まれていません");
constexpr auto kBracketMessage = ToSjis("枠連 オッズ が読み込まれていません");
constexpr auto kQuinellaMessage = ToSjis("馬連 オッズ が読み込まれていません");

// Runs the program on scripted keys in an empty directory, keeping the screen
// as it stood before every key read.
class CommandLoop : public testing::Test {
 protected:
  // Adds to the screens already kept, so a test that runs the program twice has to clear them in
  // between for the read numbers to start at 0 again.
  void Run() {
    ScopedCurrentDir inside(dir.path());
    keys.onRead = [this](const Screen& screen) { screens.push_back(screen); };
    RunTarvex();
  }
  // The screen before the n-th read (0-based).
  const Screen& Before(std::size_t read) const { return screens.at(read); }

  TempDir dir;
  // Must stay declared before the presenter, which is constructed from it and destroyed before it.
  ScriptedKeys keys;
  ScopedTestPresenter console{keys};
  std::vector<Screen> screens;
};

// Wants the message in row 10 from column 20, white on black, and blanks in the rest of rows 2 to
// 24; rows 1 and 25 are not looked at. A message of 34 bytes, such as the bracket one, fills
// columns 20 to 53. Outside the message only the characters count, not their colours.
bool OnlyMessageInContent(const Screen& screen, std::string_view message) {
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const console::Cell& cell = screen.At(column, row);
      const bool inMessage =
          row == 10 && column >= 20 && column < 20 + static_cast<int>(message.size());
      if (inMessage) {
        // Without the cast, Shift_JIS bytes from 0x80 up would be negative where char is signed
        // and never match the cell.
        if (cell.ch != static_cast<unsigned char>(message[column - 20]) || cell.fg != 15 ||
            cell.bg != 0) {
          return false;
        }
      } else if (cell.ch != ' ') {
        return false;
      }
    }
  }
  return true;
}

TEST_F(CommandLoop, EscOrF12EndsAndGivesTheScreenBack) {
  for (bool useF12 : {false, true}) {
    ConsoleScreen().Reset();
    console::PrintAt(1, 1, "user@host:~$", 7, 0);
    // A copy, because the program draws on the same console screen; the cursor is compared with it
    // afterwards.
    const Screen before = ConsoleScreen();
    if (useF12) {
      keys.Press(Key::F12);
    } else {
      keys.Type("\x1b");
    }
    screens.clear();
    Run();
    EXPECT_TRUE(keys.usedUp());
    EXPECT_EQ(ScreenBytes(ConsoleScreen(), 1, 1, 12), "user@host:~$");
    for (int row = 2; row <= 25; ++row) EXPECT_TRUE(ScreenRowBlank(row)) << row;
    EXPECT_EQ(console::CursorColumn(), before.cursorColumn());
    EXPECT_EQ(console::CursorRow(), before.cursorRow());
    EXPECT_EQ(ConsoleScreen().textColor(), 15);
    EXPECT_EQ(ConsoleScreen().backgroundColor(), 0);
  }
}

TEST_F(CommandLoop, StartShowsTheFrameAndTheSplash) {
  Run();
  const Screen& start = Before(0);
  EXPECT_EQ(ScreenBytes(start, 3, 1, 26), "Odds File Viewer for DOS/V");
  EXPECT_EQ(ScreenBytes(start, 27, 8, 26), "Odds File Viewer for DOS/V");
  EXPECT_EQ(ScreenBytes(start, 27, 9, 26), "    [ Tarvex Ver 1.00 ]   ");
  EXPECT_EQ(start.At(27, 8).fg, 15);
  EXPECT_EQ(start.At(27, 8).bg, 0);
}

TEST_F(CommandLoop, ViewsBeforeALoadShowTheirMessages) {
  struct Case {
    std::int16_t scan;
    std::string_view message;
  };
  const Case cases[] = {{Key::F5, kWinPlaceMessage.view()},
                        {Key::F6, kWinPlaceMessage.view()},
                        {Key::F7, kBracketMessage.view()},
                        {Key::F8, kQuinellaMessage.view()}};
  for (const Case& c : cases) {
    keys.Press(c.scan);
  }
  Run();
  // Reads: 0, scan, then the next key's 0 ...: the screen before read 2k+2
  // shows the k-th command's result.
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_TRUE(OnlyMessageInContent(Before(2 * k + 2), cases[k].message)) << k;
  }
}

TEST_F(CommandLoop, SplashStaysThroughRaceKeysBeforeALoad) {
  keys.Type("1509HP").Press(Key::Up).Press(Key::Down).Press(Key::F3).Press(Key::F4);
  keys.Type("jJsS").Press(Key::Delete).Press(Key::F2).Press(Key::F10).Press(Key::F11);
  keys.Press(Key::F5);
  Run();
  const Screen& start = Before(0);
  // Counted from the end, as the keys before F5 mix one and two reads. The last three screens
  // stand before F5's 0, before its scan code and after its command. Here 26 reads come before F5,
  // giving 29 screens and index 26, the first to show the effect of all the earlier keys.
  const std::size_t lastBeforeF5 = screens.size() - 3;
  for (std::size_t i = 1; i <= lastBeforeF5; ++i) {
    EXPECT_EQ(screens[i].At(27, 8), start.At(27, 8)) << i;
    EXPECT_EQ(ScreenBytes(screens[i], 1, 8, 80), ScreenBytes(start, 1, 8, 80)) << i;
  }
  EXPECT_TRUE(OnlyMessageInContent(screens.back(), kWinPlaceMessage.view()));
}

TEST_F(CommandLoop, HelpPanelClosesOnOneKeyRead) {
  keys.Press(Key::F1).Type("x");
  Run();
  static constexpr auto firstLine = ToSjis("  {F5}/{T} : 単勝      馬番/枠番順次表示    ");
  // The panel covers the splash, so its title cells must be blank while the panel is open.
  EXPECT_EQ(ScreenBytes(Before(2), 20, 10, 44), firstLine.view());
  EXPECT_EQ(ScreenBytes(Before(2), 27, 8, 26), std::string(26, ' '));
  // After "x" the splash is back, and "x" did nothing else.
  EXPECT_EQ(ScreenBytes(Before(3), 27, 8, 26), "Odds File Viewer for DOS/V");
  EXPECT_EQ(ScreenBytes(Before(3), 20, 10, 44), std::string(44, ' '));
}

// ";" has the value 59, which is also F1's scan code, so typing it opens the help panel.
TEST_F(CommandLoop, HelpClosedByAFunctionKeyCarriesItOut) {
  keys.Type(";").Press(Key::F5);
  Run();
  // ";" opens the panel; F5's 0 closes it; its scan code then runs Win.
  EXPECT_EQ(ScreenBytes(Before(1), 22, 10, 9), "{F5}/{T} ");
  EXPECT_EQ(ScreenBytes(Before(2), 27, 8, 26), "Odds File Viewer for DOS/V");
  EXPECT_TRUE(OnlyMessageInContent(Before(3), kWinPlaceMessage.view()));
}

// "?" has the value 63, the same as F5's scan code, and a typed character is one read, so the
// result already stands before read 1.
TEST_F(CommandLoop, TypedQuestionMarkActsAsF5) {
  keys.Type("?");
  Run();
  EXPECT_TRUE(OnlyMessageInContent(Before(1), kWinPlaceMessage.view()));
}

}  // namespace
