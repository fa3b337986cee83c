/*
 * Splits the text given to import into races and turns each into a record. SplitRaceInput tells
 * the form by the header row or by the first character that is not blank, and sets either json or
 * csv in each InputRace. TakeRace and PlaceOf then go by which of the two is set.
 */
#include "cli/race_input.h"

#include "cli/diagnostics.h"
#include "cli/odds_file_writer.h"

namespace odds_io {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kWhiteSpace = " \t\r\n";

// The text may be a piece of the file, so places are worked out in the whole file. A piece that
// starts at offset 40 and fails at its byte 3 gives offset 42.
Json Parse(std::string_view text, std::size_t offsetInFile, std::string_view file) {
  // nlohmann's message without its "[json.exception...] " tag and, for a
  // syntax error, without the place it gives in its own terms.
  auto reason = [](const Json::exception& error, bool lastPartOnly) {
    std::string what = error.what();
    if (const std::size_t tag = what.find("] ");
        what.starts_with("[") && tag != std::string::npos) {
      what = what.substr(tag + 2);
    }
    const std::size_t colon = what.rfind(": ");
    if (lastPartOnly && colon != std::string::npos) what = what.substr(colon + 2);
    return what;
  };
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& error) {
    // The byte the parser stopped at, counted from 1.
    const std::size_t at = error.byte > 0 ? error.byte - 1 : 0;
    throw LocatedError(TextPlace(file, offsetInFile + at),
                       "malformed JSON: " + reason(error, true));
  } catch (const Json::exception& error) {
    // A number beyond a double's range: the message quotes it, the place is
    // where its text begins.
    throw LocatedError(TextPlace(file, offsetInFile),
                       "JSON that cannot be read: " + reason(error, false));
  }
}

std::vector<InputRace> JsonLines(std::string_view text) {
  std::vector<InputRace> races;
  std::size_t start = 0;
  int line = 1;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view content = text.substr(start, end - start);
    // Blank lines are skipped but still counted, so the numbers match the file.
    if (content.find_first_not_of(kWhiteSpace) != std::string_view::npos) {
      races.push_back({"line " + std::to_string(line), Parse(content, start, text), std::nullopt});
    }
    start = end + 1;
    ++line;
  }
  return races;
}

}  // namespace

std::vector<InputRace> SplitRaceInput(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) throw LocatedError("line 1", "holds no races");
  // Looks at the very start of the text, so a header row after a blank line does not count as CSV.
  if (LooksLikeCsv(text)) {
    std::vector<InputRace> races;
    for (CsvRace& race : ReadCsvRaces(text)) {
      races.push_back({"line " + std::to_string(race.firstLine), std::nullopt, std::move(race)});
    }
    return races;
  }
  if (text[first] == '[') {
    const Json all = Parse(text, 0, text);
    std::vector<InputRace> races;
    // An empty array gives no races and no error. Elements that are not objects are refused later,
    // each by itself, in RaceFromJson.
    for (std::size_t i = 0; i < all.size(); ++i) {
      races.push_back({"[" + std::to_string(i) + "]", all[i], std::nullopt});
    }
    return races;
  }
  if (text[first] == '{') {
    if (Json::accept(text)) return {{"", Parse(text, 0, text), std::nullopt}};
    // More than one value: JSON lines, when the first line is one by itself.
    std::size_t lineEnd = text.find('\n', first);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    if (Json::accept(text.substr(first, lineEnd - first))) return JsonLines(text);
    // Neither the whole text nor its first line is valid JSON, as when an object over several
    // lines has a mistake. Parsing again throws the error with its place.
    Parse(text, 0, text);
  }
  throw LocatedError(TextPlace(text, first),
                     "neither JSON (an object, an array of them or one per line) nor CSV with "
                     "the header row");
}

RaceRecord TakeRace(const InputRace& input) {
  // Gives a copy, so the input keeps its line numbers for PlaceOf.
  if (input.csv) return input.csv->race;
  return RaceFromJson(*input.json);
}

std::string PlaceOf(const InputRace& input, const FieldRef& ref) {
  if (input.csv) return CsvPlaceOf(*input.csv, ref);
  const std::string path = FieldPath(ref);
  if (input.where.empty()) return path;
  if (path.empty()) return input.where;
  return input.where + ": " + path;
}

}  // namespace odds_io
