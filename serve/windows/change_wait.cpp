#include "serve/change_wait.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "host/file_watch.h"
#include "oddsfile/file_kind.h"

// The file watch gets no news of a directory on Windows and looks at the
// files when it is due; the wait is for that time, the stop's event, or
// Stop() from another thread.

namespace serve {

// An event Stop() sets, so that the wait wakes.
struct ChangeWait::Wake {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> stopped{false};

  Wake() = default;
  ~Wake() {
    if (event != nullptr) CloseHandle(event);
  }
  Wake(const Wake&) = delete;
  Wake& operator=(const Wake&) = delete;
};

ChangeWait::ChangeWait(std::string_view directory, StopWaitable stop)
    : watch_(FileWatch::OpenMatching(directory, oddsfile::kOddsFilePattern)),
      wake_(std::make_unique<Wake>()),
      stop_(stop) {}

ChangeWait::~ChangeWait() = default;

bool ChangeWait::Wait() {
  // Without its event the stop is looked for this often.
  constexpr int kStopLookMs = 100;
  while (!wake_->stopped) {
    std::vector<HANDLE> waits;
    if (wake_->event != nullptr) waits.push_back(wake_->event);
    if (stop_ != kNoStopWaitable) waits.push_back(stop_);
    int timeout = watch_->msUntilDue();
    if (wake_->event == nullptr)
      timeout = timeout < 0 ? kStopLookMs : std::min(timeout, kStopLookMs);
    const DWORD ms = timeout < 0 ? INFINITE : static_cast<DWORD>(timeout);
    if (waits.empty()) {
      Sleep(ms);
    } else {
      WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, ms);
    }
    // The stop's event stays set once a stop came.
    if (stop_ != kNoStopWaitable && WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) {
      wake_->stopped = true;
    }
    if (wake_->stopped) break;
    if (watch_->Update()) return true;
  }
  return false;
}

void ChangeWait::Stop() {
  wake_->stopped = true;
  if (wake_->event != nullptr) SetEvent(wake_->event);
}

}  // namespace serve
