#pragma once

// The racing authority's odds records (JV-Data O1 to O6) as data: where each
// field of each kind lies, in one table that the reader and the writer both
// follow. docs/jv-data.md gives the same layouts for a person.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "oddsfile/pool_table.h"

namespace feed {

// A field's place in a record: its first byte (from 0) and its width.
struct JvField {
  std::size_t at = 0;
  std::size_t width = 0;
};

// The part every odds record begins with.
inline constexpr JvField kJvRecordKind{0, 2};
inline constexpr JvField kJvDataKind{2, 1};
inline constexpr JvField kJvMadeDate{3, 8};
inline constexpr JvField kJvYear{11, 4};
inline constexpr JvField kJvMonthDay{15, 4};
inline constexpr JvField kJvCourse{19, 2};
inline constexpr JvField kJvMeeting{21, 2};
inline constexpr JvField kJvDayOfMeeting{23, 2};
inline constexpr JvField kJvRaceNumber{25, 2};
inline constexpr JvField kJvAnnounced{27, 8};  // MMDDhhmm
inline constexpr JvField kJvEntered{35, 2};
inline constexpr JvField kJvStarters{37, 2};
// How many places place pays (0, 2 or 3), in O1 alone.
inline constexpr JvField kJvPlacesPaid{42, 1};

// The data kinds a record's third byte gives.
inline constexpr char kJvDataKindDeleted = '0';
inline constexpr char kJvDataKindFirstReading = '1';
inline constexpr char kJvDataKindLastReading = '5';
inline constexpr char kJvDataKindCancelled = '9';

// A pool's sale flag.
enum class JvSale : char {
  NotSold = '0',
  CancelledBefore = '1',
  CancelledAfter = '3',
  OnSale = '7',
};

inline constexpr std::size_t kJvTotalWidth = 11;
// Totals count units of this many yen.
inline constexpr long long kJvYenPerTotalUnit = 100;

// One pool's part of a record: its sale flag, its entries (each the numbers
// of its combination, one or two odds fields, a popularity field) and its
// total.
struct JvPoolLayout {
  oddsfile::Pool pool;
  std::size_t saleFlagAt;
  std::size_t firstEntryAt;
  std::size_t entries;
  int numbers;              // numbers a combination names
  std::size_t numberWidth;  // digits of each (1 for a bracket)
  std::size_t oddsWidth;    // in tenths; a range has two such fields
  bool range;
  std::size_t popularityWidth;
  std::size_t totalAt;

  constexpr std::size_t EntryWidth() const {
    return static_cast<std::size_t>(numbers) * numberWidth + oddsWidth * (range ? 2 : 1) +
           popularityWidth;
  }
};

struct JvRecordLayout {
  std::string_view kind;  // "O1"
  // With its CR LF, which a line of LF alone lacks one byte of.
  std::size_t length;
  std::span<const JvPoolLayout> pools;
};

inline constexpr std::size_t kJvLineEndWidth = 2;

// O1 to O6, in order.
std::span<const JvRecordLayout> JvRecordLayouts();
// The layout of a kind ("O3"), or none.
const JvRecordLayout* JvLayoutOf(std::string_view kind);
// The record and pool layout a pool is sent in, or none (bracket exacta).
struct JvPoolPlace {
  const JvRecordLayout* record;
  const JvPoolLayout* pool;
};
std::optional<JvPoolPlace> JvPlaceOf(oddsfile::Pool pool);

// The largest odds an odds field of `width` tenths holds: a field of nines.
double JvLargestOdds(std::size_t width);

// A race's base name: `O`, the course code and the race number, two digits
// each, and `.QXT` ("O0511.QXT"), so the pick list shows a day's races in
// course and race order.
std::string JvBaseName(int course, int raceNumber);

// A date as messages give it: "2024-05-26".
std::string JvDateText(int year, int month, int day);

}  // namespace feed
