#pragma once

#include "odds/odds.h"

// Which of a race's files gave a fresh reading different bytes.
struct ChangedFiles {
  bool z = false;  // win, place and bracket quinella
  bool u = false;  // quinella
  bool w = false;  // wide
};

// Which tables differ between two readings of a race: the Z file's (the
// headline, the horses, the bracket pairs) and the U file's (the headline, the
// quinella pairs), and the W file's (the headline, the wide pairs, whose
// ranges the quinella slots also show).
ChangedFiles CompareReadings(const cOdds& fresh, const cOdds& before);

// Sets the move of every value of `fresh` against the same horse or pair of
// `before`, the reading it replaces. The tables of a file whose bytes did not
// change keep the moves `before` had, so a mark stays until its own file is
// read again with other contents.
void SetOddsMoves(cOdds& fresh, const cOdds& before, ChangedFiles changed);
