#include <array>
#include <memory>

#include "odds/odds.h"
#include "text/fixed_text.h"
#include "views/marked_row.h"
#include "views/view_support.h"

using text::ToSjis;

namespace {

constexpr auto kTitle = ToSjis("人気上位組み合わせ");

constexpr int kShown = 30;
constexpr int kPerColumn = 15;
constexpr int kFirstRow = 8;

// Where slot i of a top-thirty list goes: fifteen to a column, the right
// column starting again on row 8 and on grey.
struct Place {
  int column;
  int row;
  std::int16_t background;
};
constexpr Place PlaceOf(int slot, int leftColumn) {
  const int inColumn = slot % kPerColumn;
  return {leftColumn + (slot < kPerColumn ? 0 : 30), kFirstRow + inColumn,
          views::RowBackground(inColumn)};
}

void WriteHeads(std::string_view number, std::string_view odds) {
  using namespace views;
  Write(15, 7, number, kBlack);
  Write(25, 7, odds, kBlack);
  Write(45, 7, number, kBlack);
  Write(55, 7, odds, kBlack);
}

}  // namespace

// Neither view sorts: they list the first thirty slots as the table stands,
// which is the popularity order when the caller has just sorted by odds.

void cOdds::ShowQuinellaTop() const {
  using namespace views;
  if (quinellas[0]->first <= 0) {
    WriteNotLoaded(kQuinellaNotLoaded.view());
    return;
  }
  WriteRaceHeading(uHeadline.view(), uRaceName.view());
  WriteHeads(kHorseHead.view(), kQuinellaHead.view());
  Write(9, 5, kTitle.view(), kBlack);

  for (int i = 0; i < kShown && quinellas[i]->first > 0; ++i) {
    const cOddsType2& pair = *quinellas[i];
    text::FixedText<128> numbers;
    numbers.Format(" %2d %2d-%2d ", i + 1, pair.first, pair.second);
    MarkedRow row;
    row.Add(numbers.view());
    row.Add("  [");
    row.AddValue("%7.1f", pair.odds, pair.oddsMove);
    row.Add("] ");
    const Place place = PlaceOf(i, 10);
    row.Write(place.column, place.row, place.background);
  }
}

void cOdds::ShowBracketTop() const {
  using namespace views;
  if (brackets[0]->first <= 0) {
    WriteNotLoaded(kBracketNotLoaded.view());
    return;
  }
  // The bracket odds come from the Z file, so its texts head the view.
  WriteRaceHeading(zHeadline.view(), zRaceName.view());
  WriteHeads(kBracketNumberHead.view(), kBracketHead.view());
  Write(9, 5, kTitle.view(), kBlack);

  for (int i = 0; i < kShown && brackets[i]->first > 0; ++i) {
    const Place place = PlaceOf(i, 14);
    BracketPairRow(*brackets[i]).Write(place.column, place.row, place.background);
  }
}
