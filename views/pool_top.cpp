/*
 * Draws the popularity tops of the five pools that PoolOfMode knows, thirty entries in two
 * columns. ShowPoolTop turns the view mode into a pool and hands wide to ShowWideTop and the rest
 * to ShowComboTop, because a wide pair has a range of odds and its own type. Both collect pointers
 * to the race's entries, order no more of them than they need, write them slot by slot through
 * PlaceOf and blank the slots left over. The race itself is only read, so its own order stays as
 * it was.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "odds/odds.h"
#include "text/fixed_text.h"
#include "views/marked_row.h"
#include "views/pool_views.h"
#include "views/view_support.h"

using text::FixedText;
using text::ToSjis;

namespace {

constexpr auto kTitle = ToSjis("人気上位組み合わせ");
constexpr auto kPopularityHead = ToSjis("人気");
constexpr auto kRangeSign = ToSjis(" ～ ");
constexpr auto kNotLoaded = ToSjis(" オッズ が読み込まれていません");

constexpr std::array<int, views::kPoolColumns> kColumns = {views::kPoolLeftColumn,
                                                           views::kPoolRightColumn};

// Where the i-th entry of a page of the top goes: fifteen to a column.
struct Place {
  int column;
  int row;
  std::int16_t background;
};
// Slots run down the left column and then the right: slot 17 has inColumn 2 and column index 1, so
// it lands at column 43, row 8. The slot must stay below kTopShown, or the index runs past
// kColumns.
Place PlaceOf(int slot) {
  const int inColumn = slot % views::kTopRows;
  return {kColumns[static_cast<std::size_t>(slot / views::kTopRows)],
          views::kPoolFirstRow + inColumn, views::RowBackground(inColumn)};
}

// A wide pair's entry: " 1- 2  [    2.0 ～     3.0 ]     1", the range's
// fields from its layout.
constexpr std::size_t kWideBeforeRange = 9;
constexpr std::size_t kWideRankWidth = 6;

// Must equal what WriteWideEntry writes, as blanking and the popularity head rely on it. The 2 is
// the mark or blank and the closing bracket. With a field of seven columns: 9 + 14 + 4 + 2 + 6 =
// 35.
std::size_t WideEntryWidth() {
  const views::OddsField field = views::OddsFieldOf(oddsfile::Pool::Wide);
  return kWideBeforeRange + 2 * field.width + kRangeSign.view().size() + 2 + kWideRankWidth;
}

void WriteWideEntry(const cWideOdds& wide, int rank, const Place& place) {
  const views::OddsField field = views::OddsFieldOf(oddsfile::Pool::Wide);
  FixedText<32> numbers;
  numbers.Format(" %2d-%2d  [", wide.first, wide.second);
  views::MarkedRow entry;
  entry.Add(numbers.view());
  const std::string_view status = views::StatusText(wide.status);
  if (!status.empty()) {
    // Fills both fields, the range sign and the mark's column, so that the bracket and the rank
    // stay in line with the priced rows.
    views::AddCentred(entry, status, 2 * field.width + kRangeSign.view().size() + 1);
    entry.Add("]");
  } else {
    FixedText<16> format;
    // Builds the number format from the layout: a width of 7 gives "%7.1f".
    format.Format("%%%d.1f", static_cast<int>(field.width));
    const bool atLeast = wide.status == oddsfile::OddsStatus::AtLeast;
    entry.AddValue(format.c_str(), wide.low, wide.lowMove);
    entry.Add(kRangeSign.view());
    // An at-least pair shows the largest value its field can hold, followed by a plus, in place of
    // its stored high end.
    entry.AddValue(format.c_str(), atLeast ? field.largest : wide.high, wide.highMove);
    entry.Add(atLeast ? "+]" : " ]");
  }
  FixedText<16> rankText;
  if (rank > 0) {
    rankText.Format("  %4d", rank);
  } else {
    rankText.Format("%*s", static_cast<int>(kWideRankWidth), "");
  }
  entry.Add(rankText.view());
  entry.Write(place.column, place.row, place.background);
}

void WriteWideHeads(int column) {
  using namespace views;
  const OddsField field = OddsFieldOf(oddsfile::Pool::Wide);
  Write(column + 1, kPoolHeadRow, kHorseHead.view(), kBlack);
  Write(column + static_cast<int>(kWideBeforeRange + field.width - 2), kPoolHeadRow,
        kWideHead.view(), kBlack);
  // The head is four columns wide and so ends flush with the rank's last digit.
  Write(column + static_cast<int>(WideEntryWidth() - 4), kPoolHeadRow, kPopularityHead.view(),
        kBlack);
}

// The wide pairs' top thirty: by the low end, pairs without odds after,
// ties in reading order.
void ShowWideTop(const cOdds& race) {
  using namespace views;
  if (race.wides.empty()) {
    WriteNotLoaded(kWideNotLoaded.view());
    return;
  }
  WriteRaceHeading(race.wHeadline.view(), race.wRaceName.view());
  WriteColumnCaption(kPoolLeftColumn + 1, kTitle.view());
  WriteColumnCaption(kPoolRightColumn + 1, {});
  for (const int column : kColumns) WriteWideHeads(column);
  std::vector<const cWideOdds*> order;
  order.reserve(race.wides.size());
  for (const cWideOdds& wide : race.wides) {
    // Pairs without a positive first number are no real entries and take no slot.
    if (wide.first > 0) order.push_back(&wide);
  }
  // partial_sort needs its middle within the range, so a race with fewer than thirty pairs sorts
  // just those it has.
  const auto shown =
      static_cast<std::ptrdiff_t>(std::min(order.size(), static_cast<std::size_t>(kTopShown)));
  std::partial_sort(order.begin(), order.begin() + shown, order.end(),
                    [](const cWideOdds* a, const cWideOdds* b) {
                      const bool aPriced = HasWideOdds(*a);
                      const bool bPriced = HasWideOdds(*b);
                      // The low ends are compared only when both pairs have odds; reading order
                      // settles the rest, so the result is the same at each drawing.
                      if (aPriced != bPriced) return aPriced;
                      if (aPriced && a->low != b->low) return a->low < b->low;
                      return a->order < b->order;
                    });
  int slot = 0;
  for (; slot < shown; ++slot) {
    WriteWideEntry(*order[slot], race.WidePopularity(*order[slot]), PlaceOf(slot));
  }
  for (; slot < kTopShown; ++slot) {
    const Place place = PlaceOf(slot);
    BlankEntry(WideEntryWidth(), place.column, place.row);
  }
  WritePoolKeys(oddsfile::Pool::Wide, 0, 1);
}

// A pool's combinations in popularity order, a page of thirty at a time
// (only trifecta has more than its first).
void ShowComboTop(const cOdds& race, oddsfile::Pool pool) {
  using namespace views;
  // Never null here: PoolOfMode yields five pools, and the only caller has already sent wide, the
  // one without a cPoolOdds, elsewhere.
  const cPoolOdds& odds = *PoolOddsOf(race, pool);
  if (odds.combos.empty()) {
    FixedText<64> message;
    message.Append(PoolLabel(pool));
    message.Append(kNotLoaded.view());
    WriteNotLoaded(message.view());
    return;
  }
  WriteRaceHeading(odds.headline.view(), odds.raceName.view());
  WriteColumnCaption(kPoolLeftColumn + 1, kTitle.view());
  WriteColumnCaption(kPoolRightColumn + 1, {});
  for (const int column : kColumns) WriteEntryHeads(pool, column);

  const int page = ShownPage(race);
  // With 75 trifecta combinations the third page (page 2) runs from 60 up to 75, and its other
  // fifteen slots are blanked.
  const std::size_t first = static_cast<std::size_t>(page) * kTopShown;
  const std::size_t end = std::min(odds.combos.size(), first + kTopShown);
  // Only as much of the pool as this page needs is put in order (F3 leaves
  // the pool in reading order; a pool already in popularity order stays).
  std::vector<const cComboOdds*> order;
  order.reserve(odds.combos.size());
  for (const cComboOdds& combo : odds.combos) order.push_back(&combo);
  const auto morePopular = [](const cComboOdds* a, const cComboOdds* b) {
    return MorePopularCombo(*a, *b);
  };
  // Everything up to the page's end has to be in order, not just the page, since the rank below
  // looks back over the entries before it.
  if (!std::is_sorted(order.begin(), order.end(), morePopular)) {
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(end), order.end(),
                      morePopular);
  }
  int slot = 0;
  for (std::size_t i = first; i < end; ++i, ++slot) {
    // In popularity order a combination shares the rank of the first one
    // before it with the same odds.
    int rank = 0;
    if (HasComboOdds(*order[i])) {
      // Odds of 2.0, 3.0, 3.0, 4.0 get ranks 1, 2, 2, 4. The walk back may cross into the page
      // before, so a tie split between pages keeps one rank.
      std::size_t same = i;
      while (same > 0 && order[same - 1]->odds == order[i]->odds) --same;
      rank = static_cast<int>(same) + 1;
    }
    const Place place = PlaceOf(slot);
    WriteEntry(pool, *order[i], rank, place.column, place.row, place.background);
  }
  for (; slot < kTopShown; ++slot) {
    const Place place = PlaceOf(slot);
    BlankEntry(EntryWidth(pool), place.column, place.row);
  }
  WritePoolKeys(pool, page, PageCount(race));
}

}  // namespace

// Draws nothing in a mode that has no pool.
void cOdds::ShowPoolTop() const {
  const std::optional<oddsfile::Pool> pool = views::PoolOfMode(mode);
  if (!pool) return;
  if (*pool == oddsfile::Pool::Wide) {
    ShowWideTop(*this);
  } else {
    ShowComboTop(*this, *pool);
  }
}
