#pragma once

#include <array>
#include <cstdint>

namespace winconsole {

// One key event of the Windows console as this program needs it; filled
// from a KEY_EVENT_RECORD, so the table needs no Windows header.
struct ConsoleKeyEvent {
  bool keyDown = true;
  std::uint16_t virtualKey = 0;  // VK_ code
  char16_t character = 0;        // UTF-16 unit typed, 0 when none
  bool shift = false;
};

// The DOS key values one key press gives, in the order the program reads
// them: none (a release, or a key with no value), one character code, a 0
// and a scan code, or the two bytes of a double-byte character.
struct DosKeyValues {
  std::array<std::int16_t, 2> values{};
  int count = 0;
};

// Decides by virtual-key code first, because consoles disagree about the
// enhanced-key flag and the character of special keys; only a key that is
// none of the special ones counts as the character it typed.
DosKeyValues KeyValuesOf(const ConsoleKeyEvent& event);

}  // namespace winconsole
