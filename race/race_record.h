#pragma once

// One race as plain data, the seam between the odds files and every other
// form of them. The odds files' reader fills it (race_reading.h); tarvex-odds
// turns it into JSON and CSV and back and writes it out as odds files, and
// the history stores it. Texts are UTF-8; numbers are what the viewer's
// readers give. odds_rows.h gives the same odds in long form.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "oddsfile/file_kind_set.h"
#include "oddsfile/odds_file_layout.h"
#include "oddsfile/odds_file_shape.h"
#include "oddsfile/pool_table.h"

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

// One wide pair: its range, and what its odds mean (OddsStatus: a scratched
// or unsold pair has 0.0 at both ends; "at least" holds the high end).
struct WideOdds {
  int first = 0;
  int second = 0;
  double low = 0.0;
  double high = 0.0;
  oddsfile::OddsStatus status = oddsfile::OddsStatus::Given;

  bool operator==(const WideOdds&) const = default;
};

// One combination of a pool with one value: exacta, trio, trifecta, bracket
// exacta (third is 0 for a pair).
struct ComboOdds {
  int first = 0;
  int second = 0;
  int third = 0;
  double odds = 0.0;
  oddsfile::OddsStatus status = oddsfile::OddsStatus::Given;

  bool operator==(const ComboOdds&) const = default;
};

// The contents of a W file: wide.
struct WPart {
  RaceHeader header;
  std::vector<WideOdds> wide;
  OddsFileShape shape = OddsFileShape::Whole;

  bool operator==(const WPart&) const = default;
};

// The contents of an E, T, S or B file: the pool its kind names.
struct PoolPart {
  RaceHeader header;
  std::vector<ComboOdds> odds;
  OddsFileShape shape = OddsFileShape::Whole;

  bool operator==(const PoolPart&) const = default;
};

// One pool's sales in yen.
struct PoolTotal {
  oddsfile::Pool pool = oddsfile::Pool::Win;
  std::int64_t yen = 0;

  bool operator==(const PoolTotal&) const = default;
};

// The contents of an M file: the pools' totals, by pool code.
struct MPart {
  RaceHeader header;
  std::vector<PoolTotal> totals;
  OddsFileShape shape = OddsFileShape::Whole;

  bool operator==(const MPart&) const = default;
};

struct RaceRecord {
  // The base name the race's files share: "O0511.QXT" for "ZO0511.QXT".
  std::string race;
  std::optional<ZPart> z;
  std::optional<UPart> u;
  std::optional<WPart> w;
  std::optional<PoolPart> exacta;
  std::optional<PoolPart> trio;
  std::optional<PoolPart> trifecta;
  std::optional<PoolPart> bracketExacta;
  std::optional<MPart> m;

  bool operator==(const RaceRecord&) const = default;
};

// The race's part of each kind of file, by its member: the one list of the
// kinds the tools read. A kind of file with no part here is one they do not.
inline constexpr auto kPartSlots =
    std::make_tuple(std::pair{oddsfile::FileKind::Z, &RaceRecord::z},
                    std::pair{oddsfile::FileKind::U, &RaceRecord::u},
                    std::pair{oddsfile::FileKind::W, &RaceRecord::w},
                    std::pair{oddsfile::FileKind::E, &RaceRecord::exacta},
                    std::pair{oddsfile::FileKind::T, &RaceRecord::trio},
                    std::pair{oddsfile::FileKind::S, &RaceRecord::trifecta},
                    std::pair{oddsfile::FileKind::B, &RaceRecord::bracketExacta},
                    std::pair{oddsfile::FileKind::M, &RaceRecord::m});

// The pool of a kind of file that holds one pool alone (U, W, E, T, S, B, by
// the pool table); none for Z, which holds three, and M, which holds none.
inline std::optional<oddsfile::Pool> OnlyPoolOf(oddsfile::FileKind kind) {
  std::optional<oddsfile::Pool> only;
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    if (info.file != kind) continue;
    if (only) return std::nullopt;
    only = info.pool;
  }
  return only;
}

// The pool of an E, T, S or B file's part (no other kind has a PoolPart).
inline oddsfile::Pool PoolOfPart(oddsfile::FileKind kind) {
  return OnlyPoolOf(kind).value_or(oddsfile::Pool::Exacta);
}

// `take(kind, member)` for every part slot's member pointer, in the kinds'
// order.
template <typename Take>
void ForEachPartMember(Take&& take) {
  std::apply([&take](const auto&... slot) { (take(slot.first, slot.second), ...); }, kPartSlots);
}

// `take(kind, part)` for every part slot (an optional ZPart, UPart, WPart,
// PoolPart or MPart), in the kinds' order. The four kinds of PoolPart are
// told apart by their kind alone.
template <typename Race, typename Take>
void ForEachPartSlot(Race& race, Take&& take) {
  ForEachPartMember([&](oddsfile::FileKind kind, auto member) { take(kind, race.*member); });
}

// `take(kind, part)` for every part the race holds, in the kinds' order.
template <typename Take>
void ForEachPart(const RaceRecord& race, Take&& take) {
  ForEachPartSlot(race, [&take](oddsfile::FileKind kind, const auto& slot) {
    if (slot) take(kind, *slot);
  });
}

// The name a part goes by in the race's forms: its kind's type letter in
// lower case ("z").
inline std::string PartName(oddsfile::FileKind kind) {
  constexpr char kLowerCaseOffset = 'a' - 'A';
  return std::string(1, static_cast<char>(oddsfile::TypeLetter(kind) + kLowerCaseOffset));
}

// The kinds a race has parts of.
inline oddsfile::FileKindSet KindsOf(const RaceRecord& race) {
  oddsfile::FileKindSet kinds;
  ForEachPart(race, [&kinds](oddsfile::FileKind kind, const auto&) { kinds.Add(kind); });
  return kinds;
}

// The kinds a race can have parts of: those the tools read.
inline const oddsfile::FileKindSet& PartKinds() {
  static const oddsfile::FileKindSet kKinds = [] {
    oddsfile::FileKindSet kinds;
    ForEachPartMember([&kinds](oddsfile::FileKind kind, auto) { kinds.Add(kind); });
    return kinds;
  }();
  return kKinds;
}
