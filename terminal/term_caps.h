#pragma once

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace terminal {

// What the renderer and the keyboard need of a terminal's terminfo entry,
// copied out so that nothing else depends on ncurses' global state.
struct TermCaps {
  std::string cursorAddress;    // cup
  std::string setForeground;    // setaf
  std::string setBackground;    // setab
  std::string exitAttributes;   // sgr0
  std::string enterBold;        // bold
  std::string enterUnderline;   // smul
  std::string enterReverse;     // rev
  std::string clearScreen;      // clear
  std::string clearToEnd;       // ed: from the cursor to the end of the screen
  std::string enterCaMode;      // smcup: the alternate screen
  std::string exitCaMode;       // rmcup
  std::string cursorInvisible;  // civis
  std::string cursorNormal;     // cnorm
  std::string bellBytes;        // bel
  int colors = 0;
  // Direct colour (the RGB capability, or 2^24 colours): setaf and setab take
  // 0xRRGGBB, and only the lowest numbers still name the terminal's own
  // colours.
  bool directColour = false;
  bool autoRightMargin = false;   // am
  bool eatNewlineGlitch = false;  // xenl
  std::vector<KeyDecoder::Binding> keys;

  // Rows and columns are 1-based.
  std::string MoveTo(int row, int column) const;
  // ANSI colour indices 0-15. On a direct-colour terminal the bright ones go
  // out as the PC palette's RGB values, which such a terminal would otherwise
  // read as near-black blues.
  std::string Foreground(int ansi) const;
  std::string Background(int ansi) const;
};

// Reads the entry for `termName` (nullptr: $TERM); `fd` is the terminal's
// descriptor, or -1. False with the reason when there is no usable entry.
bool LoadTermCaps(const char* termName, int fd, TermCaps& caps, std::string& whyNot);

}  // namespace terminal
