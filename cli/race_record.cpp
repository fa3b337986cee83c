/*
 * Maps each bet kind to its text name and back through one table, and flattens a race into rows of
 * one odds value each. The rows of a whole race are those of its Z part followed by those of its U
 * part, and a part that is absent adds none.
 */
#include "cli/race_record.h"

namespace odds_io {

namespace {

constexpr std::array<std::pair<Bet, std::string_view>, 4> kBetNames = {{
    {Bet::kWin, "win"},
    {Bet::kPlace, "place"},
    {Bet::kBracketQuinella, "bracket_quinella"},
    {Bet::kQuinella, "quinella"},
}};

}  // namespace

std::string_view BetName(Bet bet) {
  for (const auto& [value, name] : kBetNames) {
    if (value == bet) return name;
  }
  // A value outside the table gives an empty view, not an error.
  return {};
}

std::optional<Bet> BetFromName(std::string_view name) {
  for (const auto& [value, text] : kBetNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}

std::vector<OddsRow> OddsRows(const ZPart& z) {
  std::vector<OddsRow> rows;
  // Two rows a horse, win and place, and one a bracket pair: 18 horses and 36 pairs make 72 rows.
  rows.reserve(2 * z.horses.size() + z.bracketQuinella.size());
  for (const HorseOdds& h : z.horses) rows.push_back({Bet::kWin, h.horse, {}, h.win, {}});
  for (const HorseOdds& h : z.horses) {
    rows.push_back({Bet::kPlace, h.horse, {}, h.placeMin, h.placeMax});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back({Bet::kBracketQuinella, p.first, p.second, p.odds, {}});
  }
  return rows;
}

std::vector<OddsRow> OddsRows(const UPart& u) {
  std::vector<OddsRow> rows;
  rows.reserve(u.quinella.size());
  for (const PairOdds& p : u.quinella)
    rows.push_back({Bet::kQuinella, p.first, p.second, p.odds, {}});
  return rows;
}

std::vector<OddsRow> OddsRows(const RaceRecord& race) {
  std::vector<OddsRow> rows;
  if (race.z) rows = OddsRows(*race.z);
  if (race.u) {
    std::vector<OddsRow> quinella = OddsRows(*race.u);
    rows.insert(rows.end(), quinella.begin(), quinella.end());
  }
  return rows;
}

}  // namespace odds_io
