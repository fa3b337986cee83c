#include "terminal/term_caps.h"

#include <cstdlib>
#include <string_view>

#include "console/keys.h"
#include "terminal/terminal_colors.h"

// term.h defines macros with everyday names (lines, columns, ...): it comes
// last and only here.
#include <term.h>

namespace terminal {

namespace Key = console::Key;

namespace {

// Padding ("$<5>", "$<2*/>") is for real serial lines; terminals of today
// need none, and it must not reach them as text.
std::string WithoutPadding(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t close = text.find('>', i + 2);
      if (close != std::string_view::npos &&
          text.substr(i + 2, close - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string String(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(value);
}

std::string Format(const std::string& format, int a, int b = 0) {
  if (format.empty()) return {};
  const char* text = tiparm(format.c_str(), a, b);
  return text != nullptr ? WithoutPadding(text) : std::string();
}

// Direct-colour entries send numbers below 8 (some below 16 or 256) as the
// terminal's own colours and the rest as RGB. The dark colours stay indices,
// as every other terminal gets them; the bright ones, 0x555555 and up, are
// above every entry's indexed range.
int ColourNumber(const TermCaps& caps, int ansi) {
  if (!caps.directColour || ansi < kFirstBrightAnsi) return ansi;
  return static_cast<int>(RgbOfAnsi(ansi));
}

// 2^24 colours: one number for each RGB value.
constexpr int kDirectColourCount = 1 << 24;

bool IsDirectColour(int colors) {
  if (tigetflag("RGB") > 0 || tigetnum("RGB") > 0) return true;
  if (!String("RGB").empty()) return true;
  return colors >= kDirectColourCount;
}

struct KeyName {
  const char* capability;
  std::int16_t scanCode;
};

constexpr KeyName kKeyNames[] = {
    {"kf1", Key::F1},     {"kf2", Key::F2},       {"kf3", Key::F3},       {"kf4", Key::F4},
    {"kf5", Key::F5},     {"kf6", Key::F6},       {"kf7", Key::F7},       {"kf8", Key::F8},
    {"kf9", Key::F9},     {"kf10", Key::F10},     {"kf11", Key::F11},     {"kf12", Key::F12},
    {"kcuu1", Key::Up},   {"kcud1", Key::Down},   {"kcub1", Key::Left},   {"kcuf1", Key::Right},
    {"khome", Key::Home}, {"kend", Key::End},     {"kich1", Key::Insert}, {"kdch1", Key::Delete},
    {"kpp", Key::PageUp}, {"knp", Key::PageDown},
};

}  // namespace

std::string TermCaps::MoveTo(int row, int column) const {
  return Format(cursorAddress, row - 1, column - 1);
}
std::string TermCaps::Foreground(int ansi) const {
  return Format(setForeground, ColourNumber(*this, ansi));
}
std::string TermCaps::Background(int ansi) const {
  return Format(setBackground, ColourNumber(*this, ansi));
}

bool LoadTermCaps(const char* termName, int fd, TermCaps& caps, std::string& whyNot) {
  const char* name = termName != nullptr ? termName : std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    whyNot = "TERM is not set";
    return false;
  }
  int error = 0;
  if (setupterm(name, fd, &error) != 0) {
    whyNot = error == 0 ? "unknown terminal type \"" + std::string(name) + "\""
                        : std::string("no terminal database found");
    return false;
  }
  TermCaps loaded;
  loaded.cursorAddress = String("cup");
  loaded.setForeground = String("setaf");
  loaded.setBackground = String("setab");
  loaded.exitAttributes = String("sgr0");
  loaded.enterBold = String("bold");
  loaded.enterUnderline = String("smul");
  loaded.enterReverse = String("rev");
  loaded.clearScreen = String("clear");
  loaded.clearToEnd = String("ed");
  loaded.enterCaMode = String("smcup");
  loaded.exitCaMode = String("rmcup");
  loaded.cursorInvisible = String("civis");
  loaded.cursorNormal = String("cnorm");
  loaded.bellBytes = String("bel");
  loaded.colors = tigetnum("colors");
  if (loaded.colors < 0) loaded.colors = 0;
  loaded.directColour = IsDirectColour(loaded.colors);
  loaded.autoRightMargin = tigetflag("am") > 0;
  loaded.eatNewlineGlitch = tigetflag("xenl") > 0;
  for (const KeyName& key : kKeyNames) {
    std::string bytes = String(key.capability);
    if (!bytes.empty()) loaded.keys.push_back({std::move(bytes), key.scanCode});
  }
  // Everything is copied out: the entry itself is not kept.
  del_curterm(cur_term);
  if (loaded.cursorAddress.empty()) {
    whyNot = "the terminal \"" + std::string(name) + "\" cannot move its cursor";
    return false;
  }
  caps = std::move(loaded);
  return true;
}

}  // namespace terminal
