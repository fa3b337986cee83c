#include "feed/nar_csv_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "feed/courses.h"
#include "feed/nar_csv_table.h"
#include "forms/race_csv.h"
#include "race/odds_rows.h"

namespace feed {

namespace {

using oddsfile::OddsStatus;

// Odds are tenths: one decimal, as the table gives them.
std::string Tenths(double odds) {
  std::array<char, 32> text{};
  const auto [end, error] =
      std::to_chars(text.data(), text.data() + text.size(), odds, std::chars_format::fixed, 1);
  if (error != std::errc()) return {};
  return std::string(text.data(), end);
}

// A row of a file without statuses (Z, U) has none at all, not Given.
bool IsRanked(const OddsRow& row) {
  return row.status != OddsStatus::NoVotes && row.status != OddsStatus::ScratchedBefore &&
         row.status != OddsStatus::ScratchedAfter && row.odds > 0.0;
}

// Each row's popularity in its pool: 1 for the lowest odds, rows of equal
// odds sharing a rank (1, 2, 2, 4); none for a row with no odds to rank.
std::vector<std::optional<int>> Popularity(const std::vector<OddsRow>& rows) {
  std::vector<std::optional<int>> ranks(rows.size());
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (IsRanked(rows[i])) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].odds < rows[b].odds; });
  for (std::size_t k = 0; k < order.size(); ++k) {
    const bool tie = k > 0 && rows[order[k]].odds == rows[order[k - 1]].odds;
    ranks[order[k]] = tie ? ranks[order[k - 1]] : std::optional<int>(static_cast<int>(k) + 1);
  }
  return ranks;
}

// The odds cells of a row: a status's word, or the value (以上 after one at
// or above what its field holds, on the range's high end where it has one).
std::pair<std::string, std::string> OddsCells(const OddsRow& row) {
  switch (row.status) {
    case OddsStatus::ScratchedBefore:
      return {std::string(kScratchedWord), {}};
    case OddsStatus::ScratchedAfter:
      return {std::string(kExcludedWord), {}};
    case OddsStatus::NoVotes:
    case OddsStatus::Given:
    case OddsStatus::AtLeast:
      break;
  }
  const std::string atLeast = row.status == OddsStatus::AtLeast ? std::string(kAtLeastWord) : "";
  if (!row.oddsMax) return {Tenths(row.odds) + atLeast, {}};
  return {Tenths(row.odds), Tenths(*row.oddsMax) + atLeast};
}

// The course's name as the table gives it: local racing's full name for the
// header's place name (名古屋 for 名古), else the place name itself.
std::string CourseName(const RaceHeader& header) {
  if (const std::optional<Course> course = NarCourseNamed(header.place)) {
    return std::string(course->name);
  }
  return header.place;
}

// Zero-padded to its width: the table's reader takes a four-digit year only,
// so a year such as 226 must go out as 0226 to come back.
std::string Padded(int n, std::size_t width) {
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string DateCell(const RaceHeader& h) {
  constexpr std::size_t kYearWidth = 4;
  constexpr std::size_t kMonthDayWidth = 2;
  return Padded(h.year, kYearWidth) + "/" + Padded(h.month, kMonthDayWidth) + "/" +
         Padded(h.day, kMonthDayWidth);
}

void AppendPool(std::string& out, const RaceHeader& header, const std::vector<OddsRow>& rows) {
  const std::vector<std::optional<int>> ranks = Popularity(rows);
  const std::string race = odds_io::CsvField(CourseName(header)) + "," + DateCell(header) + "," +
                           std::to_string(header.raceNumber) + ",";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const OddsRow& row = rows[i];
    const auto [odds, high] = OddsCells(row);
    out += race;
    out += oddsfile::InfoOf(row.pool).label;
    out += ',' + std::to_string(row.first);
    out += ',' + (row.second ? std::to_string(*row.second) : std::string());
    out += ',' + (row.third ? std::to_string(*row.third) : std::string());
    out += ',' + odds + ',' + high + ',';
    if (ranks[i]) out += std::to_string(*ranks[i]);
    out += "\r\n";
  }
}

}  // namespace

std::string NarCsvRows(const RaceRecord& race) {
  std::string out;
  ForEachPart(race, [&](oddsfile::FileKind kind, const auto& part) {
    std::vector<OddsRow> rows = OddsRows(kind, part);
    // A Z file's rows are of three pools, each ranked on its own.
    for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
      std::vector<OddsRow> pool;
      for (const OddsRow& row : rows) {
        if (row.pool == info.pool) pool.push_back(row);
      }
      if (!pool.empty()) AppendPool(out, part.header, pool);
    }
  });
  return out;
}

}  // namespace feed
