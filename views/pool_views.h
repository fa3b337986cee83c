#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "odds/odds.h"
#include "oddsfile/pool_table.h"
#include "views/marked_row.h"

// What the views of the pools the F10 menu offers share: where their rows
// go, how one combination is written, its popularity and their pages.
namespace views {

// Captions on row 4, column heads on row 5, then the combinations in two
// columns of 18 rows; the keys on the last content row. The content area is
// the same on a 24-row terminal (it loses the title bar only), so the pages
// are the same too.
inline constexpr int kPoolCaptionRow = 4;
inline constexpr int kPoolHeadRow = 5;
inline constexpr int kPoolFirstRow = 6;
inline constexpr int kPoolListRows = 18;
inline constexpr int kPoolKeyRow = console::kLastContentRow;
inline constexpr int kPoolLeftColumn = 5;
inline constexpr int kPoolRightColumn = 43;
inline constexpr int kPoolColumns = 2;
// The top by popularity: fifteen rows to a column, as the older pools' tops.
inline constexpr int kTopRows = 15;
inline constexpr int kTopShown = kTopRows * kPoolColumns;

// The pool a view of the F10 menu shows; none for any other mode.
std::optional<oddsfile::Pool> PoolOfMode(ViewMode mode);
// That pool's combinations (exacta, trio, trifecta, bracket exacta).
const cPoolOdds* PoolOddsOf(const cOdds& race, oddsfile::Pool pool);

// The pool's Japanese label in Shift-JIS, from the pool table.
std::string_view PoolLabel(oddsfile::Pool pool);

// A text in the middle of `width` columns of a row.
void AddCentred(MarkedRow& row, std::string_view text, std::size_t width);

// One odds value's field as its file's layout has it: its columns and the
// largest value it holds.
struct OddsField {
  std::size_t width = 0;
  double largest = 0.0;
};
OddsField OddsFieldOf(oddsfile::Pool pool);

// The text a scratched or unsold combination shows instead of odds; empty
// for one with odds.
std::string_view StatusText(oddsfile::OddsStatus status);

// The ranks of a few combinations (those a page shows) among a pool's
// priced ones (1 the shortest odds; equal odds share a rank), from one pass
// over the pool rather than a sorted copy of it.
class PopularityRanks {
 public:
  PopularityRanks(const std::vector<cComboOdds>& combos, std::span<const cComboOdds* const> shown);
  // 0 for a combination without odds; one not shown is ranked too, by a
  // pass of its own.
  int RankOf(const cComboOdds& combo) const;

 private:
  const std::vector<cComboOdds>& combos_;
  // The shown odds, sorted and each once, and how many priced odds are
  // below each.
  std::vector<double> odds_;
  std::vector<int> below_;
};

// The columns one combination takes: its numbers, its odds in brackets with
// the at-least mark, and its rank.
std::size_t EntryWidth(oddsfile::Pool pool);
// Writes a combination's entry at a place, a status text instead of odds
// when it has none, and the rank only when it has odds.
void WriteEntry(oddsfile::Pool pool, const cComboOdds& combo, int rank, int column, int row,
                std::int16_t background);
// Blanks a place no entry took, in a fresh screen's colours, so that a
// shorter list drawn over a longer one leaves nothing of it.
void BlankEntry(std::size_t width, int column, int row);

// A caption over a column (empty: none), blanked to the column's width so
// that a caption drawn before leaves nothing.
void WriteColumnCaption(int column, std::string_view caption);

// The heads over a column of entries: number, the pool's label, 人気.
void WriteEntryHeads(oddsfile::Pool pool, int column);
// The keys of the views, and the page when there are more than one.
void WritePoolKeys(oddsfile::Pool pool, int page, int pages);

// Whether a pool's list has two sides (the number first, and second), and
// whether a combination is in the selected number's list (on that side).
bool TwoSided(oddsfile::Pool pool);
bool InSelectedList(oddsfile::Pool pool, const cComboOdds& combo, std::int16_t selected, int side);

// How many pages the race's current view has (1 for a view that fits one
// or is none of these), and the page it draws: the race's, kept within.
int PageCount(const cOdds& race);
int ShownPage(const cOdds& race);

}  // namespace views
