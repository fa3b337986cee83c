#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"
#include "terminal/term_caps.h"
#include "tests/terminal/vterm_terminal.h"

namespace terminal {

// Screens to render and the checks of what a terminal then shows, shared by
// the renderer's emulator tests.

// Writes `bytes` into the screen from a cell (1-based), in PC colours.
void Put(console::Screen& screen, int column, int row, std::string_view bytes, int fg = 7,
         int bg = 0);

// The terminfo entry of a terminal type, which must exist.
TermCaps Caps(const char* term);

// A screen with what the program shows, and what files may hold.
console::Screen Sample();

// The terminal shows each glyph of the screen in its place and colours (a
// marked one's as MarkedColors gives them; with `colorCount` 0, the reverse
// video and underline PlainAttributesOf gives): a wide character in two
// cells, or (an ambiguous one, drawn narrow) one cell and a blank. The terminal is `rows` by
// `columns`; its first line shows screen row `firstRow`.
void ExpectShows(const VtermTerminal& terminal, const console::Screen& screen, int colorCount,
                 int rows = console::kScreenRows, int columns = console::kScreenColumns,
                 int firstRow = 1);

// What a line of the terminal shows, as UTF-8 of its first `columns` cells
// (a wide character once), blanks at the end taken off.
std::string LineText(const VtermTerminal& terminal, int line, int columns);

// The only control bytes in `out` are Esc, each starting a sequence of the
// renderer's: CSI with digits and semicolons ending in H, m or J, or the
// charset reset.
void ExpectOnlyRendererControls(const std::string& out);

}  // namespace terminal
