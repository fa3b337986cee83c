/*
 * Picks the view to draw from the stored mode and draws the quinella and bracket lists itself.
 * Drawing changes no odds state. Both lists show the pairs that contain the selected number, in
 * the order the table stands. They return before writing anything when no number is selected.
 */
#include "odds/odds.h"
#include "text/fixed_text.h"
#include "views/marked_row.h"
#include "views/view_support.h"

using text::ToSjis;

namespace {

constexpr auto kRangeSign = ToSjis(" ～ ");

// The number may stand on either side: for 5, both 3-5 and 5-9 match. Callers turn away a selected
// number of 0 or less first, so a slot of zeros cannot match.
bool Contains(const cOddsType2& pair, std::int16_t number) {
  return pair.first == number || pair.second == number;
}

}  // namespace

void cOdds::ShowView() const {
  switch (mode) {
    case ModeWin:
    case ModePlace:
      ShowWinPlace();
      break;
    case ModeBracket:
      ShowBracketList();
      break;
    case ModeQuinella:
      ShowQuinellaList();
      break;
    // From here on topShown chooses between the top and the number's list; the modes above ignore
    // it.
    case ModeWide:
      if (topShown) {
        ShowPoolTop();
      } else {
        ShowWideList();
      }
      break;
    case ModeExacta:
    case ModeTrio:
    case ModeTrifecta:
    case ModeBracketExacta:
      // F3's top, until a number is selected again, or the number's list.
      if (topShown) {
        ShowPoolTop();
      } else if (mode == ModeExacta) {
        ShowExactaList();
      } else if (mode == ModeTrio) {
        ShowTrioList();
      } else if (mode == ModeTrifecta) {
        ShowTrifectaList();
      } else {
        ShowBracketExactaList();
      }
      break;
    default:
      // Any other stored value draws nothing.
      break;
  }
}

void cOdds::ShowQuinellaList() const {
  using namespace views;
  // No number: the "0" key waiting for its second digit, or one beyond the race.
  if (selected <= 0) return;
  // The first slot alone decides whether the table counts as loaded.
  if (quinellas[0]->first <= 0) {
    WriteNotLoaded(kQuinellaNotLoaded.view());
    return;
  }
  WriteRaceHeading(uHeadline.view(), uRaceName.view());
  Write(17, 5, kHorseHead.view(), kBlack);
  Write(27, 5, kQuinellaHead.view(), kBlack);
  Write(45, 5, kWideHead.view(), kBlack);

  int counter = 0;
  for (const auto& slot : quinellas) {
    const cOddsType2& pair = *slot;
    if (!Contains(pair, selected)) continue;
    text::FixedText<128> numbers;
    numbers.Format(" %2d-%2d ", pair.first, pair.second);
    MarkedRow row;
    row.Add(numbers.view());
    row.Add("  [");
    row.AddValue("%7.1f", pair.odds, pair.oddsMove);
    row.Add("]     [");
    row.AddValue("%7.1f", pair.wideMin, pair.wideMinMove);
    row.Add(kRangeSign.view());
    row.AddValue("%7.1f", pair.wideMax, pair.wideMaxMove);
    row.Add("]");
    row.Write(15, 6 + counter, RowBackground(counter));
    // Counts matches, not slots, so the list has no gaps: the third match is drawn with counter 2,
    // on row 8 in grey.
    ++counter;
  }
}

void cOdds::ShowBracketList() const {
  using namespace views;
  if (selected <= 0) return;
  if (brackets[0]->first <= 0) {
    WriteNotLoaded(kBracketNotLoaded.view());
    return;
  }
  // The bracket odds come from the Z file, so its texts head the list.
  WriteRaceHeading(zHeadline.view(), zRaceName.view());
  Write(27, 10, kBracketNumberHead.view(), kBlack);
  Write(37, 10, kBracketHead.view(), kBlack);

  int counter = 0;
  for (const auto& slot : brackets) {
    const cOddsType2& pair = *slot;
    // Skips rather than stops, because matching pairs may lie anywhere in the table.
    if (!Contains(pair, selected)) continue;
    BracketPairRow(pair).Write(25, 11 + counter, RowBackground(counter));
    ++counter;
  }
}
