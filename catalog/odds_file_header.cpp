#include "catalog/odds_file_header.h"

#include "catalog/odds_file_reader.h"
#include "text/sjis_literal.h"

namespace {

constexpr auto kShortDate = ToSjis("%2d月%2d日");
constexpr auto kTitle = ToSjis("%s %s %2dＲ %s");
constexpr auto kLongDate = ToSjis("%4d年%2d月%2d日");
constexpr auto kHeadline = ToSjis("%s %s %d回 %d日 %2dレース [%2d時%2d分現在]");

constexpr std::size_t kNamePartWidth = 28;
constexpr std::size_t kRaceNameWidth = 70;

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
  if (!file.IsOpen()) return 0;

  file.Read(42);
  file.Field(42);
  const std::int16_t month = ConvertOddsInteger(file.Text(4, 2));
  const std::int16_t day = ConvertOddsInteger(file.Text(6, 2));
  const FixedText<8> place(file.Text(28, 4));
  const std::int16_t race = ConvertOddsInteger(file.Text(40, 2));

  file.Read(6);

  file.Read(92);
  file.Field(92);
  // A blank first part leaves the name to the second; a double-byte blank
  // is a character and does not count as blank here.
  const std::size_t partOffset = file.Text(0, 1) == " " ? kNamePartWidth : 0;
  const FixedText<32> namePart(file.Text(partOffset, kNamePartWidth));
  file.Close();

  FixedText<32> shortDate;
  shortDate.Format(kShortDate.c_str(), month, day);
  title.Format(kTitle.c_str(), place.c_str(), shortDate.c_str(), race, namePart.c_str());
  return 1;
}

std::int16_t ReadOddsFileHeader(OddsFileReader& file, FixedText<128>& headline,
                                FixedText<128>& raceName) {
  auto integer = [&file](std::size_t width) {
    file.Read(width);
    return ConvertOddsInteger(file.Field(width));
  };

  const std::int16_t year = integer(4);
  const std::int16_t month = integer(2);
  const std::int16_t day = integer(2);
  FixedText<32> longDate;
  longDate.Format(kLongDate.c_str(), year, month, day);

  file.Read(20);
  file.Read(4);
  const FixedText<8> place(file.Field(4));
  file.Read(4);

  const std::int16_t meeting = integer(2);
  const std::int16_t meetingDay = integer(2);
  const std::int16_t race = integer(2);
  file.Read(2);
  const std::int16_t hour = integer(2);
  const std::int16_t minute = integer(2);

  file.Read(92);
  raceName.Assign(file.Field(kRaceNameWidth));

  const std::int16_t horseCount = integer(2);
  file.Read(1);

  headline.Format(kHeadline.c_str(), longDate.c_str(), place.c_str(), meeting, meetingDay, race,
                  hour, minute);
  return horseCount;
}
