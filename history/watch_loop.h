#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/record_pass.h"
#include "history/stop_signal.h"

namespace history {

// Records a pass, then waits for a change to the odds files of any of the
// directories and records again, until a stop signal: the pass in progress
// always ends whole. Changes come from the file watch (host/file_watch.h),
// which looks at the files where the system gives no news and keeps
// watching a directory that is removed or renamed away once it is back.
struct WatchOptions {
  RecordOptions record;
  // How soon a file found still being written is looked at again.
  std::chrono::milliseconds pollInterval{2000};
  // Look at the files rather than wait for the system's news.
  bool forcePolling = false;
  // Told every pass's result.
  std::function<void(const PassResult&)> onPass;
  // Told when a data directory is found gone (false) and when it is back.
  std::function<void(const std::string& dataDir, bool there)> onDirectory;
};

void WatchAndRecord(HistoryStore& store, const std::vector<std::string>& dataDirs,
                    const WatchOptions& options, const StopSignal& stop);

// The wait of that loop, for a command's own loop over the changes of some
// directories' files: opened before the loop's first look, so that no change
// after it is missed.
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
  struct Watched;
  std::vector<Watched> watches_;
  OnDirectory onDirectory_;
};

}  // namespace history
