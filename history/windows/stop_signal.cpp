#include "history/stop_signal.h"

#include <windows.h>

#include <atomic>

#include "history/sqlite_db.h"
#include "history/windows/stop_event.h"

// The console's Ctrl-C, Ctrl-Break and closing stand for the signals a POSIX
// process gets: each is told by its event's number plus one, so that 0 stays
// "none came".

namespace history {

namespace {

constexpr int kEventBase = 1;
// What a process Ctrl-C ended exits with on Windows (STATUS_CONTROL_C_EXIT),
// as cmd and PowerShell see it.
constexpr UINT kEndedByControlC = 0xC000013AU;
// How long the console's closing waits for a step in progress: the system
// ends the process a few seconds after it anyway.
constexpr DWORD kCloseWaitStepMs = 50;

std::atomic<int> stopSignal{0};
std::atomic<bool> endOutsideHolds{false};
std::atomic<bool> holding{false};
HANDLE wakeEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  stopSignal = static_cast<int>(event) + kEventBase;
  SetEvent(wakeEvent);
  // Outside a hold the console's own handler ends the process at once.
  if (endOutsideHolds && !holding) return FALSE;
  // The process ends when this returns from a closing: the step in progress
  // first.
  if (event == CTRL_CLOSE_EVENT) {
    while (holding) Sleep(kCloseWaitStepMs);
  }
  return TRUE;
}

}  // namespace

StopSignal::StopSignal() {
  wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (wakeEvent == nullptr) throw HistoryError("cannot make an event for the console's Ctrl-C");
  stopSignal = 0;
  endOutsideHolds = false;
  holding = false;
  // A Ctrl-C the process was started ignoring is never told to a handler:
  // it stays ignored.
  if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
    CloseHandle(wakeEvent);
    wakeEvent = nullptr;
    throw HistoryError("cannot take the console's Ctrl-C");
  }
}

StopSignal::~StopSignal() {
  endOutsideHolds = false;
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  CloseHandle(wakeEvent);
  wakeEvent = nullptr;
}

void StopSignal::EndAtOnceOutsideHolds() const {
  endOutsideHolds = true;
}

void StopSignal::Hold(bool held) const {
  holding = held;
  if (!held && endOutsideHolds && stopSignal != 0) EndBySignal(stopSignal);
}

bool StopSignal::Requested() const {
  return stopSignal != 0;
}

int StopSignal::Signal() const {
  return stopSignal;
}

// No descriptor on Windows: waits wait on StopEvent().
int StopSignal::fd() const {
  return -1;
}

void* StopSignal::Event() const {
  return wakeEvent;
}

HANDLE StopEvent() {
  return wakeEvent;
}

std::string_view SignalName(int signal) {
  switch (signal - kEventBase) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console's closing";
    default:
      return "a signal";
  }
}

void EndBySignal(int) {
  ExitProcess(kEndedByControlC);
}

}  // namespace history
