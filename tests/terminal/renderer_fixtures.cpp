/*
 * Paints a screen with awkward text and every colour pair, then checks what an emulated terminal
 * shows after the renderer's output. The expected colours come from the same MapColors,
 * MarkedColors and PlainAttributesOf that the program's terminal code offers, so these checks test
 * that output carries them out, not that the mapping itself is right. The last check reads the raw
 * output bytes instead of the emulated cells.
 */
#include "tests/terminal/renderer_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/glyphs.h"
#include "terminal/terminal_colors.h"

namespace terminal {

using console::Screen;

void Put(Screen& screen, int column, int row, std::string_view bytes, int fg, int bg) {
  screen.MoveCursor(column, row);
  screen.SetTextColor(fg);
  screen.SetBackgroundColor(bg);
  for (char byte : bytes) screen.Write(static_cast<std::uint8_t>(byte));
}

TermCaps Caps(const char* term) {
  TermCaps caps;
  std::string whyNot;
  // EXPECT_TRUE only records a failure, so the caps are returned even when the entry could not be
  // loaded.
  EXPECT_TRUE(LoadTermCaps(term, -1, caps, whyNot)) << whyNot;
  return caps;
}

Screen Sample() {
  Screen screen;
  // Paints the whole row first, so the gaps around the two texts written over it are white on blue
  // too.
  Put(screen, 1, 1, std::string(80, ' '), 15, 1);
  Put(screen, 3, 1, "Odds File Viewer for DOS/V", 15, 1);
  Put(screen, 62, 1, "[Tarvex] Ver1.00", 15, 1);
  // Double-byte and half-width katakana.
  Put(screen, 20, 2, "\x92\x50\x8F\x9F\x81\x45\x95\xA1\x8F\x9F \xB5\xAF\xBD\xDE", 0, 11);
  // Ambiguous width: ○ ※ ① α А ─, then a byte that must stay in place.
  Put(screen, 1, 3,
      "\x81\x9B\x81\xA6\x87\x40\x83\xBF\x84\x40\x84\x9F"
      "X",
      15, 0);
  // Broken text: lead before a non-trail, stray trail, controls, and a
  // pair with no character.
  Put(screen, 1, 5,
      "\x92"
      "3\xFD\x1B[2J\x07\r\n\b\x7F\x85\xA0"
      "OK",
      7, 0);
  // A lead byte cut at column 80.
  Put(screen, 78, 7, "ab\x92\x50", 15, 8);
  Put(screen, 1, 8, "\x50 <- its trail", 0, 8);
  // Every colour on every background.
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      // Each sample takes three cells, one narrow and one double-byte character: colour 15 starts
      // at column 46, and background 15 lands on row 25.
      Put(screen, 1 + fg * 3, 10 + bg, "x\x81\x9B", fg, bg);
    }
  }
  return screen;
}

void ExpectShows(const VtermTerminal& terminal, const Screen& screen, int colorCount, int rows,
                 int columns, int firstRow) {
  for (int line = 1; line <= std::min(rows, console::kScreenRows - firstRow + 1); ++line) {
    const int row = line + firstRow - 1;
    for (const console::Glyph& glyph : console::PairRow(screen, row)) {
      if (glyph.column > columns) break;
      const TerminalColors colours =
          MarkedColors(MapColors(glyph.fg, glyph.bg, colorCount), glyph.mark, colorCount);
      // Made only for a failure's message: this runs for every cell of many frames.
      const auto where = [row, &glyph] {
        return "row " + std::to_string(row) + " column " + std::to_string(glyph.column);
      };
      const VtermTerminal::CellView cell = terminal.At(line, glyph.column);
      if (colorCount > 0) {
        EXPECT_EQ(cell.fg, colours.fg) << where();
        EXPECT_EQ(cell.bg, colours.bg) << where();
        EXPECT_EQ(cell.bold, colours.bold) << where();
        EXPECT_EQ(cell.underline, colours.underline) << where();
        EXPECT_EQ(cell.reverse, colours.reverse) << where();
      } else {
        // Without colours, the background and the mark alone decide the attributes; the foreground
        // plays no part, and bold must be off.
        const PlainAttributes plain = PlainAttributesOf(glyph.bg, glyph.mark);
        EXPECT_FALSE(cell.bold) << where();
        EXPECT_EQ(cell.underline, plain.underline) << where();
        EXPECT_EQ(cell.reverse, plain.reverse) << where();
      }
      // A wide glyph starting in the terminal's last column has no room for its second half, so a
      // blank in the glyph's colours is expected: at 70 columns, one that covers 70 and 71.
      if (glyph.lastColumn() > columns) {
        EXPECT_EQ(cell.text, " ") << where() << " (cut by the edge)";
        continue;
      }
      EXPECT_EQ(cell.text, glyph.utf8) << where();
      // The terminal counts this character as narrow though the screen gives it two cells. The
      // second must be a blank on the same background, or the rest of the row would shift or show
      // a gap.
      if (glyph.width == 2 && cell.width == 1) {
        const VtermTerminal::CellView second = terminal.At(line, glyph.column + 1);
        EXPECT_EQ(second.text, " ") << where();
        if (colorCount > 0) {
          EXPECT_EQ(second.bg, colours.bg) << where();
        }
      } else {
        EXPECT_EQ(cell.width, glyph.width) << where();
      }
    }
  }
}

std::string LineText(const VtermTerminal& terminal, int line, int columns) {
  std::string text;
  for (int column = 1; column <= columns; ++column) text += terminal.At(line, column).text;
  // On a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Walks the output once, stepping over each whole sequence. An ASSERT leaves this function at
// once, as the position after a malformed sequence would mean nothing.
void ExpectOnlyRendererControls(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte >= 0x20 && byte != 0x7F) continue;
    ASSERT_EQ(byte, 0x1B) << "control byte at " << i;
    // The shortest sequence accepted is three bytes, such as Esc [ m, so two must follow the Esc.
    ASSERT_LT(i + 2, out.size());
    if (out.compare(i, 3, "\x1B(B") == 0) {
      i += 2;
      continue;
    }
    ASSERT_EQ(out[i + 1], '[') << i;
    std::size_t end = out.find_first_not_of("0123456789;", i + 2);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(std::string_view("HmJ").find(out[end]), std::string_view::npos)
        << "sequence " << testing::PrintToString(out.substr(i, end - i + 1));
    // Stands on the final letter; the loop's own step then moves past it.
    i = end;
  }
}

}  // namespace terminal
