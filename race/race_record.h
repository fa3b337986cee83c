#pragma once

// One race as plain data, the seam between the odds files and every other
// form of them. The odds files' reader fills it (race_reading.h); tarvex-odds
// turns it into JSON and CSV and back and writes it out as odds files, and
// the history stores it. Texts are UTF-8; numbers are what the viewer's
// readers give. odds_rows.h gives the same odds in long form.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "oddsfile/odds_file_shape.h"

// Whether a part's file was whole, by the odds files' one rule.
using oddsfile::OddsFileShape;

inline constexpr int kNameParts = 3;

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
  // The race-name area: two name parts and the rest.
  std::array<std::string, kNameParts> name;
  int horseCount = 0;

  bool operator==(const RaceHeader&) const = default;
};

struct HorseOdds {
  int horse = 0;
  double win = 0.0;
  double placeMin = 0.0;
  double placeMax = 0.0;

  bool operator==(const HorseOdds&) const = default;
};

struct PairOdds {
  int first = 0;
  int second = 0;
  double odds = 0.0;

  bool operator==(const PairOdds&) const = default;
};

// The contents of a Z file: win, place, bracket quinella.
struct ZPart {
  RaceHeader header;
  std::vector<HorseOdds> horses;
  std::vector<PairOdds> bracketQuinella;
  // Whether the file held every record its header promises; what was read
  // is given either way.
  OddsFileShape shape = OddsFileShape::Whole;

  bool operator==(const ZPart&) const = default;
};

// The contents of a U file: quinella.
struct UPart {
  RaceHeader header;
  std::vector<PairOdds> quinella;
  OddsFileShape shape = OddsFileShape::Whole;

  bool operator==(const UPart&) const = default;
};

struct RaceRecord {
  // The base name the race's files share: "O0511.QXT" for "ZO0511.QXT".
  std::string race;
  std::optional<ZPart> z;
  std::optional<UPart> u;

  bool operator==(const RaceRecord&) const = default;
};
