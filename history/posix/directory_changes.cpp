#include "history/directory_changes.h"

#include <poll.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "host/file_watch.h"

namespace history {

struct DirectoryChanges::Watched {
  std::string dir;
  std::unique_ptr<FileWatch> watch;
  bool there = true;
};

DirectoryChanges::DirectoryChanges(const std::vector<std::string>& dirs, std::string_view pattern,
                                   bool forcePolling, OnDirectory onDirectory)
    : onDirectory_(std::move(onDirectory)) {
  const FileWatch::Method method =
      forcePolling ? FileWatch::Method::Polling : FileWatch::Method::Best;
  for (const std::string& dir : dirs) {
    std::unique_ptr<FileWatch> watch = FileWatch::OpenMatching(dir, pattern, method);
    const bool there = watch->directoryThere();
    watches_.push_back({dir, std::move(watch), there});
  }
}

DirectoryChanges::~DirectoryChanges() = default;

void DirectoryChanges::Wait(const StopSignal& stop, std::optional<Clock::time_point> retryAt) {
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
    for (const Watched& w : watches_) {
      sooner(w.watch->msUntilDue());
      if (w.watch->descriptor() >= 0) waits.push_back(pollfd{w.watch->descriptor(), POLLIN, 0});
    }
    poll(waits.data(), waits.size(), timeout);
    if (stop.Requested()) return;
    bool changed = false;
    // Every watch takes in its news, so none is left readable.
    for (Watched& w : watches_) {
      changed = w.watch->Update() || changed;
      if (w.watch->directoryThere() != w.there) {
        w.there = !w.there;
        if (onDirectory_) onDirectory_(w.dir, w.there);
      }
    }
    if (changed || (retryAt && Clock::now() >= *retryAt)) return;
  }
}

}  // namespace history
