/*
 * Reads cells back from a console screen and turns them into strings or a yes/no that a test can
 * compare. Apart from the overload that takes a screen, the functions look at the one live
 * ConsoleScreen, so they show its state at the moment of the call.
 */
#include "tests/support/screen_probe.h"

#include "console/console.h"

using console::ConsoleScreen;
using console::kScreenColumns;

namespace {
char Hex(int value) {
  return "0123456789ABCDEF"[value & 0x0F];
}
}  // namespace

std::string ScreenBytes(const console::Screen& screen, int column, int row, int length) {
  std::string bytes;
  // A run past the right edge is cut short, not wrapped: column 78 with length 5 gives the three
  // bytes of columns 78 to 80.
  for (int c = column; c < column + length && c <= kScreenColumns; ++c) {
    bytes.push_back(static_cast<char>(screen.At(c, row).ch));
  }
  return bytes;
}

std::string ScreenBytes(int column, int row, int length) {
  return ScreenBytes(ConsoleScreen(), column, row, length);
}

std::string ScreenRow(int row) {
  return ScreenBytes(1, row, kScreenColumns);
}

std::string ScreenColors(int column, int row, int length) {
  std::string colors;
  for (int c = column; c < column + length && c <= kScreenColumns; ++c) {
    const console::Cell& cell = ConsoleScreen().At(c, row);
    colors.push_back(Hex(cell.fg));
    colors.push_back(Hex(cell.bg));
  }
  return colors;
}

bool ScreenRowBlank(int row, int fg, int bg, int fromColumn, int toColumn) {
  for (int c = fromColumn; c <= toColumn; ++c) {
    const console::Cell& cell = ConsoleScreen().At(c, row);
    if (cell.ch != ' ' || cell.fg != fg || cell.bg != bg) return false;
  }
  return true;
}
