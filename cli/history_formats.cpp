#include "cli/history_formats.h"

#include <nlohmann/json.hpp>

#include <numeric>

#include "cli/history_access.h"
#include "text/fixed_text.h"

using history::HistoryRow;
using history::OddsHistory;

namespace {

constexpr std::size_t kTableColumns = 10;
constexpr int kTimeWidth = 5;
constexpr int kOddsWidth = 7;

std::string AsOf(const HistoryRow& row) {
  text::FixedText<16> text;
  text.Format("%02d:%02d", row.hour, row.minute);
  return std::string(text.view());
}

std::string Odds(const std::optional<double>& odds) {
  if (!odds) return {};
  text::FixedText<32> text;
  text.Format("%.1f", *odds);
  return std::string(text.view());
}

std::string RightAligned(const std::string& text, int width) {
  const auto size = static_cast<int>(text.size());
  return size >= width ? " " + text
                       : std::string(static_cast<std::size_t>(width - size), ' ') + text;
}

}  // namespace

void WriteHistoryTable(std::ostream& out, const OddsHistory& history, bool all) {
  std::vector<std::size_t> shown;
  if (all) {
    shown.resize(history.columns.size());
    std::iota(shown.begin(), shown.end(), 0);
  } else {
    shown = history::MostPopularColumns(history, kTableColumns);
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
  for (const std::size_t column : shown) {
    out << RightAligned(history::ColumnLabel(history.columns[column]), kOddsWidth);
  }
  out << '\n';
  for (const HistoryRow& row : history.rows) {
    out << AsOf(row);
    for (const std::size_t column : shown) {
      const std::string odds = Odds(row.odds[column]);
      out << RightAligned(odds.empty() ? "-" : odds, kOddsWidth);
    }
    out << '\n';
  }
}

void WriteHistoryCsv(std::ostream& out, const OddsHistory& history) {
  const bool ranges = oddsfile::InfoOf(history.pool).range;
  out << "as_of,recorded_at";
  for (const history::OddsColumn& column : history.columns) {
    const std::string label = history::ColumnLabel(column);
    if (ranges) {
      out << ',' << label << "_min," << label << "_max";
    } else {
      out << ',' << label;
    }
  }
  out << "\r\n";
  for (const HistoryRow& row : history.rows) {
    out << AsOf(row) << ',' << row.recordedAt;
    for (std::size_t i = 0; i < history.columns.size(); ++i) {
      out << ',' << Odds(row.odds[i]);
      if (ranges) out << ',' << Odds(row.oddsMax[i]);
    }
    out << "\r\n";
  }
}

void WriteHistoryJson(std::ostream& out, const OddsHistory& history) {
  using Json = nlohmann::ordered_json;
  const history::RecordedRace& race = history.race;
  Json columns = Json::array();
  for (const history::OddsColumn& column : history.columns) {
    Json entry = {{"first", column.first}};
    if (column.second) entry["second"] = *column.second;
    columns.push_back(entry);
  }
  auto values = [](const std::vector<std::optional<double>>& odds) {
    Json list = Json::array();
    for (const auto& value : odds) list.push_back(value ? Json(*value) : Json(nullptr));
    return list;
  };
  Json snapshots = Json::array();
  for (const HistoryRow& row : history.rows) {
    Json snapshot = {
        {"as_of", AsOf(row)}, {"recorded_at", row.recordedAt}, {"odds", values(row.odds)}};
    if (oddsfile::InfoOf(history.pool).range) snapshot["odds_max"] = values(row.oddsMax);
    snapshots.push_back(snapshot);
  }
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
  out << document.dump(2) << '\n';
}
