#pragma once

#include <chrono>
#include <string>

// Ends the test binary when the scope that holds a Watchdog lasts longer than
// its limit, so a hang (a blocking open, an endless loop) fails the run
// instead of stalling it. One watcher thread serves the whole binary, so a
// watchdog costs next to nothing and also catches a test thread that is stuck
// in a system call. One watchdog at a time: a second one replaces the first.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::milliseconds limit);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};
