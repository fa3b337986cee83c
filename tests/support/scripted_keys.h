#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "console/keys.h"
#include "console/presenter.h"

// Key values from a list, for tests. Once the list is used up every read gives
// Esc, so a test can never wait forever.
class ScriptedKeys : public console::Presenter {
 public:
  ScriptedKeys() = default;

  // Typed characters, each its own code.
  ScriptedKeys& Type(std::string_view characters);
  // A key without a character: 0, then its scan code.
  ScriptedKeys& Press(std::int16_t scanCode);
  // A raw value, as it is.
  ScriptedKeys& Value(std::int16_t value);

  std::int16_t NextKeyValue(const console::Screen& screen) override;
  void SetFineDiff(bool fine) override { fineDiff = fine; }
  void RingBell() override { ++bells; }

  // What the program last asked of the frames (see Presenter::SetFineDiff).
  bool fineDiff = false;
  // How often the program rang the bell.
  int bells = 0;

  // Called with the screen before every read, as the user would see it then.
  std::function<void(const console::Screen&)> onRead;
  int readCount() const { return reads_; }
  bool usedUp() const { return keys_.empty(); }

 private:
  std::deque<std::int16_t> keys_;
  int reads_ = 0;
};

// Installs a presenter for the life of the object, on a fresh screen.
class ScopedTestPresenter {
 public:
  explicit ScopedTestPresenter(console::Presenter& presenter);

 private:
  console::ScopedPresenter installed_;
};
