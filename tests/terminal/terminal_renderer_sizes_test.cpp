#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "terminal/terminal_renderer.h"
#include "tests/terminal/renderer_fixtures.h"
#include "tests/terminal/vterm_terminal.h"

namespace terminal {

namespace {

// The rows a terminal smaller than the screen shows, and whether it says
// what it lacks in its last line.
struct SizeCase {
  int rows, columns;
  int firstRow;  // the screen row on its first line
  int lines;     // lines of the screen shown
  const char* notice;
};

constexpr SizeCase kSizes[] = {
    {24, 80, 2, 24, nullptr},
    {24, 132, 2, 24, nullptr},
    {23, 80, 1, 22, "Tarvex needs 80x25 (or 80x24); this terminal is 80x23"},
    {18, 60, 1, 17, "Tarvex needs 80x25 (or 80x24); this terminal is 60x18"},
    {24, 79, 1, 23, "Tarvex needs 80x25 (or 80x24); this terminal is 79x24"},
    {10, 20, 1, 9, "Tarvex needs 80x25 ("},  // cut at the terminal's width
    {1, 80, 1, 0, "Tarvex needs 80x25 (or 80x24); this terminal is 80x1"},
    {30, 60, 1, 25, "Tarvex needs 80x25 (or 80x24); this terminal is 60x30"},    // tall, narrow
    {20, 100, 1, 19, "Tarvex needs 80x25 (or 80x24); this terminal is 100x20"},  // wide, short
};

// Every cell of the terminal that neither the screen nor the notice covers is
// a blank on black, whatever the terminal's own background.
void ExpectUncoveredBlack(const VtermTerminal& terminal, const SizeCase& size) {
  const int noticeLength =
      size.notice != nullptr ? static_cast<int>(std::string_view(size.notice).size()) : 0;
  for (int line = 1; line <= size.rows; ++line) {
    int from = 1;
    if (line <= size.lines) {
      from = console::kScreenColumns + 1;
    } else if (size.notice != nullptr && line == size.rows) {
      from = noticeLength + 1;
    }
    for (int column = from; column <= size.columns; ++column) {
      const auto where = "line " + std::to_string(line) + " column " + std::to_string(column);
      EXPECT_EQ(terminal.At(line, column).text, " ") << where;
      EXPECT_EQ(terminal.At(line, column).bg, 0) << where;
    }
  }
}

TEST(RendererSizes, SmallTerminalsShowWhatFitsThenTheWholeScreenAgain) {
  console::Screen screen = Sample();
  Put(screen, 1, 25, "key bar", 0, 15);
  for (const SizeCase& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::Utf8());
    renderer.Resize(size.rows, size.columns);
    VtermTerminal terminal(size.rows, size.columns);
    terminal.Write(renderer.Frame(screen));
    ExpectShows(terminal, screen, 256, size.lines, size.columns, size.firstRow);
    if (size.notice != nullptr) {
      EXPECT_EQ(LineText(terminal, size.rows, size.columns), size.notice);
      EXPECT_EQ(terminal.At(size.rows, 1).bg, 0);
    } else {
      EXPECT_EQ(LineText(terminal, size.rows, 7), "key bar");
    }
    ExpectUncoveredBlack(terminal, size);
    EXPECT_EQ(terminal.scrolledLines(), 0);

    // A change anywhere: only what the terminal shows of it is sent.
    console::Screen changed = screen;
    Put(changed, 1, 1, "new title", 0, 15);
    if (size.lines > 1) Put(changed, 1, size.firstRow + size.lines - 1, "last shown", 15, 0);
    terminal.Write(renderer.Frame(changed));
    ExpectShows(terminal, changed, 256, size.lines, size.columns, size.firstRow);
    if (size.notice != nullptr) {
      EXPECT_EQ(LineText(terminal, size.rows, size.columns), size.notice);
    }

    // Grown to the screen's size: all of it, drawn again, no notice.
    renderer.Resize(console::kScreenRows, console::kScreenColumns);
    VtermTerminal full;
    full.Write(renderer.Frame(changed));
    ExpectShows(full, changed, 256);
    EXPECT_EQ(LineText(full, 1, 9), "new title");
  }
}

}  // namespace

}  // namespace terminal
