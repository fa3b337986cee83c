/*
 * Reads recorded races and their odds back out of the history database as a table: a row for each
 * snapshot, a column for each combination. A command's race argument becomes a base name, the base
 * name and an optional date find the race, and the race's id then selects the snapshots of the
 * file that carries the wanted pool. Odds reach the table from plain rows or from packed readings,
 * which build on the race's earlier ones and so are decoded in snapshot order. Either way the set
 * of columns is known only after the last snapshot is read, so values are gathered first and
 * placed afterwards.
 */
#include "history/history_query.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <numeric>

#include "history/packed_odds.h"
#include "host/fs_path.h"
#include "oddsfile/file_kind.h"
#include "text/fixed_text.h"

namespace history {

namespace {

// RaceOfRow reads these columns by position, so this list, the one in kRaceOnLatestDate and the
// indexes there have to change together.
constexpr std::string_view kRaceOnDate = R"sql(
SELECT id, base_name, year, month, day, place, meeting, day_of_meeting, race_number,
       name1, name2, name3
FROM race WHERE base_name = ?1 AND year = ?2 AND month = ?3 AND day = ?4)sql";
constexpr std::string_view kRaceOnLatestDate = R"sql(
SELECT id, base_name, year, month, day, place, meeting, day_of_meeting, race_number,
       name1, name2, name3
FROM race WHERE base_name = ?1 ORDER BY year DESC, month DESC, day DESC LIMIT 1)sql";
// A snapshot's odds are its rows, or for a pool of many combinations its
// packed reading.
constexpr std::string_view kOddsOfRace = R"sql(
SELECT s.id, s.hour, s.minute, s.recorded_at, o.first, o.second, o.odds, o.odds_max,
       o.third, o.status, s.horse_count, p.data
FROM snapshot AS s LEFT JOIN odds AS o ON o.snapshot_id = s.id AND o.bet = ?3
     LEFT JOIN packed_odds AS p ON p.snapshot_id = s.id
WHERE s.race_id = ?1 AND s.file = ?2
ORDER BY s.id, o.seq)sql";
// Zero-based positions in the SELECT list of kOddsOfRace, in its order: the third number comes
// after the odds, not beside the second.
enum OddsColumnOf {
  kSnapshotId,
  kHour,
  kMinute,
  kRecordedAt,
  kFirst,
  kSecond,
  kOdds,
  kOddsMax,
  kThird,
  kStatus,
  kHorseCount,
  kPacked,
};

// Offsets into a text such as "2024-05-26": month digits start at 5, day digits at 8, and the
// dashes stand one before each, at 4 and 7.
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kMonthAt = 5;
constexpr std::size_t kDayAt = 8;
constexpr std::size_t kYearDigits = 4;
constexpr std::size_t kTwoDigits = 2;
constexpr int kMonths = 12;
constexpr int kLongestMonth = 31;

std::optional<int> Digits(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use and still reports success, so "1a" would
  // pass as 1 without the check on the end. Empty text is an error already.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

RecordedRace RaceOfRow(const SqliteStatement& row) {
  RecordedRace race;
  race.id = row.Int(0);
  race.baseName = row.Text(1);
  race.date = {static_cast<int>(row.Int(2)), static_cast<int>(row.Int(3)),
               static_cast<int>(row.Int(4))};
  race.place = row.Text(5);
  race.meeting = static_cast<int>(row.Int(6));
  race.dayOfMeeting = static_cast<int>(row.Int(7));
  race.raceNumber = static_cast<int>(row.Int(8));
  // The names fill columns 9, 10 and 11, the last three selected.
  constexpr int kFirstNameColumn = 9;
  for (std::size_t i = 0; i < race.name.size(); ++i) {
    race.name[i] = row.Text(kFirstNameColumn + static_cast<int>(i));
  }
  return race;
}

// Odds of 0 or none, or a status that has none, are no odds.
std::optional<double> OddsValue(std::optional<double> value, oddsfile::OddsStatus status) {
  // Written as "not greater than" so that a NaN is turned away too, which a test for <= 0 would
  // let through.
  if (!value || !(*value > 0.0)) return std::nullopt;
  if (status != oddsfile::OddsStatus::Given && status != oddsfile::OddsStatus::AtLeast) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> RealOrNone(const SqliteStatement& row, int column) {
  if (row.IsNull(column)) return std::nullopt;
  return row.Real(column);
}

// Keeps a missing second or third number apart from a stored 0; its absence is what marks a single
// horse or a pair.
std::optional<int> IntOrNone(const SqliteStatement& row, int column) {
  if (row.IsNull(column)) return std::nullopt;
  return static_cast<int>(row.Int(column));
}

// The columns and values of packed readings all of one order, each
// combination by its index: every combination some reading has.
template <typename ForEachReading>
void FillFromPacked(OddsHistory& history, const CombinationOrder& order,
                    const ForEachReading& forEachReading) {
  // First pass: the union of the readings' presence flags, so a combination seen in a single
  // snapshot still gets a column. The readings are walked again below, so forEachReading must be
  // able to repeat them.
  std::vector<std::uint8_t> given(order.size(), 0);
  forEachReading([&](std::size_t, const PackedReading& reading) {
    for (std::size_t i = 0; i < order.size(); ++i) given[i] |= reading.present[i];
  });
  const bool triple = oddsfile::InfoOf(order.pool()).numbers == 3;
  // From index in the order to column. With flags 1, 0, 1 it holds 0, 0, 1; the middle 0 is a
  // filler that is never read, since a combination without a column is present in no reading.
  std::vector<std::size_t> columnOf(order.size(), 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (given[i] == 0) continue;
    columnOf[i] = history.columns.size();
    const CombinationOrder::Numbers& n = order.At(i);
    history.columns.push_back(
        {n[0], n[1], triple ? std::optional<int>(n[2]) : std::optional<int>()});
  }
  const double scale = UnitsPerOdds(order.pool());
  const std::size_t per = order.valuesPer();
  // Every row gets full width, also a snapshot without a packed reading, which then shows no odds
  // and the status Given throughout.
  for (HistoryRow& row : history.rows) {
    row.odds.resize(history.columns.size());
    row.oddsMax.resize(history.columns.size());
    row.status.resize(history.columns.size(), oddsfile::OddsStatus::Given);
  }
  forEachReading([&](std::size_t rowIndex, const PackedReading& reading) {
    HistoryRow& row = history.rows[rowIndex];
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (reading.present[i] == 0) continue;
      const std::size_t column = columnOf[i];
      const oddsfile::OddsStatus status = reading.status[i];
      row.status[column] = status;
      // Units are whole numbers, scaled back to odds here. A combination's values lie side by
      // side: with two per combination, index 3 has its odds at 6 and its largest odds at 7.
      row.odds[column] = OddsValue(static_cast<double>(reading.units[i * per]) / scale, status);
      if (per == 2) {
        row.oddsMax[column] =
            OddsValue(static_cast<double>(reading.units[i * per + 1]) / scale, status);
      }
    }
  });
}

}  // namespace

std::optional<RaceDate> ParseRaceDate(std::string_view text) {
  // The length is tested first, as the two dash positions may be read only once it is known to be
  // 10.
  if (text.size() != kDateLength || text[kMonthAt - 1] != '-' || text[kDayAt - 1] != '-') {
    return std::nullopt;
  }
  const auto year = Digits(text.substr(0, kYearDigits));
  const auto month = Digits(text.substr(kMonthAt, kTwoDigits));
  const auto day = Digits(text.substr(kDayAt, kTwoDigits));
  if (!year || !month || !day || *month < 1 || *month > kMonths || *day < 1 ||
      *day > kLongestMonth) {
    return std::nullopt;
  }
  return RaceDate{*year, *month, *day};
}

std::string FormatRaceDate(const RaceDate& date) {
  text::FixedText<32> text;
  // Zero padding gives the shape ParseRaceDate takes: 2024, 5, 3 becomes "2024-05-03".
  text.Format("%04d-%02d-%02d", date.year, date.month, date.day);
  return std::string(text.view());
}

std::optional<RecordedRace> FindRecordedRace(HistoryStore& store, std::string_view baseName,
                                             const std::optional<RaceDate>& date) {
  SqliteStatement query = store.db().Prepare(date ? kRaceOnDate : kRaceOnLatestDate);
  query.Bind(1, baseName);
  // The latest-date query has only parameter 1, so the other three are bound just for the query
  // that names them.
  if (date) {
    query.Bind(2, std::int64_t{date->year})
        .Bind(3, std::int64_t{date->month})
        .Bind(4, std::int64_t{date->day});
  }
  if (!query.Step()) return std::nullopt;
  return RaceOfRow(query);
}

std::string ColumnLabel(const OddsColumn& column) {
  std::string label = std::to_string(column.first);
  if (column.second) label += "-" + std::to_string(*column.second);
  if (column.third) label += "-" + std::to_string(*column.third);
  return label;
}

std::string ColumnLabel(const OddsColumn& column, oddsfile::Pool pool) {
  // The separator is put only before a second or third number, so a single horse has none in any
  // pool.
  const std::string between = oddsfile::InfoOf(pool).ordered ? ">" : "-";
  std::string label = std::to_string(column.first);
  if (column.second) label += between + std::to_string(*column.second);
  if (column.third) label += between + std::to_string(*column.third);
  return label;
}

// Takes one of two ways to the table. When the odds are all packed for one horse count,
// FillFromPacked places them by index; otherwise each value is listed with its numbers and placed
// through a sorted map.
OddsHistory LoadOddsHistory(HistoryStore& store, const RecordedRace& race, oddsfile::Pool pool) {
  OddsHistory history;
  history.race = race;
  history.pool = pool;

  // One odds value waiting for its column's index, which isn't settled until all snapshots have
  // been read.
  struct Value {
    std::size_t row;
    OddsColumn column;
    std::optional<double> odds;
    std::optional<double> oddsMax;
    oddsfile::OddsStatus status;
  };
  std::vector<Value> values;
  // Sorted by the numbers themselves, so 1-2 comes before 1-10. The index is a placeholder 0 until
  // the numbering below.
  std::map<OddsColumn, std::size_t> columnIndex;
  const auto add = [&](std::size_t row, const OddsColumn& column, std::optional<double> odds,
                       std::optional<double> oddsMax, oddsfile::OddsStatus status) {
    columnIndex.emplace(column, 0);
    values.push_back({row, column, OddsValue(odds, status), OddsValue(oddsMax, status), status});
  };
  // The packed readings, by their row, decoded in turn.
  struct Packed {
    std::size_t row;
    int horseCount;
    PackedReading reading;
  };
  std::vector<Packed> packedReadings;

  SqliteStatement query = store.db().Prepare(kOddsOfRace);
  const char letter = oddsfile::TypeLetter(oddsfile::InfoOf(pool).file);
  query.Bind(1, race.id).Bind(2, std::string_view(&letter, 1)).Bind(3, oddsfile::NameOf(pool));
  std::optional<ReadingChain> chain;
  if (IsPackedPool(pool)) chain.emplace(pool);
  std::optional<std::int64_t> snapshot;
  while (query.Step()) {
    // The join repeats a snapshot for each of its odds rows, and the query's order keeps them
    // together: ids 4, 4, 7 make two history rows. An empty optional equals no id, so the first
    // row always opens one.
    if (snapshot != query.Int(kSnapshotId)) {
      snapshot = query.Int(kSnapshotId);
      history.rows.push_back({static_cast<int>(query.Int(kHour)),
                              static_cast<int>(query.Int(kMinute)),
                              query.Text(kRecordedAt),
                              {},
                              {},
                              {}});
      if (chain) {
        const int horseCount = static_cast<int>(query.Int(kHorseCount));
        // Named so that the bytes outlive the view passed to the chain.
        const std::string blob = query.Blob(kPacked);
        // Called for each snapshot, also one with nothing packed, because a later reading may be
        // stored as a change on an earlier one and the chain has to see the whole sequence.
        const PackedReading* packed =
            chain->Next(horseCount, query.IsNull(kPacked) ? std::nullopt
                                                          : std::optional<std::string_view>(blob));
        if (packed != nullptr) {
          packedReadings.push_back({history.rows.size() - 1, horseCount, *packed});
        }
      }
    }
    if (query.IsNull(kFirst)) continue;  // no rows of this pool: none, or packed
    // A null status means plain odds; the table's check admits only the names of the special ones.
    const oddsfile::OddsStatus status =
        query.IsNull(kStatus) ? oddsfile::OddsStatus::Given : StatusOfName(query.Text(kStatus));
    add(history.rows.size() - 1,
        {static_cast<int>(query.Int(kFirst)), IntOrNone(query, kSecond), IntOrNone(query, kThird)},
        RealOrNone(query, kOdds), RealOrNone(query, kOddsMax), status);
  }
  // True for an empty list without front() being called; the test for emptiness below guards the
  // other use of it.
  const bool oneOrder = std::all_of(
      packedReadings.begin(), packedReadings.end(),
      [&](const Packed& packed) { return packed.horseCount == packedReadings.front().horseCount; });
  if (!packedReadings.empty() && values.empty() && oneOrder) {
    FillFromPacked(history, CombinationOrder::Of(pool, packedReadings.front().horseCount),
                   [&](const auto& take) {
                     for (const Packed& packed : packedReadings) take(packed.row, packed.reading);
                   });
    return history;
  }
  // Readings of more than one horse count, or some kept as rows: each
  // combination by its numbers.
  for (const Packed& packed : packedReadings) {
    // The same index means different combinations under different horse counts, so each reading is
    // unpacked with its own order.
    const CombinationOrder& order = CombinationOrder::Of(pool, packed.horseCount);
    for (const OddsRow& row : UnpackRows(order, packed.reading)) {
      add(packed.row, {row.first, row.second, row.third}, row.odds, row.oddsMax, row.status);
    }
  }

  std::size_t next = 0;
  // The map is walked in key order, which puts the columns in number order and gives each the
  // index used below.
  for (auto& [column, index] : columnIndex) {
    index = next++;
    history.columns.push_back(column);
  }
  for (HistoryRow& row : history.rows) {
    row.odds.resize(history.columns.size());
    row.oddsMax.resize(history.columns.size());
    row.status.resize(history.columns.size(), oddsfile::OddsStatus::Given);
  }
  for (const Value& value : values) {
    const std::size_t index = columnIndex.at(value.column);
    history.rows[value.row].odds[index] = value.odds;
    history.rows[value.row].oddsMax[index] = value.oddsMax;
    history.rows[value.row].status[index] = value.status;
  }
  return history;
}

std::vector<std::size_t> MostPopularColumns(const OddsHistory& history, std::size_t count) {
  std::vector<std::size_t> order(history.columns.size());
  std::iota(order.begin(), order.end(), 0);
  if (!history.rows.empty()) {
    const HistoryRow& last = history.rows.back();
    // Odds of 5.2, none, 1.8, 5.2 give columns 2, 0, 3, 1. Two columns without odds compare as
    // equal, and the stable sort keeps these and ties in column order.
    std::stable_sort(order.begin(), order.end(), [&last](std::size_t a, std::size_t b) {
      const auto& x = last.odds[a];
      const auto& y = last.odds[b];
      if (x && y) return *x < *y;
      return x.has_value() && !y.has_value();
    });
  }
  // Asking for more columns than there are returns them all.
  if (order.size() > count) order.resize(count);
  return order;
}

std::string BaseNameOfRaceArgument(std::string_view argument) {
  const std::filesystem::path path = FsPath(argument);
  const std::string fileName = FsPathText(path.filename());
  std::error_code error;
  // A slash settles it without looking at the disk; a bare name counts as a path only if such a
  // file exists. The error code keeps a failed lookup from throwing, so it reads as "not a path".
  const bool isPath =
      argument.find('/') != std::string_view::npos || std::filesystem::is_regular_file(path, error);
  if (isPath && oddsfile::FileKindOfName(fileName)) {
    return std::string(oddsfile::BaseNameOf(fileName));
  }
  // Reached by a plain base name, and by a path whose file name is of no known kind: "dir/abc"
  // then gives "abc".
  return fileName;
}

}  // namespace history
