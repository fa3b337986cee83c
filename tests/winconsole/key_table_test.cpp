/*
 * Checks how one console key event turns into the values a DOS program would read: two for an
 * extended key, one or two bytes for a typed character, none for an event to be ignored. The cases
 * build events by hand, mostly with Press, and compare the values KeyValuesOf returns.
 */
#include "winconsole/key_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"

namespace winconsole {

namespace Key = console::Key;

namespace {

// Only the first `count` entries of the result are taken, so comparing the vectors checks the
// number of values as well as the values.
std::vector<int> Values(const ConsoleKeyEvent& event) {
  const DosKeyValues values = KeyValuesOf(event);
  return {values.values.begin(), values.values.begin() + values.count};
}

ConsoleKeyEvent Press(std::uint16_t virtualKey, char16_t character = 0, bool shift = false) {
  return {true, virtualKey, character, shift};
}

// The virtual key takes precedence over the character field. Extended keys give Key::Extended
// first and then their own code, while Esc and Enter give a single value. F11 doesn't continue the
// run from F1: F10 is 68, but F11 is 133.
TEST(KeyTable, SpecialKeysByVirtualKey) {
  struct Case {
    const char* name;
    ConsoleKeyEvent event;
    std::vector<int> values;
  } cases[] = {
      {"F1", Press(0x70), {Key::Extended, Key::F1}},
      {"F5", Press(0x74), {Key::Extended, Key::F5}},
      {"F10", Press(0x79), {Key::Extended, Key::F10}},
      {"F11", Press(0x7A), {Key::Extended, Key::F11}},
      {"F12", Press(0x7B), {Key::Extended, Key::F12}},
      {"Shift+F1", Press(0x70, 0, true), {Key::Extended, Key::ShiftF1}},
      {"Shift+F10", Press(0x79, 0, true), {Key::Extended, Key::ShiftF10}},
      {"Up", Press(0x26), {Key::Extended, Key::Up}},
      {"Down", Press(0x28), {Key::Extended, Key::Down}},
      {"Left", Press(0x25), {Key::Extended, Key::Left}},
      {"Right", Press(0x27), {Key::Extended, Key::Right}},
      {"Home", Press(0x24), {Key::Extended, Key::Home}},
      {"End", Press(0x23), {Key::Extended, Key::End}},
      {"PgUp", Press(0x21), {Key::Extended, Key::PageUp}},
      {"PgDn", Press(0x22), {Key::Extended, Key::PageDown}},
      {"Insert", Press(0x2D), {Key::Extended, Key::Insert}},
      {"Delete", Press(0x2E), {Key::Extended, Key::Delete}},
      {"Esc", Press(0x1B), {Key::Esc}},
      {"Enter", Press(0x0D, u'\r'), {Key::Enter}},
      // Consoles that fill the character field for special keys must not
      // turn them into characters.
      {"Delete with DEL", Press(0x2E, u'\x7F'), {Key::Extended, Key::Delete}},
      {"F1 with a character", Press(0x70, u'p'), {Key::Extended, Key::F1}},
      {"Esc with ESC", Press(0x1B, u'\x1B'), {Key::Esc}},
  };
  for (const Case& c : cases) EXPECT_EQ(Values(c.event), c.values) << c.name;
}

// Here the character field decides, not the virtual key: 0x52 gives R or r according to the
// character sent with it. Characters come out in code page 932, lead byte first, so 単 gives 0x92
// and then 0x50. A virtual key of 0 is no obstacle.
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

// An empty result is the only sign that an event carries no input. Releases must give nothing, or
// each key would count twice. A character without a code page 932 code is dropped here, not
// replaced by a question mark.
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

}  // namespace winconsole
