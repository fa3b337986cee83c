#pragma once

#include <cstdint>

namespace console {

// Something besides the keyboard that the wait for a key also waits on (a
// watch on files), so that one wait serves both and an idle program sleeps.
// The presenter asks it only while the program is ready for its news; when
// Poll() says so, the wait ends with Key::FilesChanged instead of a key.
// Keys that are already waiting always come first.
class WakeSource {
 public:
  virtual ~WakeSource() = default;
  // What the platform's wait includes: on POSIX a descriptor that becomes
  // readable when there is news; kNoWaitHandle for none.
  virtual std::intptr_t waitHandle() const = 0;
  // Milliseconds after which Poll() is due even without news on the handle
  // (0: at once); -1 for no limit.
  virtual int msUntilDue() const = 0;
  // Takes in the news; true when the wait is to end with Key::FilesChanged.
  virtual bool Poll() = 0;
};

inline constexpr std::intptr_t kNoWaitHandle = -1;

}  // namespace console
