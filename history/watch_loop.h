#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/directory_changes.h"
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

}  // namespace history
