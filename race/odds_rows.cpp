#include "race/odds_rows.h"

#include <utility>

using oddsfile::Pool;

std::vector<OddsRow> OddsRows(const ZPart& z) {
  std::vector<OddsRow> rows;
  rows.reserve(2 * z.horses.size() + z.bracketQuinella.size());
  for (const HorseOdds& h : z.horses) rows.push_back({Pool::Win, h.horse, {}, h.win, {}});
  for (const HorseOdds& h : z.horses) {
    rows.push_back({Pool::Place, h.horse, {}, h.placeMin, h.placeMax});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back({Pool::BracketQuinella, p.first, p.second, p.odds, {}});
  }
  return rows;
}

std::vector<OddsRow> OddsRows(const UPart& u) {
  std::vector<OddsRow> rows;
  rows.reserve(u.quinella.size());
  for (const PairOdds& p : u.quinella)
    rows.push_back({Pool::Quinella, p.first, p.second, p.odds, {}});
  return rows;
}

std::vector<OddsRow> OddsRows(const RaceRecord& race) {
  std::vector<OddsRow> rows;
  ForEachPart(race, [&rows](oddsfile::FileKind, const auto& part) {
    std::vector<OddsRow> more = OddsRows(part);
    if (rows.empty()) {
      rows = std::move(more);
    } else {
      rows.insert(rows.end(), more.begin(), more.end());
    }
  });
  return rows;
}
