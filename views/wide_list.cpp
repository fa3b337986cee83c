/*
 * Draws the wide pairs that contain the selected number, one row each, under the W file's
 * headings. A row shows either a status text or the low and high odds, with the popularity after
 * them when there is one. Both forms fill the same width, so the closing brackets line up.
 */
#include <string_view>

#include "odds/odds.h"
#include "text/fixed_text.h"
#include "views/marked_row.h"
#include "views/pool_views.h"
#include "views/view_support.h"

using text::FixedText;
using text::ToSjis;

namespace {

constexpr auto kPopularityHead = ToSjis("人気");
constexpr auto kRangeSign = ToSjis(" ～ ");

// Drawn as the quinella list is: the pairs from column 15, row 6 on.
constexpr int kListColumn = 15;
constexpr int kFirstListRow = 6;
constexpr int kHeadRow = kFirstListRow - 1;
constexpr int kHorseHeadColumn = 17;
constexpr int kWideHeadColumn = 27;
// The rank's digits end in column 50: 15 + 10 for the numbers and bracket + 19 + 1 + 6, less 1.
// The head is four columns wide and ends there too.
constexpr int kPopularityHeadColumn = 47;
// "%7.1f ～ %7.1f" and the at-least mark: what a status text stands in.
constexpr std::size_t kRangeWidth = 19;
constexpr char kAtLeastMark = '+';

}  // namespace

void cOdds::ShowWideList() const {
  using namespace views;
  if (selected <= 0) return;
  if (wides.empty()) {
    WriteNotLoaded(kWideNotLoaded.view());
    return;
  }
  WriteRaceHeading(wHeadline.view(), wRaceName.view());
  Write(kHorseHeadColumn, kHeadRow, kHorseHead.view(), kBlack);
  Write(kWideHeadColumn, kHeadRow, kWideHead.view(), kBlack);
  Write(kPopularityHeadColumn, kHeadRow, kPopularityHead.view(), kBlack);

  int counter = 0;
  for (const cWideOdds& wide : wides) {
    if (wide.first <= 0 || (wide.first != selected && wide.second != selected)) continue;
    FixedText<32> numbers;
    numbers.Format(" %2d-%2d   [", wide.first, wide.second);
    MarkedRow row;
    row.Add(numbers.view());
    const std::string_view status = StatusText(wide.status);
    if (!status.empty()) {
      // The 19 columns are those of the other branch: 7 + 4 + 7 for the odds and the sign, and 1
      // for the mark.
      AddCentred(row, status, kRangeWidth);
      row.Add("]");
    } else {
      row.AddValue("%7.1f", wide.low, wide.lowMove);
      row.Add(kRangeSign.view());
      row.AddValue("%7.1f", wide.high, wide.highMove);
      // The length is given because the mark is a single char with no terminator. The blank keeps
      // the bracket in its column.
      row.Add(wide.status == oddsfile::OddsStatus::AtLeast ? std::string_view(&kAtLeastMark, 1)
                                                           : std::string_view(" "));
      row.Add("]");
      if (const int popularity = WidePopularity(wide); popularity > 0) {
        FixedText<16> rank;
        rank.Format("   %3d", popularity);
        row.Add(rank.view());
      }
    }
    row.Write(kListColumn, kFirstListRow + counter, RowBackground(counter));
    ++counter;
  }
}
