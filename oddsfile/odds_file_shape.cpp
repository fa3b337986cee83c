#include "oddsfile/odds_file_shape.h"

#include <algorithm>
#include <span>
#include <vector>

#include "host/host_file.h"
#include "oddsfile/odds_file_layout.h"
#include "oddsfile/odds_file_reader.h"

namespace oddsfile {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kCtrlZ = '\x1a';

// What a file may hold besides its data: a CR before the header's LF and a
// CR LF after the last record; then a Ctrl-Z end mark, which DOS tools of
// the time pad with more Ctrl-Z to the end of a 128-byte record.
constexpr std::size_t kLineEndBytes = 3;
constexpr std::size_t kEndMarkBytes = 128;
// A read whose last byte is a carriage return takes one byte more.
constexpr std::size_t kCarriedByte = 1;

constexpr std::size_t kFirstRead = 4096;
constexpr std::size_t kMostRead = 64 * 1024;

// The bytes taken as OddsFileReader takes them (odds_file_reader.h): a read
// of n takes n bytes and drops their carriage returns, but takes the byte
// after a carriage return that comes last; a Ctrl-Z ends the data.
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
    // Whole and without a carriage return, a read delivers all it takes.
    // Where the next carriage return lies is looked for again only once a
    // read has passed it, not at every read.
    if (text == nullptr && bytes_.size() - at_ >= count) {
      if (at_ > nextReturn_) nextReturn_ = bytes_.find(kCarriageReturn, at_);
      if (nextReturn_ == std::string_view::npos || at_ + count <= nextReturn_) {
        at_ += count;
        return {true, count};
      }
    }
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

  // Nothing left but a line end: the end of the last record.
  bool AtEnd() const {
    std::string_view rest = bytes_.substr(at_);
    if (!rest.empty() && rest.back() == kLineFeed) rest.remove_suffix(1);
    return rest.find_first_not_of(kCarriageReturn) == std::string_view::npos;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t nextReturn_ = bytes_.find(kCarriageReturn);
};

// The horse count as the header reader converts it; none when cut.
std::optional<int> TakeHeader(ReadWalk& walk) {
  const std::span<const FieldLayout> fields = HeaderFields();
  const FieldLayout& count = HeaderFieldLayout(HeaderField::HorseCount);
  int horseCount = 0;
  const std::size_t reads = ReadCount(fields);
  for (std::size_t r = 0; r < reads; ++r) {
    const ReadSpan read = ReadAt(fields, HeaderWidth(), r);
    std::string text;
    if (!walk.Take(read.width, &text).whole) return std::nullopt;
    if (&read.fields.front() == &count) horseCount = ConvertOddsInteger(text);
  }
  return horseCount;
}

// The widths of a section's reads, worked out once for all its records.
std::vector<std::size_t> ReadWidths(const SectionLayout& section) {
  std::vector<std::size_t> widths(ReadCount(section.fields));
  for (std::size_t r = 0; r < widths.size(); ++r) {
    widths[r] = ReadAt(section.fields, section.recordWidth, r).width;
  }
  return widths;
}

// One record's reads, each whole; false where the record is cut or its
// first read ends the section.
bool TakeRecord(ReadWalk& walk, const SectionLayout& section, std::span<const std::size_t> widths) {
  for (std::size_t r = 0; r < widths.size(); ++r) {
    const ReadWalk::Taken taken = walk.Take(widths[r]);
    if (!taken.whole) return false;
    if (r == 0 && section.end == SectionEnd::ShortFirstRead && taken.delivered < widths[r]) {
      return false;
    }
  }
  return true;
}

std::size_t MostReadBytes(std::span<const FieldLayout> fields, std::size_t width) {
  return width + ReadCount(fields) * kCarriedByte;
}

}  // namespace

std::size_t MostOddsFileBytes(FileKind kind) {
  std::size_t body = 0;
  for (const SectionLayout& section : LayoutOf(kind).sections) {
    body += section.capacity * section.recordWidth;
  }
  return HeaderWidth() + body + kLineEndBytes + kEndMarkBytes;
}

std::size_t MostOddsFileBytesRead(FileKind kind) {
  std::size_t most = MostReadBytes(HeaderFields(), HeaderWidth());
  for (const SectionLayout& section : LayoutOf(kind).sections) {
    most += section.capacity * MostReadBytes(section.fields, section.recordWidth);
  }
  return std::max(most, MostOddsFileBytes(kind) + 1);
}

std::size_t PromisedOddsRecords(FileKind kind, int horseCount) {
  std::size_t promised = 0;
  for (const SectionLayout& section : LayoutOf(kind).sections) {
    // Slots filled or not are not records of odds a header promises.
    if (section.promise != Promise::EverySlot) promised += RecordsPromised(section, horseCount);
  }
  return promised;
}

OddsFileShape ShapeOfOddsFile(FileKind kind, std::string_view fileBytes) {
  if (fileBytes.size() > MostOddsFileBytes(kind)) return OddsFileShape::TooLarge;
  ReadWalk walk(fileBytes);
  const std::optional<int> count = TakeHeader(walk);
  if (!count) return OddsFileShape::CutShort;
  // A count outside the format is taken as the readers limit it.
  const int horses = std::clamp(*count, 0, kMostHorses);
  bool short_ = false;
  for (const SectionLayout& section : LayoutOf(kind).sections) {
    const std::vector<std::size_t> widths = ReadWidths(section);
    if (section.count == RecordCount::HorseSlots) {
      // Every slot is there: the horses' field by field, the rest whole.
      const std::size_t filled = RecordsRead(section, horses);
      for (std::size_t i = 0; i < section.capacity; ++i) {
        const bool whole =
            i < filled ? TakeRecord(walk, section, widths) : walk.Take(section.recordWidth).whole;
        if (!whole) return OddsFileShape::CutShort;
      }
      continue;
    }
    // Records whole until the data end, at most the section's.
    const std::size_t most = MostRecords(section, horses);
    std::size_t records = 0;
    for (; records < most && !walk.AtEnd(); ++records) {
      if (!TakeRecord(walk, section, widths)) return OddsFileShape::CutShort;
    }
    short_ = short_ || records < RecordsPromised(section, horses);
  }
  if (!walk.AtEnd()) return OddsFileShape::TooLarge;
  return short_ ? OddsFileShape::CutShort : OddsFileShape::Whole;
}

std::optional<std::string> ReadOddsFileBytes(const DosPathIn& dosPath, FileKind kind) {
  return ReadOddsFileBytes(dosPath, MostOddsFileBytes(kind) + 1);
}

std::optional<std::string> ReadOddsFileBytes(const DosPathIn& dosPath, std::size_t most) {
  std::string bytes;
  if (!ReadOddsFileBytesInto(dosPath, most, bytes)) return std::nullopt;
  return bytes;
}

bool ReadOddsFileBytesInto(const DosPathIn& dosPath, std::size_t most, std::string& bytes) {
  bytes.clear();
  HostFile file = OpenDosFileForReading(dosPath);
  if (!file.IsOpen()) return false;
  // Read straight into the string, each read as large as what came before
  // (up to a bound): a file of thousands of records is a few reads, not one
  // for every 4 KB and a copy, and a small file costs no large buffer.
  std::size_t size = 0;
  while (size < most) {
    const std::size_t wanted = std::min({std::max(kFirstRead, size), kMostRead, most - size});
    bytes.resize(size + wanted);
    const std::size_t got = file.Read(bytes.data() + size, wanted);
    size += got;
    if (got == 0) break;
  }
  bytes.resize(size);
  return true;
}

}  // namespace oddsfile
