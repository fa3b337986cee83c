#include "catalog/odds_file_header.h"

#include <array>
#include <charconv>

#include "oddsfile/odds_file_layout.h"
#include "oddsfile/odds_file_reader.h"
#include "text/sjis_literal.h"

using text::FixedText;
using text::ToSjis;

namespace {

// The title reads "<place> <month>月<day>日 <race>Ｒ <name>", each number
// right-aligned in two columns.
constexpr auto kMonth = ToSjis("月");
constexpr auto kDay = ToSjis("日");
constexpr auto kRaceMark = ToSjis("Ｒ");
constexpr std::size_t kTitleNumberWidth = 2;
constexpr auto kLongDate = ToSjis("%4d年%2d月%2d日");
constexpr auto kHeadline = ToSjis("%s %s %d回 %d日 %2dレース [%2d時%2d分現在]");

// The headline's race name: the part of the name area the viewer shows.
constexpr std::size_t kRaceNameWidth = 70;

using oddsfile::ConvertOddsInteger;
using oddsfile::HeaderField;
using oddsfile::HeaderFieldLayout;
using oddsfile::OddsFileHeaderFields;
using oddsfile::OddsFileReader;

// The title's reads: the header up to the race number's end, on to the name
// area, and the name area. Their offsets and widths come from the layout.
struct TitleReads {
  std::size_t first = 0;
  std::size_t second = 0;
  std::size_t name = 0;
};

TitleReads TitleReadWidths() {
  const auto& race = HeaderFieldLayout(HeaderField::Race);
  const auto& nameStart = HeaderFieldLayout(HeaderField::NamePart1);
  const auto& nameEnd = HeaderFieldLayout(HeaderField::NameRest);
  const std::size_t firstEnd = race.offset + race.width;
  return {firstEnd, nameStart.offset - firstEnd, nameEnd.offset + nameEnd.width - nameStart.offset};
}

// A field of the title's first read, which begins the header.
std::string_view FirstReadText(const OddsFileReader& file, HeaderField field) {
  const auto& layout = HeaderFieldLayout(field);
  return file.Text(layout.offset, layout.width);
}

// A number as "%2d" writes it, without printf: the scan titles every race it
// lists, and printf was a good part of its time.
void AppendTitleNumber(TitleText& title, std::int16_t value) {
  std::array<char, 8> digits{};  // "-32768" at most
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  const auto length = static_cast<std::size_t>(result.ptr - digits.data());
  if (length < kTitleNumberWidth) title.Append(std::string_view("  ", kTitleNumberWidth - length));
  title.Append({digits.data(), length});
}

}  // namespace

std::int16_t ReadOddsFileTitle(const char* directory, std::string_view name, TitleText& title) {
  // A path that would not fit is never cut, since a cut path names another
  // file; nor is one that a zero byte would cut.
  const std::string_view dir = directory != nullptr ? directory : "";
  const std::size_t length = directory != nullptr ? dir.size() + 1 + name.size() : name.size();
  if (length > FixedText<256>::kCapacity) return 0;
  FixedText<256> path;
  if (directory != nullptr) {
    path.Assign(dir);
    path.Append("\\");
  }
  path.Append(name);
  if (path.size() != length) return 0;

  OddsFileReader file(path.view());
  return ReadOddsFileTitle(file, title);
}

std::int16_t ReadOddsFileTitle(OddsFileReader& file, TitleText& title) {
  if (!file.IsOpen()) return 0;
  const TitleReads reads = TitleReadWidths();
  file.Read(reads.first);
  file.Field(reads.first);
  const std::int16_t month = ConvertOddsInteger(FirstReadText(file, HeaderField::Month));
  const std::int16_t day = ConvertOddsInteger(FirstReadText(file, HeaderField::Day));
  const FixedText<8> place(FirstReadText(file, HeaderField::Place));
  const std::int16_t race = ConvertOddsInteger(FirstReadText(file, HeaderField::Race));

  file.Read(reads.second);

  file.Read(reads.name);
  file.Field(reads.name);
  // A blank first part leaves the name to the second; a double-byte blank
  // is a character and does not count as blank here.
  const auto& first = HeaderFieldLayout(HeaderField::NamePart1);
  const auto& second = HeaderFieldLayout(HeaderField::NamePart2);
  const std::size_t partOffset = file.Text(0, 1) == " " ? second.offset - first.offset : 0;
  const FixedText<32> namePart(file.Text(partOffset, first.width));
  file.Close();

  title.Assign(place.view());
  title.Append(" ");
  AppendTitleNumber(title, month);
  title.Append(kMonth.view());
  AppendTitleNumber(title, day);
  title.Append(kDay.view());
  title.Append(" ");
  AppendTitleNumber(title, race);
  title.Append(kRaceMark.view());
  title.Append(" ");
  title.Append(namePart.view());
  return 1;
}

void FormatOddsFileHeadline(const OddsFileHeaderFields& fields, FixedText<128>& headline,
                            FixedText<128>& raceName) {
  FixedText<32> longDate;
  longDate.Format(kLongDate.c_str(), fields.year, fields.month, fields.day);
  raceName.Assign(fields.nameArea.view().substr(0, kRaceNameWidth));
  headline.Format(kHeadline.c_str(), longDate.c_str(), fields.place.c_str(), fields.meeting,
                  fields.meetingDay, fields.race, fields.hour, fields.minute);
}

std::int16_t ReadOddsFileHeader(OddsFileReader& file, FixedText<128>& headline,
                                FixedText<128>& raceName, OddsFileHeaderFields* fields) {
  const OddsFileHeaderFields read = oddsfile::ReadOddsFileHeaderFields(file);
  FormatOddsFileHeadline(read, headline, raceName);
  if (fields != nullptr) *fields = read;
  return read.horseCount;
}
