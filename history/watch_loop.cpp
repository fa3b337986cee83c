#include "history/watch_loop.h"

#include <optional>

#include "oddsfile/file_kind.h"

namespace history {

void WatchAndRecord(HistoryStore& store, const std::vector<std::string>& dataDirs,
                    const WatchOptions& options, const StopSignal& stop) {
  // Opened before the first pass, so that no change after its look is missed.
  DirectoryChanges changes(dataDirs, oddsfile::kOddsFilePattern, options.forcePolling,
                           options.onDirectory);

  while (!stop.Requested()) {
    const PassResult result = RecordPass(store, dataDirs, options.record);
    if (options.onPass) options.onPass(result);
    if (stop.Requested()) break;
    // A file still being written is looked at again after a poll interval
    // even if no further change comes for it (one left cut for good costs a
    // pass each interval, never a busy loop).
    std::optional<DirectoryChanges::Clock::time_point> retryAt;
    if (result.unsettled > 0) retryAt = DirectoryChanges::Clock::now() + options.pollInterval;
    changes.Wait(stop, retryAt);
  }
}

}  // namespace history
