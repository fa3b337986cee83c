#pragma once

// One race as plain data, the seam between the odds files and every other
// form of them. The readers fill it (race_reader.h), the JSON and CSV forms
// turn it into text and back (race_json.h, race_csv.h), and the odds file
// writer lays it out as the files the viewer reads (odds_file_writer.h).
// Texts are UTF-8; numbers are what the viewer's readers give.
//
// OddsRows() gives the same odds in long form, one row per odds value, for
// anything that wants a tidy table (the CSV form, charts, histories).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace odds_io {

// The identifier of the schema, in every race object of the JSON form.
inline constexpr std::string_view kSchemaFormat = "tarvex-odds/1";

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

  bool operator==(const ZPart&) const = default;
};

// The contents of a U file: quinella.
struct UPart {
  RaceHeader header;
  std::vector<PairOdds> quinella;

  bool operator==(const UPart&) const = default;
};

struct RaceRecord {
  // The base name the race's files share: "O0511.QXT" for "ZO0511.QXT".
  std::string race;
  std::optional<ZPart> z;
  std::optional<UPart> u;

  bool operator==(const RaceRecord&) const = default;
};

enum class Bet { kWin, kPlace, kBracketQuinella, kQuinella };

std::string_view BetName(Bet bet);
std::optional<Bet> BetFromName(std::string_view name);

// One odds value. Place carries its lower bound in `odds` and its upper bound
// in `oddsMax`; `second` is the pair's second number.
struct OddsRow {
  Bet bet = Bet::kWin;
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

}  // namespace odds_io
