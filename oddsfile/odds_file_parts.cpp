#include "oddsfile/odds_file_parts.h"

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
      const auto slot = static_cast<std::size_t>(field.slot);
      auto text = [&] { return file.Text(field.offset - read.offset, field.ScannedWidth()); };
      switch (field.role) {
        case FieldRole::Number:
          record.numbers[slot] = ConvertOddsInteger(text());
          break;
        case FieldRole::Odds:
          record.values[slot] = ConvertOddsReal(text());
          break;
        case FieldRole::Status: {
          const std::string_view byte = text();
          if (!byte.empty()) record.status = OddsStatusOfByte(byte.front());
          break;
        }
        case FieldRole::Amount:
          record.amount = ConvertOddsAmount(text());
          break;
        case FieldRole::Text:
        case FieldRole::Separator:
        case FieldRole::Unused:
          break;
      }
    }
  }
  return true;
}

// Reads a section's records into `records`, whose memory is used again.
void ReadSection(OddsFileReader& file, const SectionLayout& section, int horses,
                 std::vector<OddsRecord>& records) {
  const std::size_t count = RecordsRead(section, horses);
  const std::vector<ReadSpan> reads = ReadsOf(section);
  records.clear();
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    OddsRecord record;
    if (!ReadRecord(file, section, reads, record)) break;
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
  OddsFileReader file = OddsFileReader::OfBytes(fileBytes);
  parts.kind = kind;
  parts.header = ReadOddsFileHeaderFields(file);
  const int horses = LimitHorseCount(parts.header.horseCount);
  const FileLayout& layout = LayoutOf(kind);
  parts.sections.resize(layout.sections.size());
  for (std::size_t i = 0; i < layout.sections.size(); ++i) {
    ReadSection(file, layout.sections[i], horses, parts.sections[i]);
  }
  parts.shape = ShapeOfOddsFile(kind, fileBytes);
}

std::optional<OddsFileParts> ReadOddsFileParts(const DosPathIn& dosPath, FileKind kind) {
  const std::optional<std::string> bytes = ReadOddsFileBytes(dosPath, MostOddsFileBytesRead(kind));
  if (!bytes) return std::nullopt;
  return OddsFilePartsOf(*bytes, kind);
}

}  // namespace oddsfile
