// Runs programs on this process's own console, as a user would on Windows:
// keys go in with WriteConsoleInputW, the screen comes back, cell for cell
// with colours and the double-byte flags, with ReadConsoleOutputW.
//   console_harness KEY_ECHO_EXE TARVEX_EXE DEMO_DIR REPORT
// Writes each check that fails to REPORT (the console is the programs') and
// exits 1 when any did.
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr auto kPatience = std::chrono::seconds(20);
constexpr DWORD kPollMs = 20;
// A frame is whole once the screen has held still this long.
constexpr auto kQuiet = std::chrono::milliseconds(200);
constexpr WORD kLeading = COMMON_LVB_LEADING_BYTE;
constexpr WORD kTrailing = COMMON_LVB_TRAILING_BYTE;
constexpr WORD kFlags = kLeading | kTrailing;
// Attributes by the PC colours they stand for.
constexpr WORD kGreyOnBlack = 0x07;
constexpr WORD kBlackOnWhite = 0xF0;
constexpr WORD kWhiteOnBlack = 0x0F;
constexpr WORD kWhiteOnGrey = 0x8F;
constexpr WORD kYellowOnBlue = 0x1E;
constexpr WORD kWhiteOnBlue = 0x1F;
constexpr UINT kHarnessCodePage = 437;
constexpr std::wstring_view kMarker = L"harness's own screen";

int gFailures = 0;
FILE* gReport = nullptr;
// What the harness waits for, to name it should it hang.
std::atomic<const char*> gStep{"starting"};
// A run takes about 2 s. Kept short enough that a run Wine's console hangs
// leaves the test's time (tests/winconsole/CMakeLists.txt) for the second.
constexpr auto kWholeRunLimit = std::chrono::seconds(40);

void Report(const std::string& line) {
  std::fprintf(gReport, "%s\n", line.c_str());
  std::fflush(gReport);
}

void Fail(const std::string& what) {
  Report("FAIL: " + what);
  ++gFailures;
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

std::string Narrow(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '#';
  return out;
}

// A Unix path as Wine's Windows programs see it (drive Z: is the root).
std::wstring WindowsPath(std::wstring path) {
  if (path.empty() || path.front() != L'/') return path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return L"Z:" + path;
}

using Cells = std::array<CHAR_INFO, kColumns * kRows>;

// The active screen buffer's 80x25 corner, whichever buffer that is.
Cells ReadScreen() {
  Cells cells{};
  HANDLE active =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  SMALL_RECT region{0, 0, kColumns - 1, kRows - 1};
  gStep = "reading the screen buffer";
  ReadConsoleOutputW(active, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &region);
  gStep = "closing the screen buffer";
  CloseHandle(active);
  gStep = "polling the screen";
  return cells;
}

const CHAR_INFO& At(const Cells& cells, int column, int row) {  // 1-based
  return cells[(row - 1) * kColumns + (column - 1)];
}

std::wstring RowText(const Cells& cells, int row, int column = 1, int length = kColumns) {
  std::wstring text;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    text.push_back(At(cells, c, row).Char.UnicodeChar);
  }
  return text;
}

bool RowHas(const Cells& cells, int row, std::wstring_view text, int column) {
  return RowText(cells, row, column, static_cast<int>(text.size())) == text;
}

// Polls the screen until `ready` holds, within the time limit.
bool WaitFor(const std::function<bool(const Cells&)>& ready, Cells& seen) {
  gStep = "polling the screen";
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    seen = ReadScreen();
    if (ready(seen)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(kPollMs);
  }
}

bool Same(const Cells& a, const Cells& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Char.UnicodeChar != b[i].Char.UnicodeChar || a[i].Attributes != b[i].Attributes) {
      return false;
    }
  }
  return true;
}

// Waits for a text in a row, then for the frame around it to be whole: a
// frame is written a row at a time, so the screen is read until it has held
// still for a while.
Cells WaitForText(int row, std::wstring_view text, int column, const std::string& what) {
  Cells cells{};
  if (!WaitFor([&](const Cells& c) { return RowHas(c, row, text, column); }, cells)) {
    Fail(what + ": row " + std::to_string(row) + " is \"" + Narrow(RowText(cells, row)) + "\"");
    return cells;
  }
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - since < kQuiet &&
         std::chrono::steady_clock::now() < deadline) {
    Sleep(kPollMs);
    const Cells again = ReadScreen();
    if (!Same(again, cells)) {
      cells = again;
      since = std::chrono::steady_clock::now();
    }
  }
  return cells;
}

// A cell as expected: character and attribute word, flags included.
void ExpectCell(const Cells& cells, int column, int row, wchar_t ch, WORD attributes,
                const std::string& what) {
  const CHAR_INFO& cell = At(cells, column, row);
  char detail[160];
  std::snprintf(detail, sizeof detail, "%s: cell %d,%d is U+%04X attr 0x%04X, not U+%04X 0x%04X",
                what.c_str(), column, row, static_cast<unsigned>(cell.Char.UnicodeChar),
                cell.Attributes, static_cast<unsigned>(ch), attributes);
  Check(cell.Char.UnicodeChar == ch && cell.Attributes == attributes, detail);
}

// A double-byte character in its two cells, with the leading and trailing flags.
void ExpectWide(const Cells& cells, int column, int row, wchar_t ch, WORD colours,
                const std::string& what) {
  ExpectCell(cells, column, row, ch, colours | kLeading, what);
  ExpectCell(cells, column + 1, row, ch, colours | kTrailing, what);
}

void ExpectNarrow(const Cells& cells, int column, int row, std::wstring_view text, WORD colours,
                  const std::string& what) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    ExpectCell(cells, column + static_cast<int>(i), row, text[i], colours, what);
  }
}

HANDLE gInput = INVALID_HANDLE_VALUE;

void SendKey(WORD virtualKey, wchar_t ch = 0, DWORD control = 0, bool withRelease = true) {
  gStep = "writing keys";
  std::vector<INPUT_RECORD> records;
  for (const BOOL down : {TRUE, FALSE}) {
    if (!down && !withRelease) break;
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.uChar.UnicodeChar = ch;
    record.Event.KeyEvent.dwControlKeyState = control;
    records.push_back(record);
  }
  DWORD written = 0;
  WriteConsoleInputW(gInput, records.data(), static_cast<DWORD>(records.size()), &written);
}

void SendResize() {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = COORD{kColumns, kRows};
  DWORD written = 0;
  WriteConsoleInputW(gInput, &record, 1, &written);
}

struct ConsoleState {
  DWORD inputMode = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
};

ConsoleState StateNow() {
  ConsoleState state;
  GetConsoleMode(gInput, &state.inputMode);
  state.inputCodePage = GetConsoleCP();
  state.outputCodePage = GetConsoleOutputCP();
  return state;
}

// The harness's screen: a marker in its first row, to know it when it is
// made active again.
void MarkOwnScreen() {
  HANDLE own = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  WriteConsoleOutputCharacterW(own, kMarker.data(), static_cast<DWORD>(kMarker.size()), COORD{0, 0},
                               &written);
}

bool OwnScreenActive() {
  return RowHas(ReadScreen(), 1, kMarker, 1);
}

class Program {
 public:
  Program(const std::wstring& exe, const std::wstring& directory) {
    gStep = "starting a program";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + exe + L"\"";
    started_ = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              directory.empty() ? nullptr : directory.c_str(), &startup, &info_);
    if (!started_) Fail("cannot start " + Narrow(exe));
  }
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  bool started() const { return started_; }
  // The exit code, or none when it did not end in time.
  bool Ended(DWORD& code) {
    gStep = "waiting for a program to end";
    if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(kPatience.count() * 1000)) !=
        WAIT_OBJECT_0) {
      return false;
    }
    GetExitCodeProcess(info_.hProcess, &code);
    return true;
  }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

void ExpectGivenBack(const ConsoleState& before, const std::string& how) {
  Check(OwnScreenActive(), how + ": the harness's screen buffer is not active again");
  const ConsoleState after = StateNow();
  Check(after.inputMode == before.inputMode, how + ": input mode not restored");
  Check(after.inputCodePage == before.inputCodePage, how + ": input code page not restored");
  Check(after.outputCodePage == before.outputCodePage, how + ": output code page not restored");
}

// The echo program: texts of every kind, cell for cell, and the key table.
void KeysAndCells(const std::wstring& echo) {
  const ConsoleState before = StateNow();
  Program program(echo, L"");
  if (!program.started()) return;
  Cells cells = WaitForText(4, L"keys:", 1, "echo start");
  Check(!OwnScreenActive(), "the program's screen is not a buffer of its own");
  ExpectNarrow(cells, 3, 1, L"key echo", kBlackOnWhite, "title");
  ExpectWide(cells, 1, 2, L'単', kWhiteOnGrey, "double-byte");
  ExpectWide(cells, 3, 2, L'勝', kWhiteOnGrey, "double-byte");
  ExpectNarrow(cells, 5, 2, L"|ｱｲｳ|", kWhiteOnGrey, "half-width katakana");
  ExpectWide(cells, 10, 2, L'○', kWhiteOnGrey, "narrow on some terminals");
  ExpectWide(cells, 13, 2, L'※', kWhiteOnGrey, "narrow on some terminals");
  ExpectWide(cells, 16, 2, L'①', kWhiteOnGrey, "NEC row 13");
  ExpectWide(cells, 19, 2, L'α', kWhiteOnGrey, "Greek");
  ExpectNarrow(cells, 21, 2, L"|", kWhiteOnGrey, "bar after the pairs");
  ExpectNarrow(cells, 1, 3, L"?3??[2J?|", kGreyOnBlack, "bytes that are no character");
  for (int column = 1; column <= kColumns; ++column) {
    Check((At(cells, column, 3).Attributes & kFlags) == 0, "row 3 has a flagged cell");
  }

  SendKey(VK_F1);
  SendKey(VK_F10);
  SendKey(VK_F11);
  SendKey(VK_F12);
  SendKey(VK_F5, 0, SHIFT_PRESSED);
  SendKey(VK_SHIFT, 0, SHIFT_PRESSED);  // Shift alone: nothing
  for (WORD vk : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_INSERT,
                  VK_DELETE}) {
    SendKey(vk);
  }
  SendKey(VK_DELETE, 0x7F);  // a character field some consoles fill
  SendKey(VK_RETURN, L'\r');
  SendKey(VK_ESCAPE);
  SendKey('R', L'r');
  SendKey(0, L'ソ');  // as an input method gives it
  SendKey(0, L'é');   // no code page 932 code: nothing
  SendKey(VK_LWIN);   // no value: nothing
  const std::wstring expected =
      L"0 59 0 68 0 133 0 134 0 88 0 72 0 80 0 75 0 77 0 71 0 79 0 73 0 81 0 82 0 83 0 83 13 27 "
      L"114 "
      L"131 92 ";
  // The list runs on from row 5 into row 6.
  const std::wstring firstRow = expected.substr(0, kColumns);
  const std::wstring secondRow = expected.substr(kColumns);
  cells = WaitForText(6, secondRow, 1, "key values");
  ExpectNarrow(cells, 1, 5, firstRow, kYellowOnBlue, "key values");
  ExpectNarrow(cells, 1, 6, secondRow, kYellowOnBlue, "key values");

  SendKey('Q', L'q', 0, false);  // a press with no release: the program ends on it
  DWORD code = 1;
  Check(program.Ended(code) && code == 0, "echo did not end with 0 after q");
  ExpectGivenBack(before, "echo's q");
}

// Tarvex on the demo day: the main screen, the pick list, a race, two views,
// a resize, and Esc giving the console back. (F12 and Ctrl+C are in the tmux
// test: Wine's null-driver console takes no Ctrl+C from another program.)
void RaceDay(const std::wstring& tarvex, const std::wstring& demo) {
  const ConsoleState before = StateNow();
  Program program(tarvex, demo);
  if (!program.started()) return;
  Cells cells = WaitForText(1, L"  Odds File Viewer for DOS/V", 1, "main screen");
  ExpectNarrow(cells, 1, 1, L"  Odds File Viewer for DOS/V", kBlackOnWhite, "title bar");
  ExpectWide(cells, 15, 25, L'上', kBlackOnWhite, "function key bar");
  Check(!OwnScreenActive(), "tarvex's screen is not a buffer of its own");

  SendKey(VK_F9);
  cells = WaitForText(5, L"      >", 1, "pick list");
  ExpectWide(cells, 8, 5, L'東', kWhiteOnBlue, "pick list highlight");
  ExpectWide(cells, 10, 5, L'京', kWhiteOnBlue, "pick list highlight");
  SendKey(VK_DOWN);
  SendKey(VK_RETURN, L'\r');
  cells = WaitForText(2, L"2024", 1, "race 2 headline");
  ExpectWide(cells, 5, 2, L'年', kWhiteOnBlack, "headline");
  ExpectNarrow(cells, 30, 2, L"2", kWhiteOnBlack, "race number");
  ExpectWide(cells, 31, 2, L'レ', kWhiteOnBlack, "headline");
  ExpectWide(cells, 20, 5, L'馬', kWhiteOnBlack, "win table heading");
  ExpectWide(cells, 22, 5, L'番', kWhiteOnBlack, "win table heading");
  ExpectNarrow(cells, 20, 6, L"  1  [", kWhiteOnGrey, "first horse, grey");
  ExpectNarrow(cells, 20, 7, L"  2  [", kWhiteOnBlack, "second horse, black");

  SendKey('W', L'w');
  cells = WaitForText(9, L"              -1-", 1, "bracket matrix");
  ExpectWide(cells, 37, 7, L'枠', kWhiteOnBlack, "bracket matrix title");

  // Cells spoilt behind the program's back come back after a resize.
  HANDLE active =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  constexpr std::wstring_view kSpoilt = L"XXXX";
  DWORD written = 0;
  WriteConsoleOutputCharacterW(active, kSpoilt.data(), static_cast<DWORD>(kSpoilt.size()),
                               COORD{0, 0}, &written);
  CloseHandle(active);
  SendResize();
  WaitForText(1, L"  Odds", 1, "redrawn after a resize");

  SendKey(VK_ESCAPE);
  DWORD code = 1;
  Check(program.Ended(code) && code == 0, "tarvex did not end with 0 after Esc");
  ExpectGivenBack(before, "Esc");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: console_harness KEY_ECHO_EXE TARVEX_EXE DEMO_DIR REPORT\n");
    return 2;
  }
  gReport = _wfopen(WindowsPath(argv[4]).c_str(), L"w");
  if (gReport == nullptr) return 2;
  // A hang is a failure too, reported with where it happened.
  std::thread([] {
    std::this_thread::sleep_for(kWholeRunLimit);
    Fail(std::string("the harness hung ") + gStep.load());
    std::fclose(gReport);
    ExitProcess(1);
  }).detach();
  gInput = GetStdHandle(STD_INPUT_HANDLE);
  SetConsoleOutputCP(kHarnessCodePage);
  SetConsoleCP(kHarnessCodePage);
  MarkOwnScreen();
  Report("key echo");
  KeysAndCells(WindowsPath(argv[1]));
  const std::wstring tarvex = WindowsPath(argv[2]);
  const std::wstring demo = WindowsPath(argv[3]);
  Report("race day");
  RaceDay(tarvex, demo);
  Report(gFailures == 0 ? "all checks passed" : std::to_string(gFailures) + " check(s) failed");
  std::fclose(gReport);
  return gFailures == 0 ? 0 : 1;
}
