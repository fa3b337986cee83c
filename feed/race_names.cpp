#include "feed/race_names.h"

#include <csv.h>

#include <iterator>
#include <string>
#include <vector>

namespace feed {

namespace {

constexpr std::string_view kHeaderCell = "race";

struct Rows {
  std::vector<std::vector<std::string>> rows{{}};
};

void OnField(void* bytes, std::size_t size, void* data) {
  auto* rows = static_cast<Rows*>(data);
  rows->rows.back().emplace_back(static_cast<const char*>(bytes), size);
}

void OnRowEnd(int, void* data) {
  static_cast<Rows*>(data)->rows.emplace_back();
}

}  // namespace

std::optional<RaceNames> ReadRaceNames(std::istream& in, std::string_view source,
                                       odds_io::Diagnostics& diagnostics) {
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  csv_parser parser{};
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
    diagnostics.Report(odds_io::Problem::kFileError, source, "", "could not be read");
    return std::nullopt;
  }
  Rows rows;
  const bool parsed =
      csv_parse(&parser, text.data(), text.size(), OnField, OnRowEnd, &rows) == text.size() &&
      csv_fini(&parser, OnField, OnRowEnd, &rows) == 0;
  csv_free(&parser);
  if (!parsed) {
    diagnostics.Report(odds_io::Problem::kBadInput, source, "",
                       "is not CSV (a quote left open or stray); no race is imported");
    return std::nullopt;
  }
  RaceNames names;
  std::size_t line = 0;
  for (const std::vector<std::string>& row : rows.rows) {
    ++line;
    if (row.empty()) continue;
    if (line == 1 && row.front() == kHeaderCell) continue;
    const std::string where = "line " + std::to_string(line);
    if (row.size() > kNameParts + 1) {
      diagnostics.Report(odds_io::Problem::kBadInput, source, where,
                         "has " + std::to_string(row.size()) +
                             " cells; a row is a base name and at most three name texts; no "
                             "race is imported");
      return std::nullopt;
    }
    std::array<std::string, kNameParts> parts;
    for (std::size_t i = 1; i < row.size(); ++i) parts[i - 1] = row[i];
    if (!names.emplace(row.front(), parts).second) {
      diagnostics.Report(
          odds_io::Problem::kBadInput, source, where,
          "names race " + odds_io::ShownName(row.front()) + " a second time; no race is imported");
      return std::nullopt;
    }
  }
  return names;
}

void NameRace(const RaceNames& names, RaceRecord& race) {
  const auto found = names.find(race.race);
  if (found == names.end()) return;
  ForEachPartSlot(race, [&found](oddsfile::FileKind, auto& part) {
    if (part) part->header.name = found->second;
  });
}

}  // namespace feed
