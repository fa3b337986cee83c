/*
 * Holds what the list and top views of the pools draw with: the way from a view mode to its pool
 * and that pool's combinations, the text of one entry, its rank, and the captions, heads and key
 * line around it. Column positions are worked out from the pool table's count of numbers and the
 * file layout's odds field, so entries, heads and blanks agree for each pool. Text sizes are
 * counted in Shift-JIS bytes, which equal screen columns for the characters used here. Views are
 * drawn over one another without clearing, so the writers pad or blank whatever a shorter text
 * leaves.
 */
#include "views/pool_views.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/print_at.h"
#include "oddsfile/odds_file_layout.h"
#include "text/cp932_text.h"
#include "text/fixed_text.h"
#include "views/marked_row.h"
#include "views/view_support.h"

using text::FixedText;
using text::ToSjis;

namespace views {

namespace {

constexpr auto kPopularityHead = ToSjis("人気");
constexpr auto kScratched = ToSjis("取消");
constexpr auto kNoVotes = ToSjis("発売前");
constexpr auto kHorseKeys =
    ToSjis("0-9 {UP}{DOWN}:馬番  {PgUp}{PgDn}:頁  {F3}:人気30  {F4}:人気順");
constexpr auto kBracketKeys =
    ToSjis("0-9 {UP}{DOWN}:枠番  {PgUp}{PgDn}:頁  {F3}:人気30  {F4}:人気順");
constexpr auto kPageMark = ToSjis("頁");
constexpr int kPageColumn = 68;

// The parts of an entry around its numbers: "  [" before the odds, the
// at-least mark and "]" after them, and "  %4d" for the rank.
constexpr std::size_t kBeforeOdds = 3;
constexpr std::size_t kAfterOdds = 2;
constexpr std::size_t kRankWidth = 6;
// Skips the two blanks in front of the rank, so that the head starts over its four digits.
constexpr std::size_t kRankHeadOffset = 2;
constexpr char kAtLeastMark = '+';

std::size_t NumbersWidth(oddsfile::Pool pool) {
  // " %2d-%2d" and " %2d-%2d-%2d": three columns a number.
  return 3 * static_cast<std::size_t>(oddsfile::InfoOf(pool).numbers);
}

}  // namespace

std::optional<oddsfile::Pool> PoolOfMode(ViewMode mode) {
  switch (mode) {
    case ModeWide:
      return oddsfile::Pool::Wide;
    case ModeExacta:
      return oddsfile::Pool::Exacta;
    case ModeTrio:
      return oddsfile::Pool::Trio;
    case ModeTrifecta:
      return oddsfile::Pool::Trifecta;
    case ModeBracketExacta:
      return oddsfile::Pool::BracketExacta;
    default:
      return std::nullopt;
  }
}

// The pointer leads into the race and lasts no longer than it. Wide gives null because its pairs
// are kept as cWideOdds; PageCount takes that as one page, while the drawing functions dereference
// the result and must not be given wide.
const cPoolOdds* PoolOddsOf(const cOdds& race, oddsfile::Pool pool) {
  switch (pool) {
    case oddsfile::Pool::Exacta:
      return &race.exacta;
    case oddsfile::Pool::Trio:
      return &race.trio;
    case oddsfile::Pool::Trifecta:
      return &race.trifecta;
    case oddsfile::Pool::BracketExacta:
      return &race.bracketExacta;
    default:
      return nullptr;
  }
}

// The view returned points into static storage and stays valid after the call.
std::string_view PoolLabel(oddsfile::Pool pool) {
  // Converted once: the table's labels are UTF-8, the screen Shift-JIS.
  static const std::array<FixedText<32>, oddsfile::kPoolCount> kLabels = [] {
    std::array<FixedText<32>, oddsfile::kPoolCount> labels;
    for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
      std::string bytes;
      std::string problem;
      // A label that cannot be converted stays empty.
      if (text::EncodeCp932(info.label, bytes, problem)) {
        labels[static_cast<std::size_t>(info.pool)].Assign(bytes);
      }
    }
    return labels;
  }();
  return kLabels[static_cast<std::size_t>(pool)].view();
}

// Takes the first field with the odds role in the combination section; wide uses its width for
// both ends of the range. A layout without such a field gives zeros.
OddsField OddsFieldOf(oddsfile::Pool pool) {
  const oddsfile::SectionLayout& section =
      oddsfile::LayoutOf(oddsfile::InfoOf(pool).file).sections[oddsfile::kCombinationSection];
  for (const oddsfile::FieldLayout& field : section.fields) {
    if (field.role == oddsfile::FieldRole::Odds) {
      return {field.width, oddsfile::LargestValue(field)};
    }
  }
  return {};
}

// An odd column left over goes to the right: a text of 4 in a width of 9 gets 2 blanks before and
// 3 after. A text that fills the width, or a width beyond the blanks at hand, is added without
// padding.
void AddCentred(MarkedRow& row, std::string_view text, std::size_t width) {
  constexpr std::string_view kBlanks = "                              ";
  if (text.size() >= width || width > kBlanks.size()) {
    row.Add(text);
    return;
  }
  const std::size_t left = (width - text.size()) / 2;
  row.Add(kBlanks.substr(0, left));
  row.Add(text);
  row.Add(kBlanks.substr(0, width - text.size() - left));
}

std::string_view StatusText(oddsfile::OddsStatus status) {
  switch (status) {
    case oddsfile::OddsStatus::NoVotes:
      return kNoVotes.view();
    case oddsfile::OddsStatus::ScratchedBefore:
    case oddsfile::OddsStatus::ScratchedAfter:
      return kScratched.view();
    case oddsfile::OddsStatus::Given:
    case oddsfile::OddsStatus::AtLeast:
      break;
  }
  return {};
}

PopularityRanks::PopularityRanks(const std::vector<cComboOdds>& combos,
                                 std::span<const cComboOdds* const> shown)
    : combos_(combos) {
  for (const cComboOdds* combo : shown) {
    if (HasComboOdds(*combo)) odds_.push_back(combo->odds);
  }
  // Sorting has to come first: unique drops only neighbouring duplicates, and the binary searches
  // need ascending odds.
  std::sort(odds_.begin(), odds_.end());
  odds_.erase(std::unique(odds_.begin(), odds_.end()), odds_.end());
  // Each priced odds counts below every shown one above it: marked at the
  // first of those, summed up after.
  below_.assign(odds_.size() + 1, 0);
  for (const cComboOdds& combo : combos) {
    if (!HasComboOdds(combo)) continue;
    // upper_bound puts odds equal to a shown one in the slot after it, so that ties do not count
    // as below each other. The extra last slot takes odds at or above the highest shown.
    ++below_[static_cast<std::size_t>(std::upper_bound(odds_.begin(), odds_.end(), combo.odds) -
                                      odds_.begin())];
  }
  for (std::size_t i = 1; i < below_.size(); ++i) below_[i] += below_[i - 1];
}

int PopularityRanks::RankOf(const cComboOdds& combo) const {
  if (!HasComboOdds(combo)) return 0;
  const auto at = std::lower_bound(odds_.begin(), odds_.end(), combo.odds);
  // Exact comparison works because both sides are the same stored values, not results of
  // arithmetic.
  if (at != odds_.end() && *at == combo.odds) {
    return below_[static_cast<std::size_t>(at - odds_.begin())] + 1;
  }
  int rank = 1;
  for (const cComboOdds& other : combos_) {
    if (HasComboOdds(other) && other.odds < combo.odds) ++rank;
  }
  return rank;
}

// Must match the columns WriteEntry fills. Two numbers and a field of six columns give 6 + 3 + 6 +
// 2 + 6 = 23.
std::size_t EntryWidth(oddsfile::Pool pool) {
  return NumbersWidth(pool) + kBeforeOdds + OddsFieldOf(pool).width + kAfterOdds + kRankWidth;
}

void WriteEntry(oddsfile::Pool pool, const cComboOdds& combo, int rank, int column, int row,
                std::int16_t background) {
  FixedText<32> numbers;
  if (oddsfile::InfoOf(pool).numbers == 3) {
    numbers.Format(" %2d-%2d-%2d  [", combo.numbers[0], combo.numbers[1], combo.numbers[2]);
  } else {
    numbers.Format(" %2d-%2d  [", combo.numbers[0], combo.numbers[1]);
  }
  MarkedRow entry;
  entry.Add(numbers.view());
  const OddsField field = OddsFieldOf(pool);
  const std::string_view status = StatusText(combo.status);
  if (!status.empty()) {
    // One more than the field, to cover the mark's column as well.
    AddCentred(entry, status, field.width + 1);
    entry.Add("]");
  } else {
    FixedText<16> format;
    format.Format("%%%d.1f", static_cast<int>(field.width));
    const bool atLeast = combo.status == oddsfile::OddsStatus::AtLeast;
    // For an at-least combination the field's largest value stands in for its stored odds, and the
    // plus says that they may be higher.
    entry.AddValue(format.c_str(), atLeast ? field.largest : combo.odds, combo.oddsMove);
    entry.Add(atLeast ? std::string_view(&kAtLeastMark, 1) : std::string_view(" "));
    entry.Add("]");
  }
  FixedText<16> rankText;
  if (rank > 0) {
    rankText.Format("  %4d", rank);
  } else {
    // Six blanks keep the entry at its full width and cover a rank drawn there before.
    rankText.Format("%*s", static_cast<int>(kRankWidth), "");
  }
  entry.Add(rankText.view());
  entry.Write(column, row, background);
}

void BlankEntry(std::size_t width, int column, int row) {
  constexpr std::string_view kBlanks = "                                        ";
  if (row > console::kLastContentRow) return;
  console::PrintAt(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                   kBlanks.substr(0, std::min(width, kBlanks.size())), console::kDefaultForeground,
                   console::kDefaultBackground);
}

void WriteColumnCaption(int column, std::string_view caption) {
  // Callers start a caption one column inside the list, so 37 columns from 6 end at 42, just
  // before the right list at 43.
  constexpr int kCaptionWidth = kPoolRightColumn - kPoolLeftColumn - 1;
  Write(column, kPoolCaptionRow, caption, kBlack);
  const int width = static_cast<int>(caption.size());
  if (width < kCaptionWidth) {
    BlankEntry(static_cast<std::size_t>(kCaptionWidth - width), column + width, kPoolCaptionRow);
  }
}

void WriteEntryHeads(oddsfile::Pool pool, int column) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(pool);
  // The first column of the odds field: 5 + 6 + 3 = 14 for a two-number pool on the left.
  const int oddsColumn = column + static_cast<int>(NumbersWidth(pool) + kBeforeOdds);
  Write(column + 1, kPoolHeadRow, info.brackets ? kBracketNumberHead.view() : kHorseHead.view(),
        kBlack);
  Write(oddsColumn, kPoolHeadRow, PoolLabel(pool), kBlack);
  Write(oddsColumn + static_cast<int>(OddsFieldOf(pool).width + kAfterOdds + kRankHeadOffset),
        kPoolHeadRow, kPopularityHead.view(), kBlack);
}

// The page counts from 0 and is shown from 1.
void WritePoolKeys(oddsfile::Pool pool, int page, int pages) {
  Write(1, kPoolKeyRow, oddsfile::InfoOf(pool).brackets ? kBracketKeys.view() : kHorseKeys.view(),
        kBlack);
  FixedText<32> where;
  if (pages > 1) {
    where.Append(kPageMark.view());
    FixedText<16> numbers;
    // Fixed widths keep the mark and numbers at ten columns up to 999 pages.
    numbers.Format(" %3d/%-3d", page + 1, pages);
    where.Append(numbers.view());
    Write(kPageColumn, kPoolKeyRow, where.view(), kBlack);
  }
  // A page shown before leaves nothing.
  const std::size_t pageWidth = console::kScreenColumns - kPageColumn + 1;
  // With a single page nothing was written, so the whole stretch from kPageColumn is blanked.
  if (where.size() < pageWidth) {
    BlankEntry(pageWidth - where.size(), kPageColumn + static_cast<int>(where.size()), kPoolKeyRow);
  }
}

}  // namespace views
