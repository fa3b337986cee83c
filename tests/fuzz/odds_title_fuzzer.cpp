// An odds file of any bytes: its catalogue title, and its parts read as every
// kind of file. The writer either refuses those parts or lays them out so
// that they read back the same (whole where the file was whole), and a cut
// of what it wrote reads as the beginning of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/odds_file_header.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_layout.h"
#include "oddsfile/odds_file_parts.h"
#include "oddsfile/odds_file_shape.h"
#include "oddsfile/odds_file_writer.h"
#include "tests/fuzz/fuzz_support.h"
#include "text/cp932_text.h"

namespace {

using oddsfile::FileKind;
using oddsfile::HeaderField;
using oddsfile::OddsFileParts;
using oddsfile::OddsFileShape;

// The widest title the format can give: a 4-byte place name, the short date
// "%2d月%2d日" and the race number "%2dＲ" of any 16-bit numbers, and a
// 28-byte name part, with their blanks.
constexpr std::size_t kWidestTitle = 4 + 1 + (6 + 2 + 6 + 2) + 1 + (6 + 2) + 1 + 28;

constexpr std::array kNumberFields = {
    HeaderField::Year,    HeaderField::Month,      HeaderField::Day,
    HeaderField::Meeting, HeaderField::MeetingDay, HeaderField::Race,
    HeaderField::Hour,    HeaderField::Minute,     HeaderField::HorseCount};
constexpr std::array kTextFields = {HeaderField::Place, HeaderField::NamePart1,
                                    HeaderField::NamePart2, HeaderField::NameRest};

// A header's numbers as the reader gave them and its texts in UTF-8, as the
// writer takes them; `replaced` when a text held bytes of no character.
struct Header {
  std::array<int, kNumberFields.size()> numbers{};
  std::array<std::string, kTextFields.size()> texts;
  bool replaced = false;

  bool operator==(const Header& other) const {
    return numbers == other.numbers && texts == other.texts;
  }
};

Header HeaderOf(const oddsfile::OddsFileHeaderFields& h) {
  Header header;
  header.numbers = {h.year, h.month, h.day,    h.meeting,   h.meetingDay,
                    h.race, h.hour,  h.minute, h.horseCount};
  const std::array<std::string_view, kTextFields.size()> bytes = {
      h.place.view(), h.namePart1.view(), h.namePart2.view(), h.nameRest.view()};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    header.texts[i] = text::DecodeCp932(bytes[i], header.replaced);
  }
  return header;
}

oddsfile::HeaderValues ValuesOf(const Header& header) {
  oddsfile::HeaderValues values;
  for (std::size_t i = 0; i < kNumberFields.size(); ++i) {
    values.Number(kNumberFields[i]) = header.numbers[i];
  }
  for (std::size_t i = 0; i < kTextFields.size(); ++i)
    values.Text(kTextFields[i]) = header.texts[i];
  return values;
}

// The records of a cut file are those of the whole up to the cut, the one
// it falls in perhaps only in part, then none or empty slots (a Z file's
// horses are read slot by slot whatever the data).
void CheckBeginning(const OddsFileParts& cut, const OddsFileParts& whole) {
  FUZZ_CHECK(cut.sections.size() == whole.sections.size());
  for (std::size_t s = 0; s < cut.sections.size(); ++s) {
    const auto& records = cut.sections[s];
    FUZZ_CHECK(records.size() <= whole.sections[s].size());
    std::size_t r = 0;
    while (r < records.size() && records[r] == whole.sections[s][r]) ++r;
    for (++r; r < records.size(); ++r) FUZZ_CHECK(records[r] == oddsfile::OddsRecord{});
  }
}

void RoundTrip(std::string_view bytes, FileKind kind) {
  const OddsFileParts read = oddsfile::OddsFilePartsOf(bytes, kind);
  FUZZ_CHECK(read.kind == kind);
  FUZZ_CHECK(read.sections.size() == oddsfile::LayoutOf(kind).sections.size());
  FUZZ_CHECK(read.shape == oddsfile::ShapeOfOddsFile(kind, bytes));
  const Header header = HeaderOf(read.header);
  std::string written;
  try {
    written = oddsfile::OddsFileBytes(kind, ValuesOf(header), read.sections);
  } catch (const oddsfile::Refusal&) {
    return;  // values no file of the kind holds exactly, said so
  }
  FUZZ_CHECK(written.size() <= oddsfile::MostOddsFileBytes(kind));
  const OddsFileParts again = oddsfile::OddsFilePartsOf(written, kind);
  FUZZ_CHECK(again.sections == read.sections);
  if (!header.replaced) FUZZ_CHECK(HeaderOf(again.header) == header);
  FUZZ_CHECK(again.shape != OddsFileShape::TooLarge);
  if (read.shape == OddsFileShape::Whole) FUZZ_CHECK(again.shape == OddsFileShape::Whole);

  // Cut where the file's last byte says, anywhere from nothing to all of it.
  constexpr std::size_t kByteValues = 256;
  const std::size_t last = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes.back());
  const std::string_view cut =
      std::string_view(written).substr(0, written.size() * last / (kByteValues - 1));
  const OddsFileParts cutParts = oddsfile::OddsFilePartsOf(cut, kind);
  CheckBeginning(cutParts, again);
  if (cut.size() < oddsfile::HeaderWidth()) FUZZ_CHECK(cutParts.shape == OddsFileShape::CutShort);
  FUZZ_CHECK(cutParts.shape != OddsFileShape::TooLarge);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile("ZO1.QXT", bytes);
  TitleText title;
  FUZZ_CHECK(ReadOddsFileTitle(fuzz::WorkDir().c_str(), "ZO1.QXT", title) == 1);
  FUZZ_CHECK(title.size() <= kWidestTitle);
  for (const FileKind kind : oddsfile::kEveryFileKind) RoundTrip(bytes, kind);
  return 0;
}
