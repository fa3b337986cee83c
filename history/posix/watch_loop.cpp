#include "history/watch_loop.h"

#include <poll.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "host/file_watch.h"
#include "oddsfile/file_kind.h"

namespace history {

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
  std::string dataDir;
  std::unique_ptr<FileWatch> watch;
  bool there = true;
};

// Waits until a change in some directory has settled, the stop signal came,
// or `retryAt` (when given) has passed; tells of directories gone and back.
void WaitForChange(std::vector<Watched>& watches, const WatchOptions& options,
                   const StopSignal& stop, std::optional<Clock::time_point> retryAt) {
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
    for (const Watched& w : watches) {
      sooner(w.watch->msUntilDue());
      if (w.watch->descriptor() >= 0) waits.push_back(pollfd{w.watch->descriptor(), POLLIN, 0});
    }
    poll(waits.data(), waits.size(), timeout);
    if (stop.Requested()) return;
    bool changed = false;
    // Every watch takes in its news, so none is left readable.
    for (Watched& w : watches) {
      changed = w.watch->Update() || changed;
      if (w.watch->directoryThere() != w.there) {
        w.there = !w.there;
        if (options.onDirectory) options.onDirectory(w.dataDir, w.there);
      }
    }
    if (changed || (retryAt && Clock::now() >= *retryAt)) return;
  }
}

}  // namespace

void WatchAndRecord(HistoryStore& store, const std::vector<std::string>& dataDirs,
                    const WatchOptions& options, const StopSignal& stop) {
  const FileWatch::Method method =
      options.forcePolling ? FileWatch::Method::Polling : FileWatch::Method::Best;
  // Opened before the first pass, so that no change after its look is missed.
  std::vector<Watched> watches;
  for (const std::string& dir : dataDirs) {
    std::unique_ptr<FileWatch> watch =
        FileWatch::OpenMatching(dir, oddsfile::kOddsFilePattern, method);
    const bool there = watch->directoryThere();
    watches.push_back({dir, std::move(watch), there});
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
    WaitForChange(watches, options, stop, retryAt);
  }
}

}  // namespace history
