/*
 * Turns bets and file kinds into names and letters, and names back into bets through the same
 * table.
 */
#include "history/odds_rows.h"

namespace {

// In the enum's order, since BetName indexes by a bet's value: Place is 1, giving "place".
constexpr std::array<std::string_view, kEveryBet.size()> kBetNames = {
    "win", "place", "bracket_quinella", "quinella"};

}  // namespace

char OddsFileLetter(OddsFileKind kind) {
  return kind == OddsFileKind::Z ? 'Z' : 'U';
}

std::string_view BetName(Bet bet) {
  return kBetNames[static_cast<std::size_t>(bet)];
}

std::optional<Bet> BetFromName(std::string_view name) {
  for (const Bet bet : kEveryBet) {
    if (BetName(bet) == name) return bet;
  }
  return std::nullopt;
}

OddsFileKind FileOfBet(Bet bet) {
  return bet == Bet::Quinella ? OddsFileKind::U : OddsFileKind::Z;
}
