#pragma once

// While one of these lives, SIGINT and SIGTERM do not end the process: they
// set a flag and wake a wait on fd(), so that a loop can stop between two
// passes. The previous handlers come back when it goes. One at a time.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  bool Requested() const;
  // Readable once a signal came.
  int fd() const;
};
