#pragma once

// The one watch on the data directory's odds files behind the live page:
// waits for a change that has settled by the file watch's rule, the same as
// `tarvex --follow` settles by, or for a stop from another thread.

#include <memory>
#include <string_view>

class FileWatch;

namespace serve {

class ChangeWait {
 public:
  // `stopDescriptor`, where not -1, ends the waits too once readable (a
  // stop signal's).
  ChangeWait(std::string_view directory, int stopDescriptor);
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
  int stopDescriptor_;
};

}  // namespace serve
