// A small program on the platform's presenter for the console harness: a
// few texts of every kind, and every key value it reads listed from row 5
// on, until "q".
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "console/pc_colors.h"
#include "console/presenter.h"

namespace PcColor = console::PcColor;

namespace {

constexpr char kQuit = 'q';

void Show(int column, int row, std::string_view bytes, std::int16_t fg, std::int16_t bg) {
  console::SetTextColor(fg);
  console::SetBackgroundColor(bg);
  console::MoveCursor(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
  console::WriteFormatted("%s", bytes);
}

}  // namespace

int main() {
  std::string whyNot;
  std::unique_ptr<console::Presenter> presenter = console::OpenPresenter(whyNot);
  if (!presenter) {
    std::fprintf(stderr, "console_key_echo: %s\n", whyNot.c_str());
    return 1;
  }
  {
    const console::ScopedPresenter installed(*presenter);
    console::SetBackgroundColor(PcColor::Black);
    console::ClearScreen();
    Show(3, 1, "key echo", PcColor::Black, PcColor::White);
    // 単勝, half-width katakana, ○ ※ ① α, each followed by a bar.
    Show(1, 2, "\x92\x50\x8F\x9F|\xB1\xB2\xB3|\x81\x9B|\x81\xA6|\x87\x40|\x83\xBF|", PcColor::White,
         PcColor::DarkGrey);
    // A lead byte before a non-trail, a byte with no character, Esc, BEL.
    Show(1, 3, "\x92\x33\xFD\x1B[2J\x07|", PcColor::LightGrey, PcColor::Black);
    Show(1, 4, "keys:", PcColor::LightGrey, PcColor::Black);
    std::string keys;
    for (;;) {
      const std::int16_t key = console::ReadKey();
      if (key == kQuit) break;
      keys += std::to_string(key) + " ";
      Show(1, 5, keys, PcColor::Yellow, PcColor::Blue);
    }
  }
  return 0;
}
