/*
 * Draws the win and place odds of the race as one table, a row per horse, in the order of the
 * slots. The selected number plays no part here.
 */
#include <algorithm>

#include "odds/odds.h"
#include "text/fixed_text.h"
#include "views/marked_row.h"
#include "views/view_support.h"

using text::ToSjis;

namespace {

constexpr auto kWinHead = ToSjis("単勝");
constexpr auto kPlaceHead = ToSjis("複勝");
constexpr auto kRangeSign = ToSjis(" ～ ");

}  // namespace

void cOdds::ShowWinPlace() const {
  using namespace views;
  // Only the first slot is tested, so this check does not depend on horseCount.
  if (horses[0]->number <= 0) {
    WriteNotLoaded(kWinPlaceNotLoaded.view());
    return;
  }
  WriteRaceHeading(zHeadline.view(), zRaceName.view());
  Write(20, 5, kHorseHead.view(), kBlack);
  Write(27, 5, kWinHead.view(), kBlack);
  Write(39, 5, kPlaceHead.view(), kBlack);

  // The count is kept within the slots here too, whoever set it.
  const int rows = std::clamp<int>(horseCount, 0, kHorseSlots);
  // The count alone ends the loop; a negative one becomes 0 and leaves the heads without rows.
  for (int i = 0; i < rows; ++i) {
    const cOddsType1& horse = *horses[i];
    text::FixedText<16> number;
    number.Format("%3d  [", horse.number);
    MarkedRow row;
    row.Add(number.view());
    row.AddValue("%6.2f", horse.win, horse.winMove);
    row.Add("]  [");
    row.AddValue("%5.2f", horse.placeMin, horse.placeMinMove);
    row.Add(kRangeSign.view());
    row.AddValue("%5.2f", horse.placeMax, horse.placeMaxMove);
    row.Add("]");
    row.Write(20, 6 + i, RowBackground(i));
  }
}
