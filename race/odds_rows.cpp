#include "race/odds_rows.h"

namespace {

constexpr std::array<std::string_view, kEveryBet.size()> kBetNames = {
    "win", "place", "bracket_quinella", "quinella"};

}  // namespace

std::string_view BetName(Bet bet) {
  return kBetNames[static_cast<std::size_t>(bet)];
}

std::optional<Bet> BetFromName(std::string_view name) {
  for (const Bet bet : kEveryBet) {
    if (BetName(bet) == name) return bet;
  }
  return std::nullopt;
}

oddsfile::FileKind FileOfBet(Bet bet) {
  return bet == Bet::Quinella ? oddsfile::FileKind::U : oddsfile::FileKind::Z;
}

std::vector<OddsRow> OddsRows(const ZPart& z) {
  std::vector<OddsRow> rows;
  rows.reserve(2 * z.horses.size() + z.bracketQuinella.size());
  for (const HorseOdds& h : z.horses) rows.push_back({Bet::Win, h.horse, {}, h.win, {}});
  for (const HorseOdds& h : z.horses) {
    rows.push_back({Bet::Place, h.horse, {}, h.placeMin, h.placeMax});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back({Bet::BracketQuinella, p.first, p.second, p.odds, {}});
  }
  return rows;
}

std::vector<OddsRow> OddsRows(const UPart& u) {
  std::vector<OddsRow> rows;
  rows.reserve(u.quinella.size());
  for (const PairOdds& p : u.quinella)
    rows.push_back({Bet::Quinella, p.first, p.second, p.odds, {}});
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
