#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one reading of an odds file gives, in the terms the history keeps:
// header values and one row per odds value.

enum class OddsFileKind { Z, U };

// The letter a kind is stored and named by.
char OddsFileLetter(OddsFileKind kind);

enum class Bet { Win, Place, BracketQuinella, Quinella };

inline constexpr std::array<Bet, 4> kEveryBet = {Bet::Win, Bet::Place, Bet::BracketQuinella,
                                                 Bet::Quinella};

std::string_view BetName(Bet bet);
std::optional<Bet> BetFromName(std::string_view name);
// The file a bet's odds come from.
OddsFileKind FileOfBet(Bet bet);

// One odds value. Place carries its lower bound in `odds` and its upper bound
// in `oddsMax`; win and place have no second number.
struct OddsRow {
  Bet bet = Bet::Win;
  int first = 0;
  std::optional<int> second;
  double odds = 0.0;
  std::optional<double> oddsMax;
};

// The header of an odds file; texts in UTF-8 without trailing blanks.
struct RaceHeader {
  int year = 0;
  int month = 0;
  int day = 0;
  std::string place;
  int meeting = 0;
  int dayOfMeeting = 0;
  int raceNumber = 0;
  int hour = 0;
  int minute = 0;
  // The two name parts and the rest of the name area.
  std::array<std::string, 3> name;
  int horseCount = 0;
};

struct FileReading {
  OddsFileKind kind = OddsFileKind::Z;
  RaceHeader header;
  std::vector<OddsRow> rows;
};
