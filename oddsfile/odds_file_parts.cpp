#include "oddsfile/odds_file_parts.h"

#include <initializer_list>
#include <string>

#include "oddsfile/odds_file_reader.h"

namespace oddsfile {

namespace {

// The reads of a section's records, worked out once for all of them.
std::vector<ReadSpan> ReadsOf(const SectionLayout& section) {
  std::vector<ReadSpan> reads(ReadCount(section.fields));
  for (std::size_t r = 0; r < reads.size(); ++r) {
    reads[r] = ReadAt(section.fields, section.recordWidth, r);
  }
  return reads;
}

// A record's fields as its reads deliver them whole: each field's text is
// the bytes at its place in its read. A section whose fields' texts all lie
// within their reads can be read so straight from a record's bytes.
bool EveryTextInItsRead(std::span<const ReadSpan> reads) {
  for (const ReadSpan& read : reads) {
    if (read.width > OddsFileReader::kBufferSize) return false;
    for (const FieldLayout& field : read.fields) {
      if (field.offset - read.offset + field.ScannedWidth() > read.width) return false;
    }
  }
  return true;
}

std::size_t BytesReadOf(std::span<const ReadSpan> reads) {
  std::size_t bytes = 0;
  for (const ReadSpan& read : reads) bytes += read.width;
  return bytes;
}

// One field's value into the record, from its text as a read gave it.
void Take(const FieldLayout& field, std::string_view text, OddsRecord& record) {
  const auto slot = static_cast<std::size_t>(field.slot);
  switch (field.role) {
    case FieldRole::Number:
      record.numbers[slot] = ConvertOddsInteger(text);
      break;
    case FieldRole::Odds:
      record.values[slot] = ConvertOddsReal(text);
      break;
    case FieldRole::Status:
      if (!text.empty()) record.status = OddsStatusOfByte(text.front());
      break;
    case FieldRole::Amount:
      record.amount = ConvertOddsAmount(text);
      break;
    case FieldRole::Text:
    case FieldRole::Separator:
    case FieldRole::Unused:
      break;
  }
}

// A record from the bytes its reads would deliver whole (TakePlain), as
// ReadRecord would read it from them.
void ReadPlainRecord(std::span<const ReadSpan> reads, std::string_view bytes, OddsRecord& record) {
  std::size_t start = 0;
  for (const ReadSpan& read : reads) {
    for (const FieldLayout& field : read.fields) {
      Take(field, bytes.substr(start + field.offset - read.offset, field.ScannedWidth()), record);
    }
    start += read.width;
  }
}

// Reads one record field by field; false, with nothing taken, when its first
// read ends the section.
bool ReadRecord(OddsFileReader& file, const SectionLayout& section, std::span<const ReadSpan> reads,
                OddsRecord& record) {
  for (std::size_t r = 0; r < reads.size(); ++r) {
    const ReadSpan& read = reads[r];
    const std::size_t delivered = file.Read(read.width);
    if (r == 0) {
      if (section.end == SectionEnd::ShortFirstRead && delivered < read.width) return false;
      if (section.end == SectionEnd::EmptyRead && delivered == 0) return false;
    }
    for (const FieldLayout& field : read.fields) {
      if (field.role == FieldRole::Text || field.role == FieldRole::Separator ||
          field.role == FieldRole::Unused) {
        continue;
      }
      Take(field, file.Text(field.offset - read.offset, field.ScannedWidth()), record);
    }
  }
  return true;
}

// Reads a section's records into `records`, whose memory is used again.
void ReadSection(OddsFileReader& file, const SectionLayout& section, int horses,
                 std::vector<OddsRecord>& records) {
  const std::size_t count = RecordsRead(section, horses);
  const std::vector<ReadSpan> reads = ReadsOf(section);
  // Records whose reads would each deliver all they ask, nothing dropped or
  // cut, are read straight from their bytes; any other as the reads take it.
  const bool plain = EveryTextInItsRead(reads);
  const std::size_t recordBytes = BytesReadOf(reads);
  records.clear();
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    OddsRecord record;
    if (const std::optional<std::string_view> bytes =
            plain ? file.TakePlain(recordBytes) : std::nullopt) {
      ReadPlainRecord(reads, *bytes, record);
    } else if (!ReadRecord(file, section, reads, record)) {
      break;
    }
    records.push_back(record);
  }
  // The slots of horses the race has not are passed over whole.
  if (section.count == RecordCount::HorseSlots) {
    for (std::size_t i = count; i < section.capacity; ++i) file.Read(section.recordWidth);
  }
}

}  // namespace

OddsFileParts OddsFilePartsOf(std::string_view fileBytes, FileKind kind) {
  OddsFileParts parts;
  ReadOddsFilePartsInto(fileBytes, kind, parts);
  return parts;
}

void ReadOddsFilePartsInto(std::string_view fileBytes, FileKind kind, OddsFileParts& parts) {
  ReadOddsFilePartsInto(fileBytes, kind, ShapeOfOddsFile(kind, fileBytes), parts);
}

void ReadOddsFilePartsInto(std::string_view fileBytes, FileKind kind, OddsFileShape shape,
                           OddsFileParts& parts) {
  OddsFileReader file = OddsFileReader::OfBytes(fileBytes);
  parts.kind = kind;
  parts.header = ReadOddsFileHeaderFields(file);
  const int horses = LimitHorseCount(parts.header.horseCount);
  const FileLayout& layout = LayoutOf(kind);
  parts.sections.resize(layout.sections.size());
  for (std::size_t i = 0; i < layout.sections.size(); ++i) {
    ReadSection(file, layout.sections[i], horses, parts.sections[i]);
  }
  parts.shape = shape;
}

std::optional<PlainRecords> PlainRecordsOf(std::string_view fileBytes, FileKind kind,
                                           OddsFileHeaderFields& header) {
  OddsFileReader file = OddsFileReader::OfBytes(fileBytes);
  header = ReadOddsFileHeaderFields(file);
  const FileLayout& layout = LayoutOf(kind);
  if (layout.sections.size() != 1) return std::nullopt;
  const SectionLayout& section = layout.sections.front();
  if (section.count == RecordCount::HorseSlots) return std::nullopt;
  const std::vector<ReadSpan> reads = ReadsOf(section);
  if (!EveryTextInItsRead(reads)) return std::nullopt;
  // The header's reads end where their widths do when no byte of them is
  // dropped or ends the data.
  const std::span<const FieldLayout> headerFields = HeaderFields();
  std::size_t headerBytes = 0;
  for (std::size_t r = 0; r < ReadCount(headerFields); ++r) {
    headerBytes += ReadAt(headerFields, HeaderWidth(), r).width;
  }
  const auto holds = [](std::string_view bytes, std::initializer_list<char> any) {
    for (const char c : any) {
      if (bytes.find(c) != std::string_view::npos) return true;
    }
    return false;
  };
  constexpr char kCarriageReturn = 13;
  constexpr char kCtrlZ = 26;
  if (fileBytes.size() < headerBytes ||
      holds(fileBytes.substr(0, headerBytes), {kCarriageReturn, kCtrlZ})) {
    return std::nullopt;
  }
  PlainRecords plain;
  plain.count = RecordsRead(section, LimitHorseCount(header.horseCount));
  plain.recordBytes = BytesReadOf(reads);
  if (fileBytes.size() - headerBytes < plain.count * plain.recordBytes) return std::nullopt;
  plain.bytes = fileBytes.substr(headerBytes, plain.count * plain.recordBytes);
  if (holds(plain.bytes, {kCarriageReturn, kCtrlZ, '\0'})) return std::nullopt;
  return plain;
}

std::optional<OddsFileParts> ReadOddsFileParts(const DosPathIn& dosPath, FileKind kind) {
  const std::optional<std::string> bytes = ReadOddsFileBytes(dosPath, MostOddsFileBytesRead(kind));
  if (!bytes) return std::nullopt;
  return OddsFilePartsOf(*bytes, kind);
}

}  // namespace oddsfile
