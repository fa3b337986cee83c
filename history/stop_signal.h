#pragma once

#include <string_view>

namespace history {

// While one of these lives, SIGINT, SIGTERM and SIGHUP do not end the
// process: they set a flag and wake a wait on fd(), so that a loop can stop
// between two passes. A signal the process was started ignoring (nohup, a
// background job) stays ignored. The previous handlers come back when it
// goes. One at a time.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // For work in steps that must each be done whole, set once: from then on
  // a signal outside a hold ends the process at once, as with none of these;
  // one inside a hold waits for the step (Signal() says which came), and
  // ends the process when the hold ends, if the loop did not stop for it.
  void EndAtOnceOutsideHolds() const;
  void Hold(bool held) const;

  bool Requested() const;
  // The signal that came (the last one), 0 before any.
  int Signal() const;
  // Readable once a signal came (-1 on Windows, which has Event()).
  int fd() const;
#ifdef _WIN32
  // Set once a signal came: the event's HANDLE, for a wait beside others.
  void* Event() const;
#endif
};

// "SIGINT", "SIGTERM" or "SIGHUP"; "a signal" for any other.
std::string_view SignalName(int signal);

// Ends the process by `signal` as its default action would, once the work it
// interrupted is done, so that a shell sees the command killed by it (status
// 128 + the signal's number) and a script's loop stops too.
[[noreturn]] void EndBySignal(int signal);

}  // namespace history
