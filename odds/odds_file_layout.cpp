#include "odds/odds_file_layout.h"

#include <algorithm>
#include <array>

#include "catalog/odds_file_reader.h"
#include "host/host_file.h"
#include "odds/odds.h"

namespace {

constexpr std::size_t kHeaderBytes = 143;
constexpr std::size_t kHorseCountOffset = 140;
constexpr std::size_t kHorseCountWidth = 2;
constexpr std::size_t kHorseSlotBytes = 18;
constexpr std::size_t kBracketRecordBytes = 10;
constexpr std::size_t kQuinellaRecordBytes = 12;
constexpr int kMostBrackets = 8;

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kCtrlZ = '\x1a';

// What a file may hold besides its data: a CR before the header's LF and a
// CR LF after the last record; then a Ctrl-Z end mark, which DOS tools of
// the time pad with more Ctrl-Z to the end of a 128-byte record.
constexpr std::size_t kLineEndBytes = 3;
constexpr std::size_t kEndMarkBytes = 128;

constexpr std::size_t kReadChunk = 4096;

// Where a kind's records begin, how long each is and how many fit.
struct Body {
  std::size_t offset;
  std::size_t recordBytes;
  std::size_t mostRecords;
};

Body BodyOf(OddsLayout kind) {
  if (kind == OddsLayout::Z) {
    return {kHeaderBytes + kHorseSlots * kHorseSlotBytes, kBracketRecordBytes, kBracketSlots};
  }
  return {kHeaderBytes, kQuinellaRecordBytes, kQuinellaSlots};
}

std::size_t PairsOf(int n) {
  return n < 2 ? 0 : static_cast<std::size_t>(n * (n - 1) / 2);
}

// The data as the readers deliver them.
std::string DataOf(std::string_view fileBytes) {
  std::string data;
  data.reserve(fileBytes.size());
  for (const char byte : fileBytes) {
    if (byte == kCtrlZ) break;
    if (byte != kCarriageReturn) data += byte;
  }
  return data;
}

}  // namespace

std::size_t MostOddsFileBytes(OddsLayout kind) {
  const Body body = BodyOf(kind);
  return body.offset + body.mostRecords * body.recordBytes + kLineEndBytes + kEndMarkBytes;
}

std::size_t PromisedOddsRecords(OddsLayout kind, int horseCount) {
  // A count outside the format is taken as the readers limit it.
  const int horses = std::clamp(horseCount, 0, static_cast<int>(kHorseSlots));
  return kind == OddsLayout::Z ? PairsOf(std::min(horses, kMostBrackets)) : PairsOf(horses);
}

OddsFileShape ShapeOfOddsFile(OddsLayout kind, std::string_view fileBytes) {
  if (fileBytes.size() > MostOddsFileBytes(kind)) return OddsFileShape::TooLarge;
  const std::string delivered = DataOf(fileBytes);
  std::string_view data = delivered;
  if (data.size() < kHeaderBytes) return OddsFileShape::CutShort;
  // The header's own last byte is its line end; one after the last record is
  // no part of a record.
  if (data.size() > kHeaderBytes && data.back() == kLineFeed) data.remove_suffix(1);

  const Body body = BodyOf(kind);
  if (data.size() < body.offset) return OddsFileShape::CutShort;
  const std::size_t records = (data.size() - body.offset) / body.recordBytes;
  const bool partRecord = (data.size() - body.offset) % body.recordBytes != 0;
  if (records > body.mostRecords || (records == body.mostRecords && partRecord)) {
    return OddsFileShape::TooLarge;
  }
  const int horseCount = ConvertOddsInteger(data.substr(kHorseCountOffset, kHorseCountWidth));
  if (partRecord || records < PromisedOddsRecords(kind, horseCount)) {
    return OddsFileShape::CutShort;
  }
  return OddsFileShape::Whole;
}

std::optional<std::string> ReadOddsFileBytes(std::string_view dosPath, OddsLayout kind) {
  HostFile file = OpenDosFileForReading(dosPath);
  if (!file.IsOpen()) return std::nullopt;
  const std::size_t limit = MostOddsFileBytes(kind) + 1;
  std::string bytes;
  std::array<char, kReadChunk> chunk{};
  while (bytes.size() < limit) {
    const std::size_t got = file.Read(chunk.data(), std::min(chunk.size(), limit - bytes.size()));
    if (got == 0) break;
    bytes.append(chunk.data(), got);
  }
  return bytes;
}
