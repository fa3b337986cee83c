#pragma once

#include <cstdint>

class Screen;

// Where key values come from: the real keyboard behind a terminal, or a script
// in tests. Values are DOS key values: a character code, or 0 and then, on the
// next call, a PC scan code.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next value. `screen` is what the user should see meanwhile.
  virtual std::int16_t NextKeyValue(const Screen& screen) = 0;
};
