#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/glyphs.h"
#include "console/pc_colors.h"
#include "terminal/terminal_colors.h"
#include "terminal/terminal_renderer.h"
#include "tests/terminal/renderer_fixtures.h"
#include "tests/terminal/vterm_terminal.h"

namespace terminal {

namespace PcColor = console::PcColor;

namespace {

// The direct-colour entries of ncurses' terminfo (ncurses-term): each sends
// setaf/setab numbers of 8 and up (some of 16 or 256 and up) as RGB, in
// one of three spellings (38:2::R:G:B, 38:2:R:G:B, 38;2;R;G;B).
constexpr const char* kDirectTerminals[] = {
    "xterm-direct",     "xterm-direct2", "xterm-direct16", "xterm-direct256", "kitty-direct",
    "vte-direct",       "tmux-direct",   "mlterm-direct",  "konsole-direct",  "st-direct",
    "alacritty-direct", "iterm2-direct", "mintty-direct",  "nsterm-direct",   "vscode-direct",
};

// libvterm (0.1.4) takes the empty colour-space parameter of the ITU form
// 38:2::R:G:B for the red value and shifts the rest; xterm, tmux and mlterm
// read it as T.416 means. The emulator gets the form without it.
std::string ForLibvterm(std::string bytes) {
  for (const std::string_view itu : {":2::", ";2::"}) {
    for (std::size_t at = bytes.find(itu); at != std::string::npos; at = bytes.find(itu, at)) {
      bytes.erase(at + itu.size() - 1, 1);
    }
  }
  return bytes;
}

bool Known(const char* term) {
  TermCaps caps;
  std::string whyNot;
  return LoadTermCaps(term, -1, caps, whyNot);
}

// What a cell's colour is on the terminal: an index for the dark colours,
// the PC palette's RGB value for the bright ones.
struct Shown {
  int index;
  long rgb;
  bool operator==(const Shown&) const = default;
};

Shown Expected(int ansi) {
  if (ansi < kFirstBrightAnsi) return {ansi, -1};
  return {-1, static_cast<long>(RgbOfAnsi(ansi))};
}

TEST(RendererDirectColour, EveryColourShowsAsThePcPaletteOnEveryDirectEntry) {
  std::vector<const char*> present;
  for (const char* term : kDirectTerminals) {
    if (Known(term)) present.push_back(term);
  }
  if (present.empty()) GTEST_SKIP() << "no direct-colour terminfo entry (Debian: ncurses-term)";

  const console::Screen screen = Sample();
  for (const char* term : present) {
    SCOPED_TRACE(term);
    const TermCaps caps = Caps(term);
    EXPECT_TRUE(caps.directColour);
    TerminalRenderer renderer(caps, OutputCharset::Utf8());
    VtermTerminal terminal;
    terminal.Write(ForLibvterm(renderer.Frame(screen)));
    for (int row = 1; row <= console::kScreenRows; ++row) {
      for (const console::Glyph& glyph : console::PairRow(screen, row)) {
        const TerminalColors colours = MapColors(glyph.fg, glyph.bg, caps.colors);
        const VtermTerminal::CellView cell = terminal.At(row, glyph.column);
        const auto where = "row " + std::to_string(row) + " column " + std::to_string(glyph.column);
        EXPECT_EQ((Shown{cell.fg, cell.fgRgb}), Expected(colours.fg)) << where;
        EXPECT_EQ((Shown{cell.bg, cell.bgRgb}), Expected(colours.bg)) << where;
        EXPECT_FALSE(cell.bold) << where;
        EXPECT_EQ(cell.text, glyph.utf8) << where;
      }
    }
    // Pins, by the palette's own values: white text on a dark grey stripe,
    // and light cyan, yellow and light red text on black.
    constexpr long kWhiteRgb = 0xFFFFFF, kDarkGreyRgb = 0x555555, kLightCyanRgb = 0x55FFFF,
                   kYellowRgb = 0xFFFF55, kLightRedRgb = 0xFF5555;
    const int blackRow = 10 + PcColor::Black, greyRow = 10 + PcColor::DarkGrey;
    const auto at = [&](int row, int pcFg) { return terminal.At(row, 1 + pcFg * 3); };
    EXPECT_EQ(at(greyRow, PcColor::White).fgRgb, kWhiteRgb);
    EXPECT_EQ(at(greyRow, PcColor::White).bgRgb, kDarkGreyRgb);
    EXPECT_EQ(at(blackRow, PcColor::LightCyan).fgRgb, kLightCyanRgb);
    EXPECT_EQ(at(blackRow, PcColor::Yellow).fgRgb, kYellowRgb);
    EXPECT_EQ(at(blackRow, PcColor::LightRed).fgRgb, kLightRedRgb);
    EXPECT_EQ(at(blackRow, PcColor::White).bg, 0);
  }
}

// Entries that are not direct colour keep their indexed colours 8-15.
TEST(RendererDirectColour, IndexedTerminalsAreNotTakenForDirectOnes) {
  for (const char* term : {"xterm-256color", "xterm", "vt100"}) {
    EXPECT_FALSE(Caps(term).directColour) << term;
  }
  constexpr int kDarkGreyAnsi = 8;
  EXPECT_EQ(Caps("xterm-256color").Background(kDarkGreyAnsi), "\x1B[100m");
}

}  // namespace

}  // namespace terminal
