#include "winconsole/key_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Values(const ConsoleKeyEvent& event) {
  const DosKeyValues values = KeyValuesOf(event);
  return {values.values.begin(), values.values.begin() + values.count};
}

ConsoleKeyEvent Press(std::uint16_t virtualKey, char16_t character = 0, bool shift = false) {
  return {true, virtualKey, character, shift};
}

TEST(KeyTable, SpecialKeysByVirtualKey) {
  struct Case {
    const char* name;
    ConsoleKeyEvent event;
    std::vector<int> values;
  } cases[] = {
      {"F1", Press(0x70), {0, 59}},
      {"F5", Press(0x74), {0, 63}},
      {"F10", Press(0x79), {0, 68}},
      {"F11", Press(0x7A), {0, 133}},
      {"F12", Press(0x7B), {0, 134}},
      {"Shift+F1", Press(0x70, 0, true), {0, 84}},
      {"Shift+F10", Press(0x79, 0, true), {0, 93}},
      {"Up", Press(0x26), {0, 72}},
      {"Down", Press(0x28), {0, 80}},
      {"Left", Press(0x25), {0, 75}},
      {"Right", Press(0x27), {0, 77}},
      {"Home", Press(0x24), {0, 71}},
      {"End", Press(0x23), {0, 79}},
      {"PgUp", Press(0x21), {0, 73}},
      {"PgDn", Press(0x22), {0, 81}},
      {"Insert", Press(0x2D), {0, 82}},
      {"Delete", Press(0x2E), {0, 83}},
      {"Esc", Press(0x1B), {27}},
      {"Enter", Press(0x0D, u'\r'), {13}},
      // Consoles that fill the character field for special keys must not
      // turn them into characters.
      {"Delete with DEL", Press(0x2E, u'\x7F'), {0, 83}},
      {"F1 with a character", Press(0x70, u'p'), {0, 59}},
      {"Esc with ESC", Press(0x1B, u'\x1B'), {27}},
  };
  for (const Case& c : cases) EXPECT_EQ(Values(c.event), c.values) << c.name;
}

TEST(KeyTable, TypedCharactersAsTheirCodes) {
  struct Case {
    const char* name;
    ConsoleKeyEvent event;
    std::vector<int> values;
  } cases[] = {
      {"R", Press(0x52, u'R', true), {'R'}},
      {"r", Press(0x52, u'r'), {'r'}},
      {"digit", Press(0x33, u'3'), {'3'}},
      {"backspace", Press(0x08, u'\b'), {8}},
      {"half-width katakana", Press(0, u'ｱ'), {0xB1}},
      {"double-byte", Press(0, u'単'), {0x92, 0x50}},
      {"trail byte a backslash", Press(0, u'ソ'), {0x83, 0x5C}},
  };
  for (const Case& c : cases) EXPECT_EQ(Values(c.event), c.values) << c.name;
}

TEST(KeyTable, PassesOver) {
  struct Case {
    const char* name;
    ConsoleKeyEvent event;
  } cases[] = {
      {"release of F9", {false, 0x78, 0, false}},
      {"release of a character", {false, 0x52, u'r', false}},
      {"Shift alone", Press(0x10)},
      {"Ctrl alone", Press(0x11)},
      {"a key with no value", Press(0x5B)},  // the Windows key
      {"a character code page 932 lacks", Press(0, u'é')},
      {"half a surrogate pair", Press(0, u'\xD83D')},
  };
  for (const Case& c : cases) EXPECT_TRUE(Values(c.event).empty()) << c.name;
}

}  // namespace
