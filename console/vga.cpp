/*
 * Holds the cells in a heap buffer that Save replaces on each call and whose absence tells Restore
 * there is nothing to put back.
 */
#include "console/vga.h"

namespace console {

std::int16_t cVGA::Save() {
  save = std::make_unique<std::array<std::uint8_t, kCellBufferSize>>();
  GetCells(left, top, right, bottom, *save);
  curX = CursorColumn();
  curY = CursorRow();
  return 1;
}

std::int16_t cVGA::Restore() {
  if (!save) return 0;
  PutCells(left, top, right, bottom, *save);
  MoveCursor(curX, curY);
  return 1;
}

}  // namespace console
