#pragma once

#include "odds/odds.h"

// Which of a race's files gave a fresh reading different bytes.
struct ChangedFiles {
  bool z = false;  // win, place and bracket quinella
  bool u = false;  // quinella
  bool w = false;  // wide
  bool e = false;  // exacta
  bool t = false;  // trio
  bool s = false;  // trifecta
  bool b = false;  // bracket exacta
  bool m = false;  // the pools' totals

  bool Any() const { return z || u || w || e || t || s || b || m; }
};

// Which tables differ between two readings of a race: the Z file's (the
// headline, the horses, the bracket pairs) and the U file's (the headline, the
// quinella pairs), and the W file's (the headline, the wide pairs, whose
// ranges the quinella slots also show); each other pool's file by its
// headline and combinations, the totals by their amounts.
ChangedFiles CompareReadings(const cOdds& fresh, const cOdds& before);

// Sets the move of every value of `fresh` against the same horse, pair or
// combination of `before`, the reading it replaces. The tables of a file whose bytes did not
// change keep the moves `before` had, so a mark stays until its own file is
// read again with other contents.
void SetOddsMoves(cOdds& fresh, const cOdds& before, ChangedFiles changed);
