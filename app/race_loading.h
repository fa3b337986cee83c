#pragma once

#include "text/fixed_text.h"

namespace settings {
class cEnv;
}  // namespace settings
struct MainProgram;

// Forms "<dir>\<type letter><base name>" of the race the settings name. A
// path that would not fit its buffer is never cut, since a cut path names
// another file: it is refused.
bool FormOddsFilePath(text::FixedText<256>& path, const settings::cEnv& settings, char typeLetter);

// F9: scan the data directory, let the user pick a race, read its files into
// a fresh table and show the win table.
void LoadRace(MainProgram& program);
