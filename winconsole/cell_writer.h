#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "console/screen.h"

namespace winconsole {

// One cell of the Windows console's screen buffer, as CHAR_INFO holds it:
// a UTF-16 character and the attribute word. Plain, so the conversion builds
// and is tested on every platform.
struct ConsoleCell {
  char16_t character = u' ';
  std::uint16_t attributes = 0;
  bool operator==(const ConsoleCell&) const = default;
};

// The attribute flags of the two cells a double-byte character covers
// (COMMON_LVB_LEADING_BYTE, COMMON_LVB_TRAILING_BYTE).
inline constexpr std::uint16_t kLeadingByteFlag = 0x0100;
inline constexpr std::uint16_t kTrailingByteFlag = 0x0200;

// The console's colour bits are the PC's: foreground in the low four bits,
// background in the next four.
inline constexpr int kBackgroundShift = 4;
inline constexpr std::uint8_t kColourBits = 0x0F;
inline constexpr std::uint16_t ConsoleAttributes(std::uint8_t fg, std::uint8_t bg) {
  return static_cast<std::uint16_t>((fg & kColourBits) | (bg & kColourBits) << kBackgroundShift);
}

using ConsoleRow = std::array<ConsoleCell, console::kScreenColumns>;

// A row of the screen (1-based) as console cells: the Shift-JIS bytes paired
// into characters as the terminal pairs them, a double-byte character in
// both of its cells with the leading and trailing flags, "?" for a byte that
// is no character. Each cell keeps its own colours.
ConsoleRow ConsoleRowOf(const console::Screen& screen, int row);

// What was last written to the console, so that only the rows that changed
// are written again.
class ConsoleFrame {
 public:
  using RowSet = std::bitset<console::kScreenRows>;  // bit r - 1 for row r

  // Takes in the screen and gives the rows that differ from what was last
  // written; every row after Invalidate (and the first time).
  RowSet Update(const console::Screen& screen);
  const ConsoleRow& Row(int row) const { return rows_[row - 1]; }
  // The console's contents are no longer known (a resize, a new buffer).
  void Invalidate() { valid_ = false; }

 private:
  std::array<ConsoleRow, console::kScreenRows> rows_{};
  bool valid_ = false;
};

}  // namespace winconsole
