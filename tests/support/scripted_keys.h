#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "console/presenter.h"

// Key values from a list, for tests. Once the list is used up every read gives
// Esc, so a test can never wait forever.
class ScriptedKeys : public Presenter {
 public:
  ScriptedKeys() = default;

  // Typed characters, each its own code.
  ScriptedKeys& Type(std::string_view characters);
  // A key without a character: 0, then its scan code.
  ScriptedKeys& Press(std::int16_t scanCode);
  // A raw value, as it is.
  ScriptedKeys& Value(std::int16_t value);

  std::int16_t NextKeyValue(const Screen& screen) override;

  // Called with the screen before every read, as the user would see it then.
  std::function<void(const Screen&)> onRead;
  int readCount() const { return reads_; }
  bool usedUp() const { return keys_.empty(); }

 private:
  std::deque<std::int16_t> keys_;
  int reads_ = 0;
};

// PC scan codes of the keys without a character.
namespace scan {
inline constexpr std::int16_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65,
                              F8 = 66, F9 = 67, F10 = 68, F11 = 133, F12 = 134;
inline constexpr std::int16_t Up = 72, Down = 80, Left = 75, Right = 77, Home = 71, End = 79,
                              PageUp = 73, PageDown = 81, Insert = 82, Delete = 83;
}  // namespace scan

// Installs a presenter for the life of the object, on a fresh screen.
class ScopedTestPresenter {
 public:
  explicit ScopedTestPresenter(Presenter& presenter);

 private:
  ScopedPresenter installed_;
};
