#include "history/history_query.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <numeric>

#include "oddsfile/file_kind.h"
#include "text/fixed_text.h"

namespace history {

namespace {

constexpr std::string_view kRaceOnDate = R"sql(
SELECT id, base_name, year, month, day, place, meeting, day_of_meeting, race_number,
       name1, name2, name3
FROM race WHERE base_name = ?1 AND year = ?2 AND month = ?3 AND day = ?4)sql";
constexpr std::string_view kRaceOnLatestDate = R"sql(
SELECT id, base_name, year, month, day, place, meeting, day_of_meeting, race_number,
       name1, name2, name3
FROM race WHERE base_name = ?1 ORDER BY year DESC, month DESC, day DESC LIMIT 1)sql";
constexpr std::string_view kOddsOfRace = R"sql(
SELECT s.id, s.hour, s.minute, s.recorded_at, o.first, o.second, o.odds, o.odds_max
FROM snapshot AS s LEFT JOIN odds AS o ON o.snapshot_id = s.id AND o.bet = ?3
WHERE s.race_id = ?1 AND s.file = ?2
ORDER BY s.id, o.seq)sql";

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
  constexpr int kFirstNameColumn = 9;
  for (std::size_t i = 0; i < race.name.size(); ++i) {
    race.name[i] = row.Text(kFirstNameColumn + static_cast<int>(i));
  }
  return race;
}

std::optional<double> OddsValue(const SqliteStatement& row, int column) {
  if (row.IsNull(column)) return std::nullopt;
  const double value = row.Real(column);
  if (!(value > 0.0)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<RaceDate> ParseRaceDate(std::string_view text) {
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
  text.Format("%04d-%02d-%02d", date.year, date.month, date.day);
  return std::string(text.view());
}

std::optional<RecordedRace> FindRecordedRace(HistoryStore& store, std::string_view baseName,
                                             const std::optional<RaceDate>& date) {
  SqliteStatement query = store.db().Prepare(date ? kRaceOnDate : kRaceOnLatestDate);
  query.Bind(1, baseName);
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
  return label;
}

OddsHistory LoadOddsHistory(HistoryStore& store, const RecordedRace& race, oddsfile::Pool pool) {
  OddsHistory history;
  history.race = race;
  history.pool = pool;

  struct Value {
    std::size_t row;
    OddsColumn column;
    std::optional<double> odds;
    std::optional<double> oddsMax;
  };
  std::vector<Value> values;
  std::map<OddsColumn, std::size_t> columnIndex;

  SqliteStatement query = store.db().Prepare(kOddsOfRace);
  const char letter = oddsfile::TypeLetter(oddsfile::InfoOf(pool).file);
  query.Bind(1, race.id).Bind(2, std::string_view(&letter, 1)).Bind(3, oddsfile::NameOf(pool));
  std::optional<std::int64_t> snapshot;
  while (query.Step()) {
    if (snapshot != query.Int(0)) {
      snapshot = query.Int(0);
      history.rows.push_back(
          {static_cast<int>(query.Int(1)), static_cast<int>(query.Int(2)), query.Text(3), {}, {}});
    }
    if (query.IsNull(4)) continue;  // a snapshot without odds of this pool
    OddsColumn column{static_cast<int>(query.Int(4)), std::nullopt};
    if (!query.IsNull(5)) column.second = static_cast<int>(query.Int(5));
    columnIndex.emplace(column, 0);
    values.push_back({history.rows.size() - 1, column, OddsValue(query, 6), OddsValue(query, 7)});
  }

  std::size_t next = 0;
  for (auto& [column, index] : columnIndex) {
    index = next++;
    history.columns.push_back(column);
  }
  for (HistoryRow& row : history.rows) {
    row.odds.resize(history.columns.size());
    row.oddsMax.resize(history.columns.size());
  }
  for (const Value& value : values) {
    const std::size_t index = columnIndex.at(value.column);
    history.rows[value.row].odds[index] = value.odds;
    history.rows[value.row].oddsMax[index] = value.oddsMax;
  }
  return history;
}

std::vector<std::size_t> MostPopularColumns(const OddsHistory& history, std::size_t count) {
  std::vector<std::size_t> order(history.columns.size());
  std::iota(order.begin(), order.end(), 0);
  if (!history.rows.empty()) {
    const HistoryRow& last = history.rows.back();
    std::stable_sort(order.begin(), order.end(), [&last](std::size_t a, std::size_t b) {
      const auto& x = last.odds[a];
      const auto& y = last.odds[b];
      if (x && y) return *x < *y;
      return x.has_value() && !y.has_value();
    });
  }
  if (order.size() > count) order.resize(count);
  return order;
}

std::string BaseNameOfRaceArgument(std::string_view argument) {
  const std::filesystem::path path{std::string(argument)};
  const std::string fileName = path.filename().string();
  std::error_code error;
  const bool isPath =
      argument.find('/') != std::string_view::npos || std::filesystem::is_regular_file(path, error);
  if (isPath && oddsfile::FileKindOfName(fileName)) {
    return std::string(oddsfile::BaseNameOf(fileName));
  }
  return fileName;
}

}  // namespace history
