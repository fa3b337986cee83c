#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/stop_signal.h"

class FileWatch;

namespace history {

// The wait of the watch loop (watch_loop.h), for a command's own loop over
// the changes of some directories' files: opened before the loop's first
// look, so that no change after it is missed. Built without the history's
// store, for programs that watch but record nothing.
class DirectoryChanges {
 public:
  using Clock = std::chrono::steady_clock;
  using OnDirectory = std::function<void(const std::string& dir, bool there)>;

  // The files of each directory whose names match the DOS wildcard `pattern`.
  DirectoryChanges(const std::vector<std::string>& dirs, std::string_view pattern,
                   bool forcePolling, OnDirectory onDirectory);
  ~DirectoryChanges();
  DirectoryChanges(const DirectoryChanges&) = delete;
  DirectoryChanges& operator=(const DirectoryChanges&) = delete;

  // Waits until a change in some directory has settled, the stop signal
  // came, or `retryAt` (when given) has passed; tells of directories gone
  // and back.
  void Wait(const StopSignal& stop, std::optional<Clock::time_point> retryAt);

 private:
  struct Watched {
    std::string dir;
    std::unique_ptr<FileWatch> watch;
    bool there = true;
  };

  // Milliseconds until some watch is due to look or `retryAt` comes; -1 for
  // neither. The platform's Wait sleeps that long at most.
  int MsUntilDue(std::optional<Clock::time_point> retryAt) const;
  // Every watch takes in its news, so none is left readable, and the
  // directories gone or back are told; whether some file changed.
  bool TakeNews();

  std::vector<Watched> watches_;
  OnDirectory onDirectory_;
};

}  // namespace history
