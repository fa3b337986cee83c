/*
 * Reads a CSV of race names into a map and puts those names into a race's parts. ReadRaceNames is
 * all or nothing: the first bad row is reported and ends the reading with nullopt, so a caller
 * never gets half a list. NameRace then looks a race up in the finished map by its base name.
 */
#include "feed/race_names.h"

#include <iterator>
#include <string>
#include <vector>

#include "forms/csv_records.h"

namespace feed {

namespace {

constexpr std::string_view kHeaderCell = "race";

}  // namespace

std::optional<RaceNames> ReadRaceNames(std::istream& in, std::string_view source,
                                       odds_io::Diagnostics& diagnostics) {
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<odds_io::CsvRecord> rows;
  try {
    odds_io::CsvRecordParser parser;
    // Turns false at the first piece the parser does not take whole, which ends the loop before
    // more text is fed.
    bool parsed = true;
    // A line at a time, so that each row knows the line it began on.
    for (std::string_view rest = text; parsed && !rest.empty();) {
      const std::size_t end = rest.find('\n');
      // A last line without a line end has end at npos, and substr then takes all that is left.
      const std::string_view line = rest.substr(0, end == std::string_view::npos ? end : end + 1);
      rest.remove_prefix(line.size());
      parsed = parser.Feed(line) == line.size();
    }
    // Finish runs only if every line was taken. It is still needed then, since an open quote shows
    // only at the end of the text.
    if (!parsed || !parser.Finish()) {
      diagnostics.Report(odds_io::Problem::kBadInput, source, "",
                         "is not CSV (a quote left open or stray); no race is imported");
      return std::nullopt;
    }
    // Taken out here because the parser, which owns the records, is destroyed at the end of the
    // try block.
    rows = std::move(parser.records());
  } catch (const odds_io::LocatedError&) {
    diagnostics.Report(odds_io::Problem::kFileError, source, "", "could not be read");
    return std::nullopt;
  }
  RaceNames names;
  for (const odds_io::CsvRecord& record : rows) {
    const std::vector<std::string>& row = record.fields;
    if (row.empty()) continue;
    if (record.line == 1 && row.front() == kHeaderCell) continue;
    const std::string where = "line " + std::to_string(record.line);
    if (row.size() > kNameParts + 1) {
      diagnostics.Report(odds_io::Problem::kBadInput, source, where,
                         "has " + std::to_string(row.size()) +
                             " cells; a row is a base name and at most three name texts; no "
                             "race is imported");
      return std::nullopt;
    }
    // Cells the row lacks stay empty strings: a row of a base name and one text fills parts[0]
    // only.
    std::array<std::string, kNameParts> parts;
    for (std::size_t i = 1; i < row.size(); ++i) parts[i - 1] = row[i];
    // emplace leaves an entry that is already there untouched and says so in second, which is how
    // a repeated base name is caught.
    if (!names.emplace(row.front(), parts).second) {
      diagnostics.Report(
          odds_io::Problem::kBadInput, source, where,
          "names race " + odds_io::ShownName(row.front()) + " a second time; no race is imported");
      return std::nullopt;
    }
  }
  return names;
}

// The base name must match exactly, case included. A race that is not in the map keeps the names
// it has; for one that is, every text is replaced, by an empty one too.
void NameRace(const RaceNames& names, RaceRecord& race) {
  const auto found = names.find(race.race);
  if (found == names.end()) return;
  ForEachPartSlot(race, [&found](oddsfile::FileKind, auto& part) {
    // A race need not have every kind of part, so empty slots are passed over.
    if (part) part->header.name = found->second;
  });
}

}  // namespace feed
