#include "history/directory_changes.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "history/windows/stop_event.h"
#include "host/file_watch.h"

// The file watch gets no news of a directory on Windows and looks at the
// files every poll interval; the wait is for that time or the stop, which
// comes from another thread (the console's handler) and sets the stop event.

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
  for (;;) {
    DWORD timeout = INFINITE;
    auto sooner = [&timeout](long long ms) {
      if (ms >= 0) timeout = std::min<DWORD>(timeout, static_cast<DWORD>(ms));
    };
    if (retryAt) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*retryAt - Clock::now());
      sooner(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    for (const Watched& w : watches_) sooner(w.watch->msUntilDue());
    WaitForSingleObject(StopEvent(), timeout);
    if (stop.Requested()) return;
    bool changed = false;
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
