/*
 * Translates a console key event into the values a DOS program would read for it. KeyValuesOf
 * tries the function keys, the scan-code table, then Esc and Enter, and takes what is left as
 * typed text. The order matters, as the first match decides.
 */
#include "winconsole/key_table.h"

#include <algorithm>

#include "console/keys.h"
#include "text/cp932.h"

namespace winconsole {

namespace Key = console::Key;

namespace {

// Virtual-key codes (VK_ in <winuser.h>), named here so the table builds on
// every platform.
namespace Vk {
constexpr std::uint16_t Enter = 0x0D;
constexpr std::uint16_t Escape = 0x1B;
constexpr std::uint16_t PageUp = 0x21;
constexpr std::uint16_t PageDown = 0x22;
constexpr std::uint16_t End = 0x23;
constexpr std::uint16_t Home = 0x24;
constexpr std::uint16_t Left = 0x25;
constexpr std::uint16_t Up = 0x26;
constexpr std::uint16_t Right = 0x27;
constexpr std::uint16_t Down = 0x28;
constexpr std::uint16_t Insert = 0x2D;
constexpr std::uint16_t Delete = 0x2E;
constexpr std::uint16_t F1 = 0x70;
// F1 to F10 run without a break from 0x70 to 0x79, which the range test and the offset in
// KeyValuesOf rely on.
constexpr std::uint16_t F10 = 0x79;
constexpr std::uint16_t F11 = 0x7A;
constexpr std::uint16_t F12 = 0x7B;
}  // namespace Vk

// Pairs a virtual key with the value sent second, after Key::Extended.
struct ScanKey {
  std::uint16_t virtualKey;
  std::int16_t scanCode;
};

// The keys that give 0 and a scan code, but for F1 to F10 (a range, with
// Shift) below.
constexpr std::array kScanKeys{
    ScanKey{Vk::F11, Key::F11},       ScanKey{Vk::F12, Key::F12},
    ScanKey{Vk::Up, Key::Up},         ScanKey{Vk::Down, Key::Down},
    ScanKey{Vk::Left, Key::Left},     ScanKey{Vk::Right, Key::Right},
    ScanKey{Vk::Home, Key::Home},     ScanKey{Vk::End, Key::End},
    ScanKey{Vk::PageUp, Key::PageUp}, ScanKey{Vk::PageDown, Key::PageDown},
    ScanKey{Vk::Insert, Key::Insert}, ScanKey{Vk::Delete, Key::Delete},
};

constexpr std::uint16_t kByteBits = 8;
constexpr std::uint16_t kLowByte = 0xFF;

DosKeyValues One(std::int16_t value) {
  return {{value, 0}, 1};
}

DosKeyValues Two(std::int16_t first, std::int16_t second) {
  return {{first, second}, 2};
}

// Gives the character's code page 932 bytes, lead byte first: U+3042 has code 0x82A0 and gives
// 0x82, then 0xA0. No character, or one the code page lacks, gives nothing.
DosKeyValues Typed(char16_t character) {
  const std::uint16_t code = text::cp932::CodeOf(character);
  if (character == 0 || code == text::cp932::kNoCode) return {};
  if (code <= kLowByte) return One(static_cast<std::int16_t>(code));
  return Two(static_cast<std::int16_t>(code >> kByteBits),
             static_cast<std::int16_t>(code & kLowByte));
}

}  // namespace

DosKeyValues KeyValuesOf(const ConsoleKeyEvent& event) {
  if (!event.keyDown) return {};
  const std::uint16_t vk = event.virtualKey;
  if (vk >= Vk::F1 && vk <= Vk::F10) {
    const std::int16_t first = event.shift ? Key::ShiftF1 : Key::F1;
    // F3 is 0x72 - 0x70 = 2 past the first key, so the scan codes in Key must be consecutive too,
    // with and without Shift.
    return Two(Key::Extended, static_cast<std::int16_t>(first + (vk - Vk::F1)));
  }
  const auto* scan = std::find_if(kScanKeys.begin(), kScanKeys.end(),
                                  [vk](const ScanKey& key) { return key.virtualKey == vk; });
  // Shift is not looked at for these keys.
  if (scan != kScanKeys.end()) return Two(Key::Extended, scan->scanCode);
  if (vk == Vk::Escape) return One(Key::Esc);
  if (vk == Vk::Enter) return One(Key::Enter);
  return Typed(event.character);
}

}  // namespace winconsole
