#include "history/watch_loop.h"

#include <poll.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "host/file_watch.h"

namespace {

// The names a recording pass reads.
constexpr std::string_view kOddsFilePattern = "?O*.QXT";

using Clock = std::chrono::steady_clock;

// Waits until a change in some directory has settled, the stop signal came,
// or `retryAt` (when given) has passed.
void WaitForChange(std::vector<std::unique_ptr<FileWatch>>& watches, const StopSignal& stop,
                   std::optional<Clock::time_point> retryAt) {
  constexpr int kNoTimeout = -1;
  for (;;) {
    int timeout = kNoTimeout;
    auto sooner = [&timeout](int ms) {
      if (ms >= 0) timeout = timeout < 0 ? ms : std::min(timeout, ms);
    };
    if (retryAt) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*retryAt - Clock::now());
      sooner(static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    }
    std::vector<pollfd> waits = {pollfd{stop.fd(), POLLIN, 0}};
    for (const std::unique_ptr<FileWatch>& watch : watches) {
      sooner(watch->msUntilDue());
      if (watch->descriptor() >= 0) waits.push_back(pollfd{watch->descriptor(), POLLIN, 0});
    }
    poll(waits.data(), waits.size(), timeout);
    if (stop.Requested()) return;
    bool changed = false;
    // Every watch takes in its news, so none is left readable.
    for (const std::unique_ptr<FileWatch>& watch : watches) changed = watch->Update() || changed;
    if (changed || (retryAt && Clock::now() >= *retryAt)) return;
  }
}

}  // namespace

void WatchAndRecord(HistoryStore& store, const std::vector<std::string>& dataDirs,
                    const WatchOptions& options, const StopSignal& stop) {
  const FileWatch::Method method =
      options.forcePolling ? FileWatch::Method::Polling : FileWatch::Method::Best;
  // Opened before the first pass, so that no change after its look is missed.
  std::vector<std::unique_ptr<FileWatch>> watches;
  for (const std::string& dir : dataDirs) {
    watches.push_back(FileWatch::OpenMatching(dir, kOddsFilePattern, method));
  }

  while (!stop.Requested()) {
    const PassResult result = RecordPass(store, dataDirs, options.record);
    if (options.onPass) options.onPass(result);
    if (stop.Requested()) break;
    // A file still being written is looked at again after a poll interval
    // even if no further change comes for it (one left cut for good costs a
    // pass each interval, never a busy loop).
    std::optional<Clock::time_point> retryAt;
    if (result.unsettled > 0) retryAt = Clock::now() + options.pollInterval;
    WaitForChange(watches, stop, retryAt);
  }
}
