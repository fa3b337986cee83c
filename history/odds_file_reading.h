#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "history/packed_odds.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_parts.h"
#include "oddsfile/pool_table.h"
#include "race/odds_rows.h"
#include "race/race_record.h"

namespace history {

// One pool's sales in a totals file: its code as the file gives it, and the
// pool that code names (none for a code no pool has).
struct SalesTotal {
  int code = 0;
  std::optional<oddsfile::Pool> pool;
  std::int64_t yen = 0;

  bool operator==(const SalesTotal&) const = default;
};

// The name a status is stored and shown by (as odds descriptions name
// them); none for odds as given.
std::optional<std::string_view> StatusName(oddsfile::OddsStatus status);
// The status a stored name gives; odds as given for any other.
oddsfile::OddsStatus StatusOfName(std::string_view name);

// What one reading of an odds file gives, in the terms the history keeps:
// the file's header and one row per odds value, or for a totals file one
// per pool's sales.
struct FileReading {
  oddsfile::FileKind kind = oddsfile::FileKind::Z;
  RaceHeader header;
  std::vector<OddsRow> rows;
  std::vector<SalesTotal> sales;
  // The rows packed in their pool's order, where StoredReadingOf packed them
  // straight from the file's records; `rows` is empty then.
  std::optional<PackedReading> packed;
};

// The rows of an odds file's parts, as the race's plain data gives them; the
// records of a file of combinations in file order, each with its status.
// Records the reader leaves empty (number 0 or below) are no odds, as the
// viewer takes them.
FileReading ReadingOf(const oddsfile::OddsFileParts& parts);

// The reading the history stores of an odds file's parts: a file of a pool
// it packs, whose records fit the pool's order, packed straight from its
// records (no row made of each of thousands); any other as ReadingOf gives
// it.
FileReading StoredReadingOf(const oddsfile::OddsFileParts& parts);

// The reading StoredReadingOf gives of the parts of a file's bytes, made
// straight from the bytes where the file is one of a pool the history
// packs, its records all read plainly (oddsfile::PlainRecordsOf) and all
// fitting the pool's order: each odds text of the usual form taken as its
// units, with no value in between. None for any other file, whose parts
// are to be read instead. `shape` is the bytes' own (ShapeOfOddsFile).
std::optional<FileReading> StoredReadingOfBytes(std::string_view fileBytes, oddsfile::FileKind kind,
                                                oddsfile::OddsFileShape shape);

}  // namespace history
