#include "odds/odds_file_layout.h"

#include <algorithm>
#include <array>

#include "catalog/odds_file_reader.h"
#include "host/host_file.h"
#include "odds/odds.h"

namespace {

constexpr std::size_t kHeaderBytes = 143;
constexpr std::size_t kHorseSlotBytes = 18;
constexpr std::size_t kBracketRecordBytes = 10;
constexpr std::size_t kQuinellaRecordBytes = 12;

// The reads the readers make, in order: the header's fields (the horse
// count is the second last), a horse's fields, a skipped horse slot, a
// bracket record's (the first read ends the section when it is short) and
// a quinella record.
constexpr std::array<std::size_t, 15> kHeaderReads = {4, 2, 2, 20, 4,  4, 2, 2,
                                                      2, 2, 2, 2,  92, 2, 1};
constexpr std::size_t kHorseCountRead = 13;
constexpr std::array<std::size_t, 4> kHorseReads = {2, 6, 5, 5};
constexpr std::array<std::size_t, 3> kBracketReads = {3, 1, 6};

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kCtrlZ = '\x1a';

// What a file may hold besides its data: a CR before the header's LF and a
// CR LF after the last record; then a Ctrl-Z end mark, which DOS tools of
// the time pad with more Ctrl-Z to the end of a 128-byte record.
constexpr std::size_t kLineEndBytes = 3;
constexpr std::size_t kEndMarkBytes = 128;

constexpr std::size_t kReadChunk = 4096;

std::size_t PairsOf(int n) {
  return n < 2 ? 0 : static_cast<std::size_t>(n * (n - 1) / 2);
}

// The bytes taken as OddsFileReader takes them (catalog/odds_file_reader.h):
// a read of n takes n bytes and drops their carriage returns, but takes the
// byte after a carriage return that comes last; a Ctrl-Z ends the data.
class ReadWalk {
 public:
  explicit ReadWalk(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find(kCtrlZ))) {}

  struct Taken {
    bool whole = false;  // every byte of the read was there
    std::size_t delivered = 0;
  };

  // One read of `count` bytes (at most the reader's buffer); `text` gets
  // what it delivers when given.
  Taken Take(std::size_t count, std::string* text = nullptr) {
    Taken taken;
    for (std::size_t i = 0; i < count; ++i) {
      if (at_ >= bytes_.size()) return taken;
      char byte = bytes_[at_++];
      if (byte == kCarriageReturn) {
        if (i + 1 < count) continue;
        if (at_ >= bytes_.size()) return taken;
        byte = bytes_[at_++];
      }
      ++taken.delivered;
      if (text != nullptr) *text += byte;
    }
    taken.whole = true;
    return taken;
  }

  template <std::size_t N>
  bool TakeAll(const std::array<std::size_t, N>& reads) {
    return std::all_of(reads.begin(), reads.end(),
                       [this](std::size_t count) { return Take(count).whole; });
  }

  // Nothing left but a line end: the end of the last record.
  bool AtEnd() const {
    std::string_view rest = bytes_.substr(at_);
    if (!rest.empty() && rest.back() == kLineFeed) rest.remove_suffix(1);
    return rest.find_first_not_of(kCarriageReturn) == std::string_view::npos;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The horse count as the header reader converts it; 0 when cut.
std::optional<int> TakeHeader(ReadWalk& walk) {
  int horseCount = 0;
  for (std::size_t i = 0; i < kHeaderReads.size(); ++i) {
    std::string text;
    if (!walk.Take(kHeaderReads[i], &text).whole) return std::nullopt;
    if (i == kHorseCountRead) horseCount = ConvertOddsInteger(text);
  }
  return horseCount;
}

// The records taken whole until the data end, at most `most`; none when a
// record is cut or more follow than the layout holds.
template <typename TakeRecord>
OddsFileShape TakeRecords(ReadWalk& walk, std::size_t most, std::size_t promised,
                          TakeRecord takeRecord) {
  std::size_t records = 0;
  for (; records < most && !walk.AtEnd(); ++records) {
    if (!takeRecord()) return OddsFileShape::CutShort;
  }
  if (!walk.AtEnd()) return OddsFileShape::TooLarge;
  return records < promised ? OddsFileShape::CutShort : OddsFileShape::Whole;
}

}  // namespace

std::size_t MostOddsFileBytes(OddsLayout kind) {
  const std::size_t body = kind == OddsLayout::Z
                               ? kHorseSlots * kHorseSlotBytes + kBracketSlots * kBracketRecordBytes
                               : kQuinellaSlots * kQuinellaRecordBytes;
  return kHeaderBytes + body + kLineEndBytes + kEndMarkBytes;
}

std::size_t PromisedOddsRecords(OddsLayout kind, int horseCount) {
  // A count outside the format is taken as the readers limit it.
  const int horses = std::clamp(horseCount, 0, static_cast<int>(kHorseSlots));
  return kind == OddsLayout::Z ? 0 : PairsOf(horses);
}

OddsFileShape ShapeOfOddsFile(OddsLayout kind, std::string_view fileBytes) {
  if (fileBytes.size() > MostOddsFileBytes(kind)) return OddsFileShape::TooLarge;
  ReadWalk walk(fileBytes);
  const std::optional<int> count = TakeHeader(walk);
  if (!count) return OddsFileShape::CutShort;
  const int horses = std::clamp(*count, 0, static_cast<int>(kHorseSlots));
  const std::size_t promised = PromisedOddsRecords(kind, horses);
  if (kind == OddsLayout::U) {
    return TakeRecords(walk, kQuinellaSlots, promised,
                       [&walk] { return walk.Take(kQuinellaRecordBytes).whole; });
  }
  for (int i = 0; i < kHorseSlots; ++i) {
    const bool whole = i < horses ? walk.TakeAll(kHorseReads) : walk.Take(kHorseSlotBytes).whole;
    if (!whole) return OddsFileShape::CutShort;
  }
  return TakeRecords(walk, kBracketSlots, promised, [&walk] {
    // The reader ends its bracket section at a first read that delivers
    // fewer than its bytes, as one holding a carriage return does.
    const ReadWalk::Taken first = walk.Take(kBracketReads[0]);
    return first.whole && first.delivered == kBracketReads[0] &&
           walk.Take(kBracketReads[1]).whole && walk.Take(kBracketReads[2]).whole;
  });
}

std::optional<std::string> ReadOddsFileBytes(const DosPathIn& dosPath, OddsLayout kind) {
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
