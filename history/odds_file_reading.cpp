#include "history/odds_file_reading.h"

#include "race/race_reading.h"

namespace {

// The history keeps each horse's win and place side by side, in the order
// its stored rows have always had.
std::vector<OddsRow> StoredRows(const ZPart& z) {
  std::vector<OddsRow> rows;
  for (const HorseOdds& h : z.horses) {
    rows.push_back({oddsfile::Pool::Win, h.horse, std::nullopt, h.win, std::nullopt});
    rows.push_back({oddsfile::Pool::Place, h.horse, std::nullopt, h.placeMin, h.placeMax});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back({oddsfile::Pool::BracketQuinella, p.first, p.second, p.odds, std::nullopt});
  }
  return rows;
}

}  // namespace

std::optional<FileReading> ReadOddsFileRows(std::string_view dosPath, OddsFileKind kind) {
  // The history keeps the texts as they read, U+FFFD and all.
  ReplacedFields replaced;
  FileReading reading;
  reading.kind = kind;
  if (kind == OddsFileKind::Z) {
    const std::optional<ZPart> z = ReadZPart(dosPath, replaced);
    if (!z) return std::nullopt;
    reading.header = z->header;
    reading.rows = StoredRows(*z);
  } else {
    const std::optional<UPart> u = ReadUPart(dosPath, replaced);
    if (!u) return std::nullopt;
    reading.header = u->header;
    reading.rows = OddsRows(*u);
  }
  return reading;
}

OddsLayout LayoutOf(OddsFileKind kind) {
  return kind == OddsFileKind::Z ? OddsLayout::Z : OddsLayout::U;
}
