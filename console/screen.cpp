/*
 * Keeps the cursor, colours and end-of-screen flag that each Write depends on and moves forward.
 */
#include "console/screen.h"

#include <algorithm>

namespace console {

void Screen::MoveCursor(int column, int row) {
  cursorColumn_ = std::clamp(column, 1, kScreenColumns);
  cursorRow_ = std::clamp(row, 1, kScreenRows);
  pastEnd_ = false;
}

void Screen::Write(std::uint8_t byte) {
  if (pastEnd_) return;
  At(cursorColumn_, cursorRow_) = Cell{byte, textColor_, backgroundColor_};
  if (cursorColumn_ < kScreenColumns) {
    ++cursorColumn_;
  } else if (cursorRow_ < kScreenRows) {
    cursorColumn_ = 1;
    ++cursorRow_;
  } else {
    // The cursor stays on the last cell, so only this flag tells a filled cell from one still to
    // be written; MoveCursor clears it.
    pastEnd_ = true;
  }
}

void Screen::Clear() {
  cells_.fill(Cell{' ', textColor_, backgroundColor_});
  MoveCursor(1, 1);
}

void Screen::Reset() {
  textColor_ = kDefaultForeground;
  backgroundColor_ = kDefaultBackground;
  Clear();
}

}  // namespace console
