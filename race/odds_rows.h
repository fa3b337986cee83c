#pragma once

// The odds of a race in long form, one row per odds value, for anything that
// wants a tidy table (the CSV form, the history, its charts), and the names
// the bets go by in all of them.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "oddsfile/file_kind.h"
#include "race/race_record.h"

enum class Bet { Win, Place, BracketQuinella, Quinella };

inline constexpr std::array<Bet, 4> kEveryBet = {Bet::Win, Bet::Place, Bet::BracketQuinella,
                                                 Bet::Quinella};

// "win", "place", "bracket_quinella", "quinella".
std::string_view BetName(Bet bet);
std::optional<Bet> BetFromName(std::string_view name);
// The file a bet's odds come from.
oddsfile::FileKind FileOfBet(Bet bet);

// One odds value. Place carries its lower bound in `odds` and its upper bound
// in `oddsMax`; `second` is the pair's second number, which win and place
// have not.
struct OddsRow {
  Bet bet = Bet::Win;
  int first = 0;
  std::optional<int> second;
  double odds = 0.0;
  std::optional<double> oddsMax;

  bool operator==(const OddsRow&) const = default;
};

// Win rows in file order, then place, then bracket quinella, then quinella.
std::vector<OddsRow> OddsRows(const RaceRecord& race);

// The odds rows of one file of the race.
std::vector<OddsRow> OddsRows(const ZPart& z);
std::vector<OddsRow> OddsRows(const UPart& u);
