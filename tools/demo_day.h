#pragma once

// The demo race day: two courses of twelve races with fields of 8 to 18
// horses, made deterministically (a fixed seed) so that the committed files
// come out the same on every run.

#include <vector>

#include "tools/odds_maker.h"

namespace demo_day {

// The bracket of each horse (index 0 is horse 1) in a field of `runners`:
// 8 or fewer, the bracket is the horse number; 9 to 16, brackets 1 to
// 16 - n hold one horse and the rest two; 17, bracket 8 holds three; 18,
// brackets 7 and 8 hold three.
std::vector<int> BracketsOf(int runners);

// The odds of one race from the win probability of each horse.
struct RaceOdds {
  std::vector<odds_maker::Horse> horses;
  std::vector<odds_maker::Pair> brackets;   // pairs a <= b that can come about, in order
  std::vector<odds_maker::Pair> quinellas;  // every pair of two horses, in order
};

// Win odds carry the win pool's 20% takeout; quinella and bracket quinella
// odds 22.5%, from the chances that two horses take the first two places
// (each next place shared out in proportion to the remaining probabilities).
// Place odds are the range a placed horse pays with the 20% place takeout,
// and stay below its win odds. Odds are cut to a tenth, and at least 1.0.
RaceOdds OddsFromProbabilities(const std::vector<double>& winProbability);

// The Z and U files of the whole day. One race has only a Z file, one only
// a U file, and one Z file has CR LF line ends.
std::vector<odds_maker::MadeFile> MakeDemoDay();

}  // namespace demo_day
