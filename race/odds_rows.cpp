/*
 * Flattens each part of a race into rows of one shape, filling OddsRow by position. The overload
 * for a whole race visits the parts through ForEachPart, and the type of each part picks the
 * header overload that forwards to one of the functions here. Row order across pools is therefore
 * the order of that visit.
 */
#include "race/odds_rows.h"

#include <utility>

using oddsfile::Pool;

std::vector<OddsRow> OddsRows(const ZPart& z) {
  std::vector<OddsRow> rows;
  rows.reserve(2 * z.horses.size() + z.bracketQuinella.size());
  // A separate pass from place keeps all win rows first. The last {} sets status to the enum's
  // zero value, not to the default written in OddsRow.
  for (const HorseOdds& h : z.horses) rows.push_back({Pool::Win, h.horse, {}, h.win, {}, {}, {}});
  for (const HorseOdds& h : z.horses) {
    rows.push_back({Pool::Place, h.horse, {}, h.placeMin, h.placeMax, {}, {}});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back({Pool::BracketQuinella, p.first, p.second, p.odds, {}, {}, {}});
  }
  return rows;
}

std::vector<OddsRow> OddsRows(const UPart& u) {
  std::vector<OddsRow> rows;
  rows.reserve(u.quinella.size());
  for (const PairOdds& p : u.quinella)
    rows.push_back({Pool::Quinella, p.first, p.second, p.odds, {}, {}, {}});
  return rows;
}

std::vector<OddsRow> OddsRows(const WPart& w) {
  std::vector<OddsRow> rows;
  rows.reserve(w.wide.size());
  for (const WideOdds& p : w.wide) {
    rows.push_back({Pool::Wide, p.first, p.second, p.low, p.high, {}, p.status});
  }
  return rows;
}

std::vector<OddsRow> OddsRows(Pool pool, const PoolPart& part) {
  const bool triple = oddsfile::InfoOf(pool).numbers == 3;
  std::vector<OddsRow> rows;
  rows.reserve(part.odds.size());
  for (const ComboOdds& c : part.odds) {
    // `third` is passed on only for three-number pools, so a pair's row has none whatever the
    // record holds.
    rows.push_back({pool,
                    c.first,
                    c.second,
                    c.odds,
                    {},
                    triple ? std::optional<int>(c.third) : std::nullopt,
                    c.status});
  }
  return rows;
}

std::vector<OddsRow> OddsRows(const RaceRecord& race) {
  std::vector<OddsRow> rows;
  ForEachPart(race, [&rows](oddsfile::FileKind kind, const auto& part) {
    std::vector<OddsRow> more = OddsRows(kind, part);
    // While nothing has been gathered, the part's vector is taken over whole; later ones are
    // appended.
    if (rows.empty()) {
      rows = std::move(more);
    } else {
      rows.insert(rows.end(), more.begin(), more.end());
    }
  });
  return rows;
}
