#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "console/pc_colors.h"
#include "terminal/terminal_renderer.h"
#include "tests/terminal/renderer_fixtures.h"
#include "tests/terminal/vterm_terminal.h"

namespace terminal {

namespace PcColor = console::PcColor;

namespace {

// xterm's default colours 0-15 (its XTerm-col resources), 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> kXtermPalette = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr int kAnsiBlack = 0, kAnsiLightGrey = 7, kFirstBright = 8;

// WCAG 2 relative luminance of an sRGB colour.
double Luminance(std::uint32_t rgb) {
  const auto channel = [](std::uint32_t value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) +
         0.0722 * channel(rgb & 0xFF);
}

double Contrast(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text and background colours xterm draws a cell in: a bold foreground
// of 0-7 in its bright form (boldColors), then reverse video swapping the two.
std::pair<std::uint32_t, std::uint32_t> XtermDraws(const VtermTerminal::CellView& cell) {
  int fg = cell.fg < 0 ? kAnsiLightGrey : cell.fg;
  const int bg = cell.bg < 0 ? kAnsiBlack : cell.bg;
  if (cell.bold && fg < kFirstBright) fg += kFirstBright;
  std::pair<std::uint32_t, std::uint32_t> drawn{kXtermPalette[fg], kXtermPalette[bg]};
  if (cell.reverse) std::swap(drawn.first, drawn.second);
  return drawn;
}

double ContrastOf(const VtermTerminal::CellView& cell) {
  const auto [text, background] = XtermDraws(cell);
  return Contrast(text, background);
}

TEST(MarksContrast, TheModelGivesTheFiguresMeasuredOnXterm) {
  // Bold black on the light grey of a grey row: grey on light grey.
  EXPECT_NEAR(Contrast(kXtermPalette[kAnsiBlack + kFirstBright], kXtermPalette[kAnsiLightGrey]),
              3.2, 0.05);
  EXPECT_NEAR(Contrast(0x000000, 0xFFFFFF), 21.0, 1e-9);
}

// On a terminal of 8 colours (xterm's palette), each mark of a reading that
// moved has at least the contrast of the unmarked text of its row, on the
// grey rows and the black rows, and the two marks and plain text differ.
TEST(MarksContrast, MarksAreAtLeastAsClearAsUnmarkedTextOn8Colours) {
  const TermCaps caps = Caps("xterm");
  ASSERT_EQ(caps.colors, 8);
  struct RowKind {
    const char* name;
    int pcBg;
  } kinds[] = {{"grey row", PcColor::DarkGrey}, {"black row", PcColor::Black}};
  // As a view draws a row: white text, a shorter value in yellow, a longer
  // one in light cyan.
  constexpr int kRow = 6, kPlainColumn = 22, kShorterColumn = 28, kLongerColumn = 37;
  for (const RowKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    console::Screen screen;
    Put(screen, 20, kRow, "  1  [  3.50]  [ 1.20 ~  1.50]", PcColor::White, kind.pcBg);
    Put(screen, 26, kRow, "  3.50", PcColor::Yellow, kind.pcBg);
    Put(screen, 36, kRow, " 1.20", PcColor::LightCyan, kind.pcBg);
    for (int column = 26; column < 32; ++column)
      screen.At(column, kRow).mark = console::CellMark::Down;
    for (int column = 36; column < 41; ++column)
      screen.At(column, kRow).mark = console::CellMark::Up;
    TerminalRenderer renderer(caps, OutputCharset::Utf8());
    VtermTerminal terminal;
    terminal.Write(renderer.Frame(screen));

    const VtermTerminal::CellView plain = terminal.At(kRow, kPlainColumn);
    const VtermTerminal::CellView shorter = terminal.At(kRow, kShorterColumn);
    const VtermTerminal::CellView longer = terminal.At(kRow, kLongerColumn);
    ASSERT_EQ(plain.text, "1");
    ASSERT_EQ(shorter.text, "3");
    ASSERT_EQ(longer.text, "1");
    const double unmarked = ContrastOf(plain);
    EXPECT_GE(ContrastOf(shorter), unmarked) << "shorter";
    EXPECT_GE(ContrastOf(longer), unmarked) << "longer";
    // Every cell of a mark alike.
    for (int column = 26; column < 32; ++column) {
      EXPECT_EQ(XtermDraws(terminal.At(kRow, column)), XtermDraws(shorter)) << column;
    }
    for (int column = 36; column < 41; ++column) {
      EXPECT_EQ(XtermDraws(terminal.At(kRow, column)), XtermDraws(longer)) << column;
    }
    const auto look = [](const VtermTerminal::CellView& cell) {
      return std::make_tuple(XtermDraws(cell), cell.underline);
    };
    EXPECT_NE(look(shorter), look(plain));
    EXPECT_NE(look(longer), look(plain));
    EXPECT_NE(look(shorter), look(longer));
  }
}

}  // namespace

}  // namespace terminal
