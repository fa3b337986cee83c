#include "winconsole/console_session.h"

#include <atomic>

#include "console/screen.h"

namespace winconsole {

namespace {

constexpr UINT kShiftJisCodePage = 932;
constexpr int kNoEvent = -1;
constexpr DWORD kInputMode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
constexpr SHORT kColumns = console::kScreenColumns;
constexpr SHORT kRows = console::kScreenRows;

// What the session changed, to give back. Global because the control
// handler and the crash filter run where no object can be reached.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE original = INVALID_HANDLE_VALUE;  // the buffer that was active
  HANDLE buffer = INVALID_HANDLE_VALUE;    // ours
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  bool outputModeKnown = false;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  CONSOLE_CURSOR_INFO cursor{};
};

SavedConsole gSaved;
std::atomic<bool> gActive{false};
std::atomic<int> gEndingEvent{kNoEvent};
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

// Gives everything back, once, whoever calls first: the session's end, the
// control handler's thread, or the crash filter.
void RestoreConsole() {
  if (!gActive.exchange(false)) return;
  SetConsoleActiveScreenBuffer(gSaved.original);
  if (gSaved.outputModeKnown) SetConsoleMode(gSaved.original, gSaved.outputMode);
  SetConsoleMode(gSaved.input, gSaved.inputMode);
  SetConsoleCP(gSaved.inputCodePage);
  SetConsoleOutputCP(gSaved.outputCodePage);
}

// A record that only wakes the key loop waiting in ReadConsoleInputW.
void WakeKeyLoop() {
  INPUT_RECORD wake{};
  wake.EventType = FOCUS_EVENT;
  DWORD written = 0;
  WriteConsoleInputW(gSaved.input, &wake, 1, &written);
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The key loop ends the program the ordinary way and gives the console
      // back on its way out.
      gEndingEvent.store(static_cast<int>(event));
      WakeKeyLoop();
      return TRUE;
    default:
      // The window is closing or the user logs off: the process is ended
      // right after this returns.
      RestoreConsole();
      return FALSE;
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  RestoreConsole();
  return gPreviousFilter != nullptr ? gPreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

HANDLE OpenActiveBuffer() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

std::unique_ptr<ConsoleSession> ConsoleSession::Begin(std::string& whyNot) {
  if (gActive.load()) {
    whyNot = "the console is taken already";
    return nullptr;
  }
  SavedConsole saved;
  saved.input = GetStdHandle(STD_INPUT_HANDLE);
  if (saved.input == INVALID_HANDLE_VALUE || !GetConsoleMode(saved.input, &saved.inputMode)) {
    whyNot = "standard input is not a console";
    return nullptr;
  }
  saved.original = OpenActiveBuffer();
  if (saved.original == INVALID_HANDLE_VALUE) {
    whyNot = "the console's screen buffer cannot be opened";
    return nullptr;
  }
  saved.outputModeKnown = GetConsoleMode(saved.original, &saved.outputMode) != 0;
  saved.buffer =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (saved.buffer == INVALID_HANDLE_VALUE) {
    CloseHandle(saved.original);
    whyNot = "no screen buffer could be made for the console";
    return nullptr;
  }
  saved.inputCodePage = GetConsoleCP();
  saved.outputCodePage = GetConsoleOutputCP();
  gSaved = saved;

  // The handlers first, so no way out is left uncovered once the buffer shows.
  gEndingEvent.store(kNoEvent);
  gActive.store(true);
  SetConsoleCtrlHandler(OnControl, TRUE);
  gPreviousFilter = SetUnhandledExceptionFilter(OnCrash);

  SetConsoleCP(kShiftJisCodePage);
  SetConsoleOutputCP(kShiftJisCodePage);
  SetConsoleMode(saved.input, kInputMode);
  CONSOLE_CURSOR_INFO hidden{1, FALSE};
  SetConsoleCursorInfo(saved.buffer, &hidden);
  auto session = std::make_unique<ConsoleSession>(Passkey{});
  session->FitBuffer();
  SetConsoleActiveScreenBuffer(saved.buffer);
  return session;
}

ConsoleSession::~ConsoleSession() {
  RestoreConsole();
  SetUnhandledExceptionFilter(gPreviousFilter);
  SetConsoleCtrlHandler(OnControl, FALSE);
  CloseHandle(gSaved.buffer);
  CloseHandle(gSaved.original);
  gSaved = SavedConsole{};
}

HANDLE ConsoleSession::input() const {
  return gSaved.input;
}

HANDLE ConsoleSession::buffer() const {
  return gSaved.buffer;
}

int ConsoleSession::endingEvent() const {
  return gEndingEvent.load();
}

void ConsoleSession::FitBuffer() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(gSaved.buffer, &info) && info.dwSize.X == kColumns &&
      info.dwSize.Y == kRows && info.srWindow.Left == 0 && info.srWindow.Top == 0 &&
      info.srWindow.Right == kColumns - 1 && info.srWindow.Bottom == kRows - 1) {
    return;  // as it should be: resizing it would only disturb the console
  }
  // The window must fit inside the buffer at every step: shrink it to the
  // corner first, then size the buffer, then open the window over all of it.
  const SMALL_RECT corner{0, 0, 0, 0};
  SetConsoleWindowInfo(gSaved.buffer, TRUE, &corner);
  SetConsoleScreenBufferSize(gSaved.buffer, COORD{kColumns, kRows});
  const SMALL_RECT whole{0, 0, kColumns - 1, kRows - 1};
  SetConsoleWindowInfo(gSaved.buffer, TRUE, &whole);
}

}  // namespace winconsole
