#pragma once

// One odds file read into plain parts: its header's fields, each section's
// records as the viewer's reader takes them, and its shape. The file is read
// once, into memory, and everything comes from those bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_header.h"
#include "oddsfile/odds_file_layout.h"
#include "oddsfile/odds_file_shape.h"

namespace oddsfile {

// One record of a section, its fields filled by their role and slot: the
// numbers its combination names (or a pool's code), then its odds values (a
// single odds value, or a range low and high), what they mean, and an
// amount of yen. A layout uses as many of each as it lays out; the rest stay
// 0, and the status blank.
struct OddsRecord {
  std::array<int, kMostRecordNumbers> numbers{};
  std::array<double, kMostRecordValues> values{};
  OddsStatus status = OddsStatus::Given;
  std::int64_t amount = 0;

  bool operator==(const OddsRecord&) const = default;
};

struct OddsFileParts {
  FileKind kind = FileKind::Z;
  OddsFileHeaderFields header;
  // Each section's records in the order of the kind's sections (LayoutOf),
  // as read: a record whose first number is 0 or less is kept, as the
  // viewer's slots keep it.
  std::vector<std::vector<OddsRecord>> sections;
  OddsFileShape shape = OddsFileShape::Whole;

  std::span<const OddsRecord> Records(std::size_t section) const {
    return section < sections.size() ? std::span<const OddsRecord>(sections[section])
                                     : std::span<const OddsRecord>();
  }
};

// The parts of a file's bytes, which must hold the file's first
// MostOddsFileBytesRead bytes (all of a smaller file).
OddsFileParts OddsFilePartsOf(std::string_view fileBytes, FileKind kind);
// The same into `parts`, whose sections' memory is used again: a reader of
// file after file takes no fresh memory for each.
void ReadOddsFilePartsInto(std::string_view fileBytes, FileKind kind, OddsFileParts& parts);
// The same of bytes whose shape is known (ShapeOfOddsFile of these very
// bytes, taken before), which is not worked out again.
void ReadOddsFilePartsInto(std::string_view fileBytes, FileKind kind, OddsFileShape shape,
                           OddsFileParts& parts);

// The records of a file of one section of records, where the reader takes
// every record it reads straight from the bytes (nothing in the header's
// bytes or theirs that a read drops or ends at, and every one there): their
// bytes, one record after another, each `recordBytes` long. Each field's
// text is then at its place in its read (ReadAt), ScannedWidth() bytes of
// it, as ReadOddsFilePartsInto takes it. A reader of its own of a file's
// records starts here. None for any other file; the header is read into
// `header` either way.
struct PlainRecords {
  std::string_view bytes;
  std::size_t count = 0;
  std::size_t recordBytes = 0;
};
std::optional<PlainRecords> PlainRecordsOf(std::string_view fileBytes, FileKind kind,
                                           OddsFileHeaderFields& header);

// The parts of the file at a DOS path, its bytes read once and no more of
// them than the reads can take; none when it cannot be opened.
std::optional<OddsFileParts> ReadOddsFileParts(const DosPathIn& dosPath, FileKind kind);

}  // namespace oddsfile
