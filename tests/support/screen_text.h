#pragma once

#include <string>

#include "console/screen.h"

// The screen as UTF-8 text, the way the terminal presenter shows it: a
// double-byte character is one character, a byte that is none is a "?".

// One row (1-based), all 80 columns.
std::string ScreenRowUtf8(const console::Screen& screen, int row);
// All 25 rows, each ended by a newline.
std::string ScreenTextUtf8(const console::Screen& screen);
