#include "history/directory_changes.h"

#include <windows.h>

#include "history/windows/stop_event.h"

// The file watch gets no news of a directory on Windows and looks at the
// files every poll interval; the wait is for that time or the stop, which
// comes from another thread (the console's handler) and sets the stop event.

namespace history {

void DirectoryChanges::Wait(const StopSignal& stop, std::optional<Clock::time_point> retryAt) {
  for (;;) {
    const int ms = MsUntilDue(retryAt);
    WaitForSingleObject(StopEvent(), ms < 0 ? INFINITE : static_cast<DWORD>(ms));
    if (stop.Requested()) return;
    if (TakeNews() || (retryAt && Clock::now() >= *retryAt)) return;
  }
}

}  // namespace history
