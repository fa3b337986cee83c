#include "winconsole/key_table.h"

#include <algorithm>

#include "text/cp932.h"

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
constexpr std::uint16_t F10 = 0x79;
constexpr std::uint16_t F11 = 0x7A;
constexpr std::uint16_t F12 = 0x7B;
}  // namespace Vk

// DOS key values: characters, and the PC scan codes that follow a 0.
namespace Dos {
constexpr std::int16_t Extended = 0;
constexpr std::int16_t Enter = 13;
constexpr std::int16_t Esc = 27;
constexpr std::int16_t F1 = 59;
constexpr std::int16_t ShiftF1 = 84;
constexpr std::int16_t F11 = 133;
constexpr std::int16_t F12 = 134;
constexpr std::int16_t Home = 71;
constexpr std::int16_t Up = 72;
constexpr std::int16_t PageUp = 73;
constexpr std::int16_t Left = 75;
constexpr std::int16_t Right = 77;
constexpr std::int16_t End = 79;
constexpr std::int16_t Down = 80;
constexpr std::int16_t PageDown = 81;
constexpr std::int16_t Insert = 82;
constexpr std::int16_t Delete = 83;
}  // namespace Dos

struct ScanKey {
  std::uint16_t virtualKey;
  std::int16_t scanCode;
};

// The keys that give 0 and a scan code, but for F1 to F10 (a range, with
// Shift) below.
constexpr std::array kScanKeys{
    ScanKey{Vk::F11, Dos::F11},       ScanKey{Vk::F12, Dos::F12},
    ScanKey{Vk::Up, Dos::Up},         ScanKey{Vk::Down, Dos::Down},
    ScanKey{Vk::Left, Dos::Left},     ScanKey{Vk::Right, Dos::Right},
    ScanKey{Vk::Home, Dos::Home},     ScanKey{Vk::End, Dos::End},
    ScanKey{Vk::PageUp, Dos::PageUp}, ScanKey{Vk::PageDown, Dos::PageDown},
    ScanKey{Vk::Insert, Dos::Insert}, ScanKey{Vk::Delete, Dos::Delete},
};

constexpr std::uint16_t kByteBits = 8;
constexpr std::uint16_t kLowByte = 0xFF;

DosKeyValues One(std::int16_t value) {
  return {{value, 0}, 1};
}

DosKeyValues Two(std::int16_t first, std::int16_t second) {
  return {{first, second}, 2};
}

DosKeyValues Typed(char16_t character) {
  const std::uint16_t code = cp932::CodeOf(character);
  if (character == 0 || code == cp932::kNoCode) return {};
  if (code <= kLowByte) return One(static_cast<std::int16_t>(code));
  return Two(static_cast<std::int16_t>(code >> kByteBits),
             static_cast<std::int16_t>(code & kLowByte));
}

}  // namespace

DosKeyValues KeyValuesOf(const ConsoleKeyEvent& event) {
  if (!event.keyDown) return {};
  const std::uint16_t vk = event.virtualKey;
  if (vk >= Vk::F1 && vk <= Vk::F10) {
    const std::int16_t first = event.shift ? Dos::ShiftF1 : Dos::F1;
    return Two(Dos::Extended, static_cast<std::int16_t>(first + (vk - Vk::F1)));
  }
  const auto* scan = std::find_if(kScanKeys.begin(), kScanKeys.end(),
                                  [vk](const ScanKey& key) { return key.virtualKey == vk; });
  if (scan != kScanKeys.end()) return Two(Dos::Extended, scan->scanCode);
  if (vk == Vk::Escape) return One(Dos::Esc);
  if (vk == Vk::Enter) return One(Dos::Enter);
  return Typed(event.character);
}
