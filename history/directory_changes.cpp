/*
 * Folds one file watch per directory into a single wait: MsUntilDue bounds the sleep by the
 * nearest deadline, and TakeNews updates the watches and reports directories gone or back.
 */
#include "history/directory_changes.h"

#include <algorithm>
#include <utility>

#include "host/file_watch.h"

// The watches and their news on every platform; each platform's Wait
// (posix/, windows/) sleeps on what it has to wake it.

namespace history {

DirectoryChanges::DirectoryChanges(const std::vector<std::string>& dirs, std::string_view pattern,
                                   bool forcePolling, OnDirectory onDirectory)
    : onDirectory_(std::move(onDirectory)) {
  const FileWatch::Method method =
      forcePolling ? FileWatch::Method::Polling : FileWatch::Method::Best;
  for (const std::string& dir : dirs) {
    std::unique_ptr<FileWatch> watch = FileWatch::OpenMatching(dir, pattern, method);
    const bool there = watch->directoryThere();
    // A directory absent at the start is not reported, only its later appearance.
    watches_.push_back({dir, std::move(watch), there});
  }
}

// Defined here because deleting a FileWatch needs its full type.
DirectoryChanges::~DirectoryChanges() = default;

int DirectoryChanges::MsUntilDue(std::optional<Clock::time_point> retryAt) const {
  constexpr int kNone = -1;
  int timeout = kNone;
  auto sooner = [&timeout](int ms) {
    if (ms >= 0) timeout = timeout < 0 ? ms : std::min(timeout, ms);
  };
  if (retryAt) {
    // Rounded up so as not to wake before `retryAt`: 0.4 ms left gives 1, a past time 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*retryAt - Clock::now());
    sooner(static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
  }
  for (const Watched& w : watches_) sooner(w.watch->msUntilDue());
  return timeout;
}

bool DirectoryChanges::TakeNews() {
  bool changed = false;
  for (Watched& w : watches_) {
    // Update stands first: behind `changed ||` it would be skipped once an earlier watch had
    // changed.
    changed = w.watch->Update() || changed;
    if (w.watch->directoryThere() != w.there) {
      w.there = !w.there;
      if (onDirectory_) onDirectory_(w.dir, w.there);
    }
  }
  return changed;
}

}  // namespace history
