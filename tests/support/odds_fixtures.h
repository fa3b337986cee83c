#pragma once

#include <string>

#include "tools/odds_maker.h"

// Odds files for the tests, made with the odds file maker. Horse k (from 1)
// has win odds k + 0.5 and place odds from 1 + k / 10 to 2 + k / 10, so a
// test can tell every field of every record from its number.
namespace odds_fixtures {

double WinOf(int horse);
double PlaceMinOf(int horse);
double PlaceMaxOf(int horse);
// Odds of the k-th pair record (from 0): 10 + k.
double PairOddsOf(int record);

// A Z file of `horses` horses and the first `bracketRecords` of the 36
// bracket pairs (a, b), a <= b, of brackets 1 to 8, in order.
odds_maker::ZFile SampleZFile(int horses, int bracketRecords = 36);

// A U file whose header states `horses` horses and that holds `records`
// quinella records: the pairs of 18 horses in order (1-2, 1-3, ... 17-18).
odds_maker::UFile SampleUFile(int horses, int records);

// The k-th pair (from 0) of n numbers in order: (1, 2), (1, 3), ...
// with `same` the pairs (a, a) are included: (1, 1), (1, 2), ...
std::pair<int, int> NthPair(int k, int n, bool same);

}  // namespace odds_fixtures
