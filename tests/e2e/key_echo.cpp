// A small program on the terminal console for the end-to-end tests: it
// shows a few texts of every kind and lists the key values it reads, until
// "q" (or Esc twice, or the end of input).
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "terminal/terminal_console.h"

namespace {

void Show(int column, int row, std::string_view bytes, int fg, int bg) {
  console::SetTextColor(static_cast<std::int16_t>(fg));
  console::SetBackgroundColor(static_cast<std::int16_t>(bg));
  console::MoveCursor(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
  console::WriteFormatted("%s", bytes);
}

}  // namespace

int main() {
  std::string whyNot;
  std::unique_ptr<terminal::TerminalConsole> terminal = terminal::TerminalConsole::Open(whyNot);
  if (!terminal) {
    std::fprintf(stderr, "key_echo: %s\n", whyNot.c_str());
    return 1;
  }
  console::SetPresenter(terminal.get());
  console::SetBackgroundColor(0);
  console::ClearScreen();
  Show(1, 1, std::string(80, ' '), 0, 15);
  Show(3, 1, "key echo", 0, 15);
  // 単勝, half-width katakana, then ○ ※ ① α: each followed by a bar that
  // must stay in its column.
  Show(1, 2, "\x92\x50\x8F\x9F|\xB1\xB2\xB3|\x81\x9B|\x81\xA6|\x87\x40|\x83\xBF|", 15, 8);
  // A lead byte before a non-trail, a stray trail, Esc and BEL bytes.
  Show(1, 3,
       "\x92"
       "3\xFD\x1B[2J\x07|",
       7, 0);
  Show(1, 4, "keys:", 7, 0);
  std::string keys;
  int escapes = 0;
  for (;;) {
    const std::int16_t key = console::ReadKey();
    if (key == 'q') break;
    escapes = key == 27 ? escapes + 1 : 0;
    if (escapes == 2) break;
    keys += " " + std::to_string(key);
    Show(1, 5, keys, 7, 0);
  }
  console::SetPresenter(nullptr);
  terminal.reset();
  return 0;
}
