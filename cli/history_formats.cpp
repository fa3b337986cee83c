/*
 * Turns one loaded OddsHistory into a text table, CSV or JSON. Columns are handled as indexes into
 * `history.columns`, and the same index reaches the odds, upper bounds and statuses of each row,
 * so a choice or order of columns is just a list of indexes. Table and CSV share Cell for their
 * texts, while JSON keeps numbers and statuses in separate lists.
 */
#include "cli/history_formats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numeric>

#include "cli/history_access.h"
#include "history/odds_file_reading.h"
#include "history/packed_odds.h"
#include "text/fixed_text.h"

using history::HistoryRow;
using history::OddsHistory;

namespace {

constexpr std::size_t kTableColumns = 10;
constexpr std::size_t kTableWidth = 80;
// The width of AsOf's "HH:MM"; the table's heading is indented by the same amount.
constexpr int kTimeWidth = 5;
constexpr int kOddsWidth = 7;

std::string AsOf(const HistoryRow& row) {
  text::FixedText<16> text;
  text.Format("%02d:%02d", row.hour, row.minute);
  return std::string(text.view());
}

// One decimal, as in "12.3"; missing odds give an empty text, which each output treats in its own
// way.
std::string Odds(const std::optional<double>& odds) {
  if (!odds) return {};
  text::FixedText<32> text;
  text.Format("%.1f", *odds);
  return std::string(text.view());
}

// A column's odds at one snapshot as the table and the csv show them: the
// odds, a status in words, or nothing.
std::string Cell(const HistoryRow& row, std::size_t column, bool upper = false) {
  const oddsfile::OddsStatus status = row.status[column];
  // Handled before the status names, because this status still has a number to show: 999.9 becomes
  // "999.9+".
  if (status == oddsfile::OddsStatus::AtLeast) {
    return Odds(upper ? row.oddsMax[column] : row.odds[column]) + "+";
  }
  if (const std::optional<std::string_view> name = history::StatusName(status)) {
    return std::string(*name);
  }
  return Odds(upper ? row.oddsMax[column] : row.odds[column]);
}

std::string RightAligned(const std::string& text, int width) {
  const auto size = static_cast<int>(text.size());
  // A text that fills the width still gets one blank, so neighbouring columns never run together.
  // At width 7, "12.3" gets three blanks before it.
  return size >= width ? " " + text
                       : std::string(static_cast<std::size_t>(width - size), ' ') + text;
}

std::vector<std::size_t> EveryColumn(const OddsHistory& history) {
  std::vector<std::size_t> every(history.columns.size());
  std::iota(every.begin(), every.end(), 0);
  return every;
}

std::vector<std::size_t> Chosen(const OddsHistory& history, const ColumnChoice& choice,
                                std::size_t byDefault) {
  // `top` comes first and so wins if both are set.
  if (choice.top) return history::MostPopularColumns(history, *choice.top);
  if (choice.all) return EveryColumn(history);
  return history::MostPopularColumns(history, byDefault);
}

std::string Label(const OddsHistory& history, std::size_t column) {
  return history::ColumnLabel(history.columns[column], history.pool);
}

// A table column as wide as its label and its longest cell, with a blank
// before them, and at least as wide as odds of the four first pools.
int ColumnWidth(const OddsHistory& history, std::size_t column) {
  std::size_t widest = Label(history, column).size();
  // Measured over every snapshot, so the column keeps one width all the way down. A longest cell
  // of "no_votes" has 8 characters and gives 9; odds of "12.3" stay at the minimum of 7.
  for (const HistoryRow& row : history.rows) widest = std::max(widest, Cell(row, column).size());
  return std::max(kOddsWidth, static_cast<int>(widest) + 1);
}

}  // namespace

void WriteHistoryTable(std::ostream& out, const OddsHistory& history, const ColumnChoice& choice) {
  std::vector<std::size_t> shown = Chosen(history, choice, kTableColumns);
  std::vector<int> widths;
  for (const std::size_t column : shown) widths.push_back(ColumnWidth(history, column));
  if (!choice.top && !choice.all) {
    // The default table keeps to 80 columns: the least popular give way.
    std::size_t used = kTimeWidth;
    std::size_t fit = 0;
    // Stops at the first column that does not fit. With ten columns of width 7 the line takes 5 +
    // 70 = 75 and all stay; at width 9 eight of them reach 77, and a ninth would make 86.
    while (fit < shown.size() && used + static_cast<std::size_t>(widths[fit]) <= kTableWidth) {
      used += static_cast<std::size_t>(widths[fit++]);
    }
    // At least one column is kept, even one too wide for the line.
    shown.resize(std::max<std::size_t>(fit, 1));
    // `widths` is read by the same index as `shown`, so both must be cut to the same length.
    widths.resize(shown.size());
  }
  out << history.race.baseName << ' ' << RaceTitle(history.race) << ' '
      << oddsfile::NameOf(history.pool) << '\n';
  if (shown.size() < history.columns.size()) {
    out << "the " << shown.size() << " most popular of " << history.columns.size()
        << " at the last snapshot (--all shows every one)\n";
  }
  if (oddsfile::InfoOf(history.pool).range) {
    out << oddsfile::NameOf(history.pool) << ": the lower bound of each range\n";
  }
  out << std::string(kTimeWidth, ' ');
  for (std::size_t i = 0; i < shown.size(); ++i) {
    out << RightAligned(Label(history, shown[i]), widths[i]);
  }
  out << '\n';
  for (const HistoryRow& row : history.rows) {
    out << AsOf(row);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::string cell = Cell(row, shown[i]);
      // The dash marks a snapshot without odds, so that the columns can still be told apart by
      // eye. The CSV leaves such a cell empty.
      out << RightAligned(cell.empty() ? "-" : cell, widths[i]);
    }
    out << '\n';
  }
}

void WriteHistoryCsv(std::ostream& out, const OddsHistory& history, const ColumnChoice& choice) {
  const bool ranges = oddsfile::InfoOf(history.pool).range;
  const std::vector<std::size_t> shown = Chosen(history, choice, history.columns.size());
  // With --top the columns keep their order of popularity; otherwise they go in the order of
  // `history.columns`.
  const std::vector<std::size_t> columns = choice.top ? shown : EveryColumn(history);
  out << "as_of,recorded_at";
  for (const std::size_t column : columns) {
    const std::string label = Label(history, column);
    // A range takes two columns here, so the rows below must add two cells under the same
    // condition.
    if (ranges) {
      out << ',' << label << "_min," << label << "_max";
    } else {
      out << ',' << label;
    }
  }
  out << "\r\n";
  for (const HistoryRow& row : history.rows) {
    out << AsOf(row) << ',' << row.recordedAt;
    for (const std::size_t column : columns) {
      out << ',' << Cell(row, column);
      // A status in words, such as no_votes, is repeated in both cells; a value with "+" shows its
      // own upper bound.
      if (ranges) out << ',' << Cell(row, column, true);
    }
    out << "\r\n";
  }
}

void WriteHistoryJson(std::ostream& out, const OddsHistory& history, const ColumnChoice& choice) {
  using Json = nlohmann::ordered_json;
  const history::RecordedRace& race = history.race;
  const std::vector<std::size_t> shown =
      choice.top ? history::MostPopularColumns(history, *choice.top) : EveryColumn(history);
  // Depends on the pool and not on the rows, so either every snapshot has a "status" list or none
  // has.
  const bool statuses = history::IsPackedPool(history.pool);
  Json columns = Json::array();
  for (const std::size_t column : shown) {
    const history::OddsColumn& c = history.columns[column];
    Json entry = {{"first", c.first}};
    if (c.second) entry["second"] = *c.second;
    if (c.third) entry["third"] = *c.third;
    columns.push_back(entry);
  }
  // Goes through `shown`, as does the "columns" list, so entry i of each list belongs to column i.
  auto values = [&shown](const std::vector<std::optional<double>>& odds) {
    Json list = Json::array();
    for (const std::size_t column : shown) {
      const auto& value = odds[column];
      // Missing odds become null and are not skipped, as a shorter list would shift the later
      // values to the wrong columns.
      list.push_back(value ? Json(*value) : Json(nullptr));
    }
    return list;
  };
  Json snapshots = Json::array();
  for (const HistoryRow& row : history.rows) {
    Json snapshot = {
        {"as_of", AsOf(row)}, {"recorded_at", row.recordedAt}, {"odds", values(row.odds)}};
    if (oddsfile::InfoOf(history.pool).range) snapshot["odds_max"] = values(row.oddsMax);
    if (statuses) {
      Json list = Json::array();
      for (const std::size_t column : shown) {
        const std::optional<std::string_view> name = history::StatusName(row.status[column]);
        list.push_back(name ? Json(*name) : Json(nullptr));
      }
      snapshot["status"] = list;
    }
    snapshots.push_back(snapshot);
  }
  // An ordered_json keeps the keys as they are listed here, with the snapshots last.
  const Json document = {
      {"race", race.baseName},
      {"date", history::FormatRaceDate(race.date)},
      {"place", race.place},
      {"meeting", race.meeting},
      {"day_of_meeting", race.dayOfMeeting},
      {"race_number", race.raceNumber},
      {"name", Json::array({race.name[0], race.name[1], race.name[2]})},
      {"bet", oddsfile::NameOf(history.pool)},
      {"columns", columns},
      {"snapshots", snapshots},
  };
  // Indented by two. The library throws on text that is not UTF-8, so the race's names and place
  // must be UTF-8 by now.
  out << document.dump(2) << '\n';
}
