#pragma once

// The demo race day: two courses of twelve races with fields of 8 to 18
// horses, made deterministically (a fixed seed) so that the committed files
// come out the same on every run.

#include <string>
#include <string_view>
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

// The pools beyond the Z and U files, from the same win probabilities by
// the same ordering model (each next place shared out in proportion to the
// remaining probabilities), each with its takeout: wide 22.5%, exacta, trio
// and bracket exacta 25%, trifecta 27.5%. Odds are cut to a tenth, at least
// 1.0; at or above a field's largest value they are that value, marked so.
// Wide ranges are worked out as place ranges are, from the strongest and the
// weakest third horse. Every combination that can come about, in the
// files' order: pairs and triples by their numbers, unordered ones rising.
struct PoolOdds {
  std::vector<odds_maker::Combination> wide;
  std::vector<odds_maker::Combination> exacta;
  std::vector<odds_maker::Combination> trio;
  std::vector<odds_maker::Combination> trifecta;
  std::vector<odds_maker::Combination> bracketExacta;
};
PoolOdds PoolOddsFromProbabilities(const std::vector<double>& winProbability);

// What a day's races have: the Z and U files alone (the committed demo
// data), or beside them a file of every other pool and one of the sales.
enum class Pools { ZAndU, Every };

// The files of the whole day, each race's last reading (three minutes
// before its post). One race has only a Z file, one only a U file, and one
// Z file has CR LF line ends; with every pool each race has the other
// pools' files and its sales totals as well, the Z and U files the same.
std::vector<odds_maker::MadeFile> MakeDemoDay(Pools pools = Pools::ZAndU);

// The day's readings go from 9:30 to each race's last one, a minute apart.
inline constexpr int kFirstReadingMinute = 9 * 60 + 30;
// The last reading of the day's last race, in minutes of the day.
int LastReadingMinute();

// The files as they stood at `minute` of the day: each race's reading of
// that minute, or its last one once that has passed.
// The sales grow through the day, most of the money coming near the post,
// and each reading's odds are what its stakes give: no stake falls from
// one reading to the next (the longest shots' by a few yen at most early
// on, under one 100-yen bet), and the odds move only as new money moves them.
std::vector<odds_maker::MadeFile> MakeDemoDayAt(int minute, Pools pools = Pools::ZAndU);

// One race's files as they stood at `minute`, the race named by its files'
// name after the type letter ("O0511.QXT"); none for a race the day has not.
std::vector<odds_maker::MadeFile> MakeDemoRaceAt(std::string_view race, int minute,
                                                 Pools pools = Pools::ZAndU);

// The day's one planted big bet: at `minute` a late rush on `horse` of the
// race whose files are named `race` after their type letter, in win and in
// the trifectas with it first, large enough for the default big-bet rule to
// mark it at that reading and at no other.
struct PlantedBet {
  std::string race;
  int horse = 0;
  int minute = 0;
};
PlantedBet ThePlantedBet();

// Writes the files whose bytes differ from what the directory holds, each
// through a file beside it renamed over its name, so that a reader sees the
// old file or the new one, never half of one.
void ReplaceChangedFiles(const std::string& directory,
                         const std::vector<odds_maker::MadeFile>& files);

}  // namespace demo_day
