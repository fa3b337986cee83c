#pragma once

#include <cstdint>
#include <string_view>

#include "console/pc_colors.h"
#include "console/print_at.h"
#include "console/screen.h"
#include "text/sjis_literal.h"

// What the odds views share: their colours, their messages for tables that
// hold nothing, their column heads, and the one way they write.
namespace views {

inline constexpr std::int16_t kWhite = console::PcColor::White;
inline constexpr std::int16_t kGrey = console::PcColor::DarkGrey;
inline constexpr std::int16_t kBlack = console::PcColor::Black;
// Odds that moved since the reading before: shorter in yellow, longer in light
// cyan, both clear on the grey and the black rows.
inline constexpr std::int16_t kShorterColor = console::PcColor::Yellow;
inline constexpr std::int16_t kLongerColor = console::PcColor::LightCyan;

inline constexpr auto kWinPlaceNotLoaded = text::ToSjis("単勝・複勝 オッズ が読み込まれていません");
inline constexpr auto kBracketNotLoaded = text::ToSjis("枠連 オッズ が読み込まれていません");
inline constexpr auto kQuinellaNotLoaded = text::ToSjis("馬連 オッズ が読み込まれていません");
inline constexpr auto kWideNotLoaded = text::ToSjis("ワイド オッズ が読み込まれていません");

// The column heads the tables share: horse and bracket numbers, and the
// pools' names over their odds.
inline constexpr auto kHorseHead = text::ToSjis("馬番");
inline constexpr auto kBracketNumberHead = text::ToSjis("枠番");
inline constexpr auto kQuinellaHead = text::ToSjis("馬連");
inline constexpr auto kBracketHead = text::ToSjis("枠連");
inline constexpr auto kWideHead = text::ToSjis("ワイド");

// Rows of a list or column alternate grey and black, starting on grey.
constexpr std::int16_t RowBackground(int counter) {
  return counter % 2 == 0 ? kGrey : kBlack;
}

// PrintAt in white, kept inside the content area: a row below it is not
// written, and a text that would wrap onto the function-key bar is cut at the
// end of row 24. Only damaged files (a list with more rows than the area, odds
// of absurd size) ever meet either limit.
inline void Write(int column, int row, std::string_view text, std::int16_t background) {
  if (row > console::kLastContentRow) return;
  const int room = (console::kLastContentRow - row) * console::kScreenColumns +
                   (console::kScreenColumns - column + 1);
  if (room <= 0) return;
  if (text.size() > static_cast<std::size_t>(room)) text = text.substr(0, room);
  console::PrintAt(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), text, kWhite,
                   background);
}

// Every view heads its table with the headline and race name of the file
// its odds come from.
inline void WriteRaceHeading(std::string_view headline, std::string_view raceName) {
  Write(1, console::kFirstContentRow, headline, kBlack);
  Write(1, console::kFirstContentRow + 1, raceName, kBlack);
}

// The whole output of a view whose table holds nothing.
inline void WriteNotLoaded(std::string_view message) {
  Write(20, 10, message, kBlack);
}

}  // namespace views
