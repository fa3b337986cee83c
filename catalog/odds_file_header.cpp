#include "catalog/odds_file_header.h"

#include <array>
#include <charconv>

#include "catalog/odds_file_reader.h"
#include "text/sjis_literal.h"

namespace {

// The title reads "<place> <month>月<day>日 <race>Ｒ <name>", each number
// right-aligned in two columns.
constexpr auto kMonth = ToSjis("月");
constexpr auto kDay = ToSjis("日");
constexpr auto kRaceMark = ToSjis("Ｒ");
constexpr std::size_t kTitleNumberWidth = 2;
constexpr auto kLongDate = ToSjis("%4d年%2d月%2d日");
constexpr auto kHeadline = ToSjis("%s %s %d回 %d日 %2dレース [%2d時%2d分現在]");

constexpr std::size_t kNamePartWidth = 28;
constexpr std::size_t kRaceNameWidth = 70;
constexpr std::size_t kNameAreaWidth = 92;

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
  file.Read(42);
  file.Field(42);
  const std::int16_t month = ConvertOddsInteger(file.Text(4, 2));
  const std::int16_t day = ConvertOddsInteger(file.Text(6, 2));
  const FixedText<8> place(file.Text(28, 4));
  const std::int16_t race = ConvertOddsInteger(file.Text(40, 2));

  file.Read(6);

  file.Read(kNameAreaWidth);
  file.Field(kNameAreaWidth);
  // A blank first part leaves the name to the second; a double-byte blank
  // is a character and does not count as blank here.
  const std::size_t partOffset = file.Text(0, 1) == " " ? kNamePartWidth : 0;
  const FixedText<32> namePart(file.Text(partOffset, kNamePartWidth));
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

OddsFileHeaderFields ReadOddsFileHeaderFields(OddsFileReader& file) {
  auto integer = [&file](std::size_t width) {
    file.Read(width);
    return ConvertOddsInteger(file.Field(width));
  };

  OddsFileHeaderFields fields;
  fields.year = integer(4);
  fields.month = integer(2);
  fields.day = integer(2);

  file.Read(20);
  file.Read(4);
  fields.place.Assign(file.Field(4));
  file.Read(4);

  fields.meeting = integer(2);
  fields.meetingDay = integer(2);
  fields.race = integer(2);
  file.Read(2);
  fields.hour = integer(2);
  fields.minute = integer(2);

  file.Read(kNameAreaWidth);
  fields.namePart1.Assign(file.Text(0, kNamePartWidth));
  fields.namePart2.Assign(file.Text(kNamePartWidth, kNamePartWidth));
  fields.nameRest.Assign(file.Text(2 * kNamePartWidth, kNameAreaWidth - 2 * kNamePartWidth));
  fields.nameArea.Assign(file.Text(0, kNameAreaWidth));

  fields.horseCount = integer(2);
  file.Read(1);
  return fields;
}

std::int16_t ReadOddsFileHeader(OddsFileReader& file, FixedText<128>& headline,
                                FixedText<128>& raceName, OddsFileHeaderFields* fields) {
  const OddsFileHeaderFields read = ReadOddsFileHeaderFields(file);
  FixedText<32> longDate;
  longDate.Format(kLongDate.c_str(), read.year, read.month, read.day);
  raceName.Assign(read.nameArea.view().substr(0, kRaceNameWidth));
  headline.Format(kHeadline.c_str(), longDate.c_str(), read.place.c_str(), read.meeting,
                  read.meetingDay, read.race, read.hour, read.minute);
  if (fields != nullptr) *fields = read;
  return read.horseCount;
}
