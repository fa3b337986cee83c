#include <cstdint>

#include "odds/odds.h"
#include "text/fixed_text.h"
#include "views/marked_row.h"
#include "views/view_support.h"

namespace {

constexpr auto kTitle = text::ToSjis("枠連");

constexpr const char* kHeads[] = {"  -1-  ", "  -2-  ", "  -3-  ", "  -4-  ",
                                  "  -5-  ", "  -6-  ", "  -7-  ", "  -8-  "};

// The triangle of pairs b-s (s from b to 8) is folded into four column
// groups: brackets 1 to 4 at the top of groups 1 to 4, brackets 8 to 5 at the
// bottom of the same groups, so every group holds nine lines.
constexpr int GroupOf(int bracket) {
  return bracket <= 4 ? bracket : 9 - bracket;
}
constexpr int CellColumn(int bracket) {
  return 13 + 15 * (GroupOf(bracket) - 1);
}
// Top blocks start under their head on row 10; bottom blocks end on row 21.
constexpr int LineRow(int bracket, int second) {
  return bracket <= 4 ? 10 + second - bracket : 13 + second;
}
constexpr int HeadRow(int bracket) {
  return bracket <= 4 ? 9 : 12 + bracket;
}

static_assert(CellColumn(1) == 13 && LineRow(1, 1) == 10);
static_assert(CellColumn(4) == 58 && LineRow(4, 8) == 14);
static_assert(CellColumn(5) == 58 && LineRow(5, 5) == 18 && HeadRow(5) == 17);
static_assert(CellColumn(8) == 13 && LineRow(8, 8) == 21 && HeadRow(8) == 20);

}  // namespace

void cOdds::ShowBracketMatrix() const {
  using namespace views;
  if (brackets[0]->first <= 0) {
    WriteNotLoaded(kBracketNotLoaded.view());
    return;
  }
  WriteRaceHeading(zHeadline.view(), zRaceName.view());
  Write(37, 7, kTitle.view(), kBlack);

  for (int bracket = 1; bracket <= 4; ++bracket) {
    Write(CellColumn(bracket), HeadRow(bracket), kHeads[bracket - 1], kGrey);
  }

  // Each top bracket, then the bottom bracket of its group, with its head.
  for (const int bracket : {1, 8, 2, 7, 3, 6, 4, 5}) {
    const int cellColumn = CellColumn(bracket);
    if (bracket > 4) Write(cellColumn, HeadRow(bracket), kHeads[bracket - 1], kGrey);
    for (int second = bracket; second <= 8; ++second) {
      const int row = LineRow(bracket, second);
      text::FixedText<128> label;
      label.Format("%d-", second);
      Write(cellColumn - 3, row, label.view(), kGrey);

      // Pairs missing from the table, stored the other way round, or with
      // odds of 0 or less keep a blank grey cell.
      const cOddsType2* pair =
          BracketPair(static_cast<std::int16_t>(bracket), static_cast<std::int16_t>(second));
      MarkedRow cell;
      if (pair != nullptr && pair->odds > 0) {
        cell.AddValue("%6.1f", pair->odds, pair->oddsMove);
        cell.Add(" ");
      } else {
        cell.Add("       ");
      }
      cell.Write(cellColumn, row, kGrey);
    }
  }
}
