#include "oddsfile/odds_file_parts.h"

#include <span>
#include <string>
#include <vector>

#include "oddsfile/odds_file_reader.h"

namespace oddsfile {

namespace {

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
      const std::string_view text = file.Text(field.offset - read.offset, field.ScannedWidth());
      const auto slot = static_cast<std::size_t>(field.slot);
      if (field.role == FieldRole::Number) record.numbers[slot] = ConvertOddsInteger(text);
      if (field.role == FieldRole::Odds) record.values[slot] = ConvertOddsReal(text);
    }
  }
  return true;
}

std::vector<OddsRecord> ReadSection(OddsFileReader& file, const SectionLayout& section,
                                    int horses) {
  const std::size_t count = RecordsRead(section, horses);
  const std::vector<ReadSpan> reads = ReadsOf(section);
  std::vector<OddsRecord> records;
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
  return records;
}

}  // namespace

OddsFileParts OddsFilePartsOf(std::string_view fileBytes, FileKind kind) {
  OddsFileReader file = OddsFileReader::OfBytes(fileBytes);
  OddsFileParts parts;
  parts.kind = kind;
  parts.header = ReadOddsFileHeaderFields(file);
  const int horses = LimitHorseCount(parts.header.horseCount);
  const FileLayout& layout = LayoutOf(kind);
  parts.sections.reserve(layout.sections.size());
  for (const SectionLayout& section : layout.sections) {
    parts.sections.push_back(ReadSection(file, section, horses));
  }
  parts.shape = ShapeOfOddsFile(kind, fileBytes);
  return parts;
}

std::optional<OddsFileParts> ReadOddsFileParts(const DosPathIn& dosPath, FileKind kind) {
  const std::optional<std::string> bytes = ReadOddsFileBytes(dosPath, MostOddsFileBytesRead(kind));
  if (!bytes) return std::nullopt;
  return OddsFilePartsOf(*bytes, kind);
}

}  // namespace oddsfile
