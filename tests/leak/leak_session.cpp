// A session of every command over the demo race day, for the leak check: run
// under valgrind (or built with LeakSanitizer), it must end without a leak or
// a memory error. It works on a copy of the demo, since the scan writes
// "debug.txt" into the current directory.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/main_program.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/temp_dir.h"

namespace Key = console::Key;

namespace {

// Every command, and the pick list's keys: load a race, every view, the
// selection keys (digits, "0" and a digit, the arrows), the sorted and top
// views of each table, help closed by a character and by a function key,
// a second load left with Esc, the letter keys, and Esc to end.
void Script(ScriptedKeys& keys) {
  keys.Press(Key::F9).Press(Key::Down).Type("\r");
  keys.Press(Key::F5).Press(Key::F6).Press(Key::F7).Type("3");
  keys.Press(Key::F8).Type("02").Press(Key::Up).Press(Key::Down);
  keys.Press(Key::F3).Press(Key::F4).Press(Key::Delete);
  keys.Press(Key::F7).Press(Key::F3).Press(Key::F4);
  keys.Press(Key::F5).Press(Key::F3).Type("00");
  keys.Press(Key::F1).Type("x").Press(Key::F1).Press(Key::F6);
  keys.Press(Key::F9).Press(Key::Down).Press(Key::Down).Press(Key::Up).Type("\x1B");
  keys.Type("TFWUJS5").Type("R\r").Press(Key::F8).Type("1");
  keys.Type("\x1B");
}

// Cells of rows 2 to 24 that hold something: a loaded table fills hundreds.
int FilledCells(const console::Screen& screen) {
  int filled = 0;
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) filled += screen.At(column, row).ch != ' ';
  }
  return filled;
}

}  // namespace

int main() {
  TempDir dir;
  std::filesystem::copy(TARVEX_DEMO_DIR "/tarvex.env", dir.path() / "tarvex.env");
  std::filesystem::copy(TARVEX_DEMO_DIR "/data", dir.path() / "data",
                        std::filesystem::copy_options::recursive);

  ScriptedKeys keys;
  Script(keys);
  int mostFilled = 0;
  keys.onRead = [&](const console::Screen& screen) {
    const int filled = FilledCells(screen);
    if (filled > mostFilled) mostFilled = filled;
  };
  {
    ScopedTestPresenter console(keys);
    ScopedCurrentDir inside(dir.path());
    RunTarvex();
  }

  // The session must have run as written, tables and all, or it checks
  // nothing.
  if (!keys.usedUp()) {
    std::fprintf(stderr, "leak_session: the program ended before the last key\n");
    return 1;
  }
  if (mostFilled < 300) {
    std::fprintf(stderr, "leak_session: no race was shown (at most %d cells)\n", mostFilled);
    return 1;
  }
  if (dir.Read("debug.txt").empty()) {
    std::fprintf(stderr, "leak_session: the scan found no race\n");
    return 1;
  }
  return 0;
}
