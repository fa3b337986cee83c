#include "history/odds_file_reading.h"

#include "race/race_reading.h"

namespace history {

namespace {

// The history keeps each horse's win and place side by side, in the order
// its stored rows have always had.
std::vector<OddsRow> StoredRows(oddsfile::FileKind, const ZPart& z) {
  std::vector<OddsRow> rows;
  rows.reserve(2 * z.horses.size() + z.bracketQuinella.size());
  for (const HorseOdds& h : z.horses) {
    rows.push_back(
        {oddsfile::Pool::Win, h.horse, std::nullopt, h.win, std::nullopt, std::nullopt, {}});
    rows.push_back({oddsfile::Pool::Place, h.horse, std::nullopt, h.placeMin, h.placeMax, {}, {}});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back({oddsfile::Pool::BracketQuinella,
                    p.first,
                    p.second,
                    p.odds,
                    std::nullopt,
                    std::nullopt,
                    {}});
  }
  return rows;
}

// Any other part's rows are stored as the race's forms give them.
template <typename Part>
std::vector<OddsRow> StoredRows(oddsfile::FileKind kind, const Part& part) {
  return OddsRows(kind, part);
}

}  // namespace

FileReading ReadingOf(const oddsfile::OddsFileParts& parts) {
  // The history keeps the texts as they read, U+FFFD and all.
  ReplacedFields replaced;
  FileReading reading;
  reading.kind = parts.kind;
  TakePartOf(parts, replaced, [&reading, &parts](const auto& part) {
    reading.header = part.header;
    reading.rows = StoredRows(parts.kind, part);
  });
  return reading;
}

}  // namespace history
