#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "history/record_pass.h"
#include "history/stop_signal.h"

// Records a pass, then waits for a change in any of the directories and
// records again, until a stop signal: the pass in progress always ends
// whole. Changes are seen through inotify; where it cannot watch a
// directory, a pass runs every `pollInterval` instead.
struct WatchOptions {
  RecordOptions record;
  std::chrono::milliseconds pollInterval{2000};
  bool forcePolling = false;
  // Told every pass's result.
  std::function<void(const PassResult&)> onPass;
};

void WatchAndRecord(HistoryStore& store, const std::vector<std::string>& dataDirs,
                    const WatchOptions& options, const StopSignal& stop);
