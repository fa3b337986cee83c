/*
 * Plays queued key values to the program in place of a keyboard, first in, first out, and installs
 * such a presenter on a reset screen.
 */
#include "tests/support/scripted_keys.h"

#include "console/console.h"

using console::Presenter;

ScriptedKeys& ScriptedKeys::Type(std::string_view characters) {
  // Through unsigned char, so byte 0x92 is queued as 146 and not as a negative value.
  for (char c : characters) keys_.push_back(static_cast<unsigned char>(c));
  return *this;
}

ScriptedKeys& ScriptedKeys::Press(std::int16_t scanCode) {
  keys_.push_back(0);
  keys_.push_back(scanCode);
  return *this;
}

ScriptedKeys& ScriptedKeys::Value(std::int16_t value) {
  keys_.push_back(value);
  return *this;
}

std::int16_t ScriptedKeys::NextKeyValue(const console::Screen& screen) {
  ++reads_;
  // Runs before the queue is looked at, so the callback can still add the key this read returns.
  if (onRead) onRead(screen);
  if (keys_.empty()) return 27;
  const std::int16_t value = keys_.front();
  keys_.pop_front();
  return value;
}

namespace {

Presenter& OnFreshScreen(Presenter& presenter) {
  console::ConsoleScreen().Reset();
  return presenter;
}

}  // namespace

ScopedTestPresenter::ScopedTestPresenter(Presenter& presenter)
    : installed_(OnFreshScreen(presenter)) {}
