/*
 * Checks how a screen row of Shift-JIS bytes is paired into glyphs, and how rows become UTF-8
 * text. RowWith writes raw bytes into a Screen, PairRow turns one row into glyphs with a column, a
 * width of 1 or 2, colours and UTF-8 text, and Describe flattens the first glyphs into a string to
 * compare. The screen is built directly, so no presenter or shared console is involved.
 */
#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/screen_text.h"

namespace console {

namespace {

// A screen whose row 1 holds `bytes` from column `column` on.
Screen RowWith(std::string_view bytes, int column = 1, std::uint8_t fg = 15, std::uint8_t bg = 1) {
  Screen screen;
  screen.MoveCursor(column, 1);
  screen.SetTextColor(fg);
  screen.SetBackgroundColor(bg);
  // The cast keeps bytes from 0x80 up in the range 0 to 255 where char is signed.
  for (char byte : bytes) screen.Write(static_cast<std::uint8_t>(byte));
  return screen;
}

// Glyphs as "column:width:text" for comparison, for the first `count` glyphs.
std::string Describe(const GlyphRow& glyphs, int count) {
  std::string text;
  for (int i = 0; i < count && i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    text +=
        std::to_string(g.column) + ":" + std::to_string(g.width) + ":" + std::string(g.utf8) + " ";
  }
  return text;
}

// A lead byte and its trail make one glyph two columns wide. A byte that can't be shown becomes a
// ? one column wide, so later text keeps its column: a pair with no character gives two of them,
// and C still stands in column 3.
TEST(Glyphs, PairingTable) {
  struct Case {
    const char* name;
    std::string_view bytes;
    const char* expected;
  } cases[] = {
      {"ascii", "Ab", "1:1:A 2:1:b "},
      {"double-byte", "\x92\x50\x8F\x9F", "1:2:単 3:2:勝 "},
      {"half-width kana", "\xB1\xB2", "1:1:ｱ 2:1:ｲ "},
      {"ambiguous width", "\x81\x9B\x81\xA6\x87\x40\x83\xBF", "1:2:○ 3:2:※ 5:2:① 7:2:α "},
      {"lead before a non-trail",
       "\x92"
       "3",
       "1:1:? 2:1:3 "},
      {"lead before a control",
       "\x92\x0A"
       "B",
       "1:1:? 2:1:? 3:1:B "},
      {"stray trail",
       "\xFD"
       "A",
       "1:1:? 2:1:A "},
      {"kana byte is a trail only after a lead", "\xA0\xB1", "1:1:? 2:1:ｱ "},
      {"controls", "\x1B[\x07\x7F", "1:1:? 2:1:[ 3:1:? 4:1:? "},
      {"pair with no character",
       "\x85\xA0"
       "C",
       "1:1:? 2:1:? 3:1:C "},
      {"lead after a lead pairs", "\x81\x80\x81\x40", "1:2:÷ 3:2:　 "},
      {"backslash trail",
       "\x83\x5C"
       "\\",
       "1:2:ソ 3:1:\\ "},
  };
  for (const Case& c : cases) {
    const GlyphRow glyphs = PairRow(RowWith(c.bytes), 1);
    // Four glyphs are described but only the expected length is compared, since shorter cases are
    // followed by the row's blanks.
    EXPECT_EQ(Describe(glyphs, 4).substr(0, std::string(c.expected).size()), c.expected) << c.name;
  }
}

TEST(Glyphs, EveryColumnCoveredOnce) {
  // The literal is split because \x92b would be read as one longer hex escape. The first five
  // bytes take columns 1 to 5, so the last pair starts in column 6.
  const GlyphRow glyphs = PairRow(RowWith("a\x92\x50\x92"
                                          "b\xFA\x40"),
                                  1);
  int next = 1;
  for (const Glyph& g : glyphs) {
    EXPECT_EQ(g.column, next);
    // Addresses are compared: both columns of a wide glyph must lead to the same object, not to an
    // equal copy.
    for (int c = g.column; c <= g.lastColumn(); ++c) EXPECT_EQ(&glyphs.At(c), &g);
    next = g.lastColumn() + 1;
  }
  EXPECT_EQ(next, kScreenColumns + 1);
  EXPECT_EQ(glyphs.At(3).column, 2);
  EXPECT_EQ(glyphs.At(3).width, 2);
  EXPECT_EQ(glyphs.At(6).utf8, "ⅰ");
}

TEST(Glyphs, LeadByteCutAtColumn80) {
  // The lead in column 80 has its trail on the next row: it is no pair.
  Screen screen = RowWith("\x92\x50\x92", 78);
  screen.MoveCursor(1, 2);
  screen.Write(0x50);
  const GlyphRow glyphs = PairRow(screen, 1);
  EXPECT_EQ(glyphs.At(78).width, 2);
  EXPECT_EQ(glyphs.At(80).column, 80);
  EXPECT_EQ(glyphs.At(80).width, 1);
  EXPECT_EQ(glyphs.At(80).utf8, kReplacementGlyph);
  EXPECT_EQ(PairRow(screen, 2).At(1).utf8, "P");
}

TEST(Glyphs, ColoursOfTheFirstCell) {
  Screen screen = RowWith("\x92\x50", 1, 0, 11);
  screen.At(2, 1).bg = 8;
  const GlyphRow glyphs = PairRow(screen, 1);
  // Column 2 is the trail's cell, yet it yields the glyph that starts in column 1, with that
  // cell's background 11 and not the 8 set above.
  const Glyph& g = glyphs.At(2);
  EXPECT_EQ(g.fg, 0);
  EXPECT_EQ(g.bg, 11);
}

TEST(ScreenText, RowsAsUtf8) {
  Screen screen = RowWith("\x83\x5C-\x83\x67 \x92\x50\x8F\x9F \x92", 3);
  const std::string row = ScreenRowUtf8(screen, 1);
  // The text starts in column 3 and ends in column 14, which leaves 80 - 14 blanks.
  EXPECT_EQ(row, "  ソ-ト 単勝 ?" + std::string(80 - 14, ' '));
  const std::string all = ScreenTextUtf8(screen);
  EXPECT_EQ(all.substr(0, row.size() + 1), row + "\n");
  // Sizes are in bytes: each of the four wide characters takes 3 for its 2 columns, so the row has
  // 84. The 24 blank rows have 80 spaces and a newline each, giving 84 + 1 + 1944 = 2029.
  EXPECT_EQ(all.size(), row.size() + 1 + 24 * 81u);
}

}  // namespace

}  // namespace console
