#pragma once

// The one watch on the data directory's odds files behind the live page:
// waits for a change that has settled by the file watch's rule, the same as
// `tarvex --follow` settles by, or for a stop from another thread.

#include <memory>
#include <string_view>

class FileWatch;

namespace serve {

// What a stop from outside (a stop signal's) is waited on by: a descriptor
// that becomes readable, or on Windows an event's handle that is set.
#ifdef _WIN32
using StopWaitable = void*;
inline constexpr StopWaitable kNoStopWaitable = nullptr;
#else
using StopWaitable = int;
inline constexpr StopWaitable kNoStopWaitable = -1;
#endif

class ChangeWait {
 public:
  // `stop`, where not kNoStopWaitable, ends the waits too once signalled.
  ChangeWait(std::string_view directory, StopWaitable stop);
  ~ChangeWait();
  ChangeWait(const ChangeWait&) = delete;
  ChangeWait& operator=(const ChangeWait&) = delete;

  // True when a change has settled, false once stopped.
  bool Wait();
  // From any thread: the wait in progress, and every one after, ends.
  void Stop();

 private:
  struct Wake;
  std::unique_ptr<FileWatch> watch_;
  std::unique_ptr<Wake> wake_;
  StopWaitable stop_;
};

}  // namespace serve
