#include "history/odds_file_reading.h"

#include <algorithm>
#include <cstdint>

#include "odds/odds.h"
#include "race/race_reading.h"

namespace {

constexpr std::size_t kHeaderSize = 143;
constexpr std::size_t kHorseSlotSize = 18;
constexpr std::size_t kBracketRecordSize = 10;
constexpr std::size_t kQuinellaRecordSize = 12;
constexpr int kBrackets = 8;
constexpr char kCtrlZ = '\x1a';

std::size_t PairsOf(int n) {
  return n < 2 ? 0 : static_cast<std::size_t>(n * (n - 1) / 2);
}

// The history keeps each horse's win and place side by side, in the order
// its stored rows have always had.
std::vector<OddsRow> StoredRows(const ZPart& z) {
  std::vector<OddsRow> rows;
  for (const HorseOdds& h : z.horses) {
    rows.push_back({Bet::Win, h.horse, std::nullopt, h.win, std::nullopt});
    rows.push_back({Bet::Place, h.horse, std::nullopt, h.placeMin, h.placeMax});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back({Bet::BracketQuinella, p.first, p.second, p.odds, std::nullopt});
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

bool HoldsWholeLayout(std::string_view fileBytes, OddsFileKind kind, int horseCount) {
  std::size_t length = 0;
  for (const char byte : fileBytes) {
    if (byte == kCtrlZ) break;
    if (byte != '\r') ++length;
  }
  // A line end after the last record is no part of a record.
  if (length > kHeaderSize && fileBytes.find(kCtrlZ) == std::string_view::npos &&
      fileBytes.back() == '\n') {
    --length;
  }
  if (kind == OddsFileKind::Z) {
    const std::size_t body = kHeaderSize + static_cast<std::size_t>(kHorseSlots) * kHorseSlotSize;
    const int brackets = std::min(horseCount, kBrackets);
    return length >= body + PairsOf(brackets) * kBracketRecordSize &&
           (length - body) % kBracketRecordSize == 0;
  }
  return length >= kHeaderSize + PairsOf(horseCount) * kQuinellaRecordSize &&
         (length - kHeaderSize) % kQuinellaRecordSize == 0;
}
