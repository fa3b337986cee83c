/*
 * Checks how a screen of code page 932 bytes becomes console cells, each a UTF-16 character with
 * an attribute word, and how a frame finds the rows to redraw. Tests write bytes through the
 * cursor, convert a row with ConsoleRowOf and compare cells. Screen columns and rows count from 1,
 * while the converted row and the frame's row set are indexed from 0, so column 5 is row[4].
 */
#include "winconsole/cell_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/pc_colors.h"

namespace winconsole {

namespace PcColor = console::PcColor;
using console::Screen;

namespace {

constexpr std::uint8_t kWhite = PcColor::White;
constexpr std::uint8_t kBlue = PcColor::Blue;
constexpr std::uint8_t kYellow = PcColor::Yellow;
constexpr std::uint8_t kGrey = PcColor::DarkGrey;

// Each byte fills one cell and moves the cursor on, so a double-byte character takes two. The cast
// keeps bytes above 0x7F from turning negative where char is signed.
void WriteAt(Screen& screen, int column, int row, std::string_view bytes, std::uint8_t fg = kWhite,
             std::uint8_t bg = kBlue) {
  screen.MoveCursor(column, row);
  screen.SetTextColor(fg);
  screen.SetBackgroundColor(bg);
  for (char byte : bytes) screen.Write(static_cast<std::uint8_t>(byte));
}

// The characters of a row's first `count` cells.
std::u16string Characters(const ConsoleRow& row, int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text.push_back(row[i].character);
  return text;
}

// Expected attributes are written as the console's own words (0x1F is
// FOREGROUND_INTENSITY | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE |
// BACKGROUND_BLUE: white on blue), to check the conversion, not restate it.
TEST(CellWriter, ColoursAsAttributes) {
  Screen screen;
  WriteAt(screen, 1, 1, "A", kWhite, kBlue);
  WriteAt(screen, 2, 1, "b", kYellow, kGrey);  // a bright background too
  const ConsoleRow row = ConsoleRowOf(screen, 1);
  EXPECT_EQ(row[0], (ConsoleCell{u'A', 0x1F}));
  // The background is the high digit and the foreground the low one: dark grey 8 and yellow 14
  // give 0x8E.
  EXPECT_EQ(row[1], (ConsoleCell{u'b', 0x8E}));
  EXPECT_EQ(row[2], (ConsoleCell{u' ', 0x07}));  // a fresh cell: light grey on black
}

TEST(CellWriter, DoubleByteCharacterInBothCellsWithFlags) {
  Screen screen;
  WriteAt(screen, 5, 2, "\x92\x50", kYellow, kBlue);  // 単
  screen.At(6, 2).bg = kGrey;                         // each cell keeps its own colours
  const ConsoleRow row = ConsoleRowOf(screen, 2);
  EXPECT_EQ(row[4], (ConsoleCell{u'単', 0x1E | kLeadingByteFlag}));
  EXPECT_EQ(row[5], (ConsoleCell{u'単', 0x8E | kTrailingByteFlag}));
  EXPECT_EQ(row[6].attributes & (kLeadingByteFlag | kTrailingByteFlag), 0);
}

TEST(CellWriter, PairingAndReplacement) {
  // Each byte gives one expected character, so a pair appears twice. Some literals are split
  // before "A" because a hex escape would otherwise take the A as another digit. After a lead byte
  // with no valid trail only the lead becomes "?", and the space behind it survives.
  struct Case {
    const char* name;
    std::string_view bytes;
    std::u16string expected;
  } cases[] = {
      {"ascii and a question mark", "a?b", u"a?b"},
      {"half-width katakana", "\xB1\xDF", u"ｱﾟ"},
      {"trail byte a backslash",
       "\x83\x5C"
       "A",
       u"ソソA"},
      {"control bytes",
       "\x07\x1B"
       "A",
       u"??A"},
      {"lead byte without its trail", "\x92 A", u"? A"},
      {"pair with no character, both bytes",
       "\x85\xA0"
       "A",
       u"??A"},
      {"stray trail byte",
       "\x80\xA0"
       "A",
       u"??A"},
  };
  for (const Case& c : cases) {
    Screen screen;
    WriteAt(screen, 1, 1, c.bytes);
    const ConsoleRow row = ConsoleRowOf(screen, 1);
    EXPECT_EQ(Characters(row, static_cast<int>(c.expected.size())), c.expected) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const bool paired = c.expected[i] == u'ソ';
      // The even index marks the lead cell only because the pair starts in column 1.
      EXPECT_EQ((row[i].attributes & kLeadingByteFlag) != 0, paired && i % 2 == 0) << c.name;
    }
  }
}

// Pairing stops at the end of a row: 0x92 in column 80 becomes "?" without a flag, and the 0x50
// below it reads as a plain P.
TEST(CellWriter, LeadByteInTheLastColumnIsReplaced) {
  Screen screen;
  WriteAt(screen, 80, 3, "\x92");
  WriteAt(screen, 1, 4, "\x50");  // its would-be trail, on the next row
  EXPECT_EQ(ConsoleRowOf(screen, 3)[79], (ConsoleCell{u'?', 0x1F}));
  EXPECT_EQ(ConsoleRowOf(screen, 4)[0].character, u'P');
}

// Update both reports the changed rows and takes the screen as the new basis for comparison, so a
// second call without changes reports none. Rows 3 and 25 are bits 2 and 24. Invalidate drops that
// basis, and an unchanged screen then counts as changed in full.
TEST(CellWriter, FrameGivesOnlyChangedRows) {
  Screen screen;
  ConsoleFrame frame;
  EXPECT_TRUE(frame.Update(screen).all());  // nothing written yet
  EXPECT_TRUE(frame.Update(screen).none());

  WriteAt(screen, 10, 3, "x");
  WriteAt(screen, 1, 25, "\x92\x50");
  ConsoleFrame::RowSet expected;
  expected.set(2).set(24);
  EXPECT_EQ(frame.Update(screen), expected);
  EXPECT_EQ(frame.Row(3)[9].character, u'x');

  screen.At(10, 3).fg = kYellow;  // a colour alone is a change
  EXPECT_EQ(frame.Update(screen), ConsoleFrame::RowSet().set(2));

  frame.Invalidate();
  EXPECT_TRUE(frame.Update(screen).all());
}

}  // namespace

}  // namespace winconsole
