/*
 * Runs the program's keyboard and screen on the Windows console. NextKeyValue is the centre: it
 * hands out queued key values, and when none are left it draws the screen and waits for events,
 * which ReadEvents turns into more values. The session owns the console, and the frame remembers
 * what it shows.
 */
#include "winconsole/win_console.h"

#include <windows.h>

#include <array>
#include <csignal>
#include <utility>

#include "console/keys.h"
#include "console/wake_source.h"
#include "winconsole/key_table.h"

namespace winconsole {

using console::kScreenColumns;

namespace {

// Enough for a paste to arrive in few reads.
constexpr DWORD kEventsPerRead = 64;

ConsoleKeyEvent KeyEventOf(const KEY_EVENT_RECORD& record) {
  ConsoleKeyEvent event;
  event.keyDown = record.bKeyDown != FALSE;
  event.virtualKey = record.wVirtualKeyCode;
  event.character = static_cast<char16_t>(record.uChar.UnicodeChar);
  event.shift = (record.dwControlKeyState & SHIFT_PRESSED) != 0;
  return event;
}

// The attribute word passes unchanged, with its leading and trailing byte flags.
CHAR_INFO CharInfoOf(const ConsoleCell& cell) {
  CHAR_INFO info{};
  info.Char.UnicodeChar = static_cast<WCHAR>(cell.character);
  info.Attributes = cell.attributes;
  return info;
}

}  // namespace

std::unique_ptr<WinConsole> WinConsole::Open(std::string& whyNot) {
  std::unique_ptr<ConsoleSession> session = ConsoleSession::Begin(whyNot);
  if (!session) return nullptr;
  return std::make_unique<WinConsole>(std::move(session));
}

WinConsole::WinConsole(std::unique_ptr<ConsoleSession> session) : session_(std::move(session)) {}

bool WinConsole::ending() const {
  // CTRL_C_EVENT is 0 and -1 means none, so the test must include 0.
  return inputEnded_ || session_->endingEvent() >= 0;
}

// Gives 0 when the input merely failed, although ending() is true then as well.
int WinConsole::endingSignal() const {
  switch (session_->endingEvent()) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGBREAK;
    default:
      return 0;
  }
}

std::int16_t WinConsole::NextKeyValue(const console::Screen& screen) {
  for (;;) {
    // Asked to end: Esc until the program has unwound, as from the terminal.
    if (ending()) return console::Key::Esc;
    // Queued values go out before any drawing, so a paste is not redrawn key by key.
    if (!pending_.empty()) {
      const std::int16_t value = pending_.front();
      pending_.pop_front();
      return value;
    }
    if (WakeSourceFired()) return console::Key::FilesChanged;
    // Drawn before the wait, so the user sees the current screen while the program blocks.
    Present(screen);
    ReadEvents(wakeSource_ != nullptr ? wakeSource_->msUntilDue() : -1);
  }
}

// A due source is polled without waiting; if Poll reports nothing, the caller goes on to draw and
// wait.
bool WinConsole::WakeSourceFired() {
  if (wakeSource_ == nullptr || wakeSource_->msUntilDue() != 0) return false;
  return wakeSource_->Poll();
}

void WinConsole::ReadEvents(int timeoutMs) {
  // A negative timeout means no limit.
  const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  const DWORD ready = WaitForSingleObject(session_->input(), wait);
  if (ready == WAIT_TIMEOUT) return;
  if (ready != WAIT_OBJECT_0) {
    inputEnded_ = true;
    return;
  }
  std::array<INPUT_RECORD, kEventsPerRead> records{};
  DWORD got = 0;
  if (!ReadConsoleInputW(session_->input(), records.data(), kEventsPerRead, &got)) {
    inputEnded_ = true;  // the console is gone: never spin on it
    return;
  }
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      const COORD size = record.Event.WindowBufferSizeEvent.dwSize;
      // A size that already fits is left alone, but the frame is invalidated either way, so the
      // next Present writes every row.
      if (size.X != kScreenColumns || size.Y != console::kScreenRows) session_->FitBuffer();
      frame_.Invalidate();
      continue;
    }
    // Other events carry no key, yet they end the wait: the focus record sent on Ctrl+C lets
    // NextKeyValue notice the ending.
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const DosKeyValues values = KeyValuesOf(KeyEventOf(key));
    // Repeats the whole key, so the two bytes of a character stay together; a count of 0 still
    // gives one press.
    for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) {
      for (int v = 0; v < values.count; ++v) pending_.push_back(values.values[v]);
    }
  }
}

void WinConsole::Present(const console::Screen& screen) {
  const ConsoleFrame::RowSet changed = frame_.Update(screen);
  const COORD rowSize{kScreenColumns, 1};
  std::array<CHAR_INFO, kScreenColumns> cells{};
  for (int row = 1; row <= console::kScreenRows; ++row) {
    if (!changed.test(row - 1)) continue;
    const ConsoleRow& source = frame_.Row(row);
    for (int column = 0; column < kScreenColumns; ++column)
      cells[column] = CharInfoOf(source[column]);
    const auto y = static_cast<SHORT>(row - 1);
    // Made anew for each row because the call overwrites it with the area actually written.
    SMALL_RECT region{0, y, kScreenColumns - 1, y};
    WriteConsoleOutputW(session_->buffer(), cells.data(), rowSize, COORD{0, 0}, &region);
  }
  if (bellPending_) {
    // The buffer's output is processed (its default), so BEL sounds and
    // writes no cell.
    DWORD written = 0;
    WriteConsoleW(session_->buffer(), L"\a", 1, &written, nullptr);
    bellPending_ = false;
  }
}

}  // namespace winconsole

// Returns null when the console cannot be taken over, with the reason in whyNot.
std::unique_ptr<console::Presenter> console::OpenPresenter(std::string& whyNot) {
  return winconsole::WinConsole::Open(whyNot);
}
