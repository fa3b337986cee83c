#include <array>
#include <span>

#include "odds/odds.h"
#include "text/fixed_text.h"
#include "views/pool_views.h"
#include "views/view_support.h"

using text::FixedText;
using text::ToSjis;

namespace {

constexpr auto kFirst = ToSjis("1着 ");
constexpr auto kSecond = ToSjis("2着 ");
constexpr auto kHorse = ToSjis("番");
constexpr auto kBracket = ToSjis("枠");
constexpr auto kWith = ToSjis("を含む組み合わせ");
constexpr auto kNotLoaded = ToSjis(" オッズ が読み込まれていません");

constexpr std::array<int, views::kPoolColumns> kColumns = {views::kPoolLeftColumn,
                                                           views::kPoolRightColumn};

// "1着 3番", "3番を含む組み合わせ", "2着 5枠": what a column lists.
void WriteCaption(int column, std::string_view before, std::int16_t number, bool bracket,
                  std::string_view after) {
  FixedText<64> caption;
  caption.Append(before);
  FixedText<8> digits;
  digits.Format("%d", number);
  caption.Append(digits.view());
  caption.Append(bracket ? kBracket.view() : kHorse.view());
  caption.Append(after);
  views::WriteColumnCaption(column, caption.view());
}

// The heading of a pool's list or top, or the message of a pool not loaded;
// false when that message is all there is.
bool WritePoolHeading(oddsfile::Pool pool, const cPoolOdds& odds) {
  if (odds.combos.empty()) {
    FixedText<64> message;
    message.Append(views::PoolLabel(pool));
    message.Append(kNotLoaded.view());
    views::WriteNotLoaded(message.view());
    return false;
  }
  views::WriteRaceHeading(odds.headline.view(), odds.raceName.view());
  return true;
}

// The selected number's combinations, page by page, in the pool's order as
// it stands (reading order, or popularity after SortByOdds). A two-sided
// list has the number first on the left, second on the right; the others
// run down the left column and on down the right.
void ShowPoolList(const cOdds& race, oddsfile::Pool pool) {
  using namespace views;
  if (race.selected <= 0) return;
  const cPoolOdds& odds = *PoolOddsOf(race, pool);
  if (!WritePoolHeading(pool, odds)) return;

  const bool twoSided = TwoSided(pool);
  const bool bracket = oddsfile::InfoOf(pool).brackets;
  if (twoSided) {
    WriteCaption(kPoolLeftColumn + 1, kFirst.view(), race.selected, bracket, {});
    WriteCaption(kPoolRightColumn + 1, kSecond.view(), race.selected, bracket, {});
  } else {
    if (pool == oddsfile::Pool::Trifecta) {
      WriteCaption(kPoolLeftColumn + 1, kFirst.view(), race.selected, bracket, {});
    } else {
      WriteCaption(kPoolLeftColumn + 1, {}, race.selected, bracket, kWith.view());
    }
    WriteColumnCaption(kPoolRightColumn + 1, {});
  }
  for (const int column : kColumns) WriteEntryHeads(pool, column);

  const int page = ShownPage(race);
  const int perPage = twoSided ? kPoolListRows : kPoolListRows * kPoolColumns;
  const int first = page * perPage;
  // The page's combinations first, so that only their ranks are counted.
  struct Placed {
    const cComboOdds* combo;
    int column;
    int inColumn;
  };
  std::array<Placed, kPoolListRows * kPoolColumns> placed{};
  std::array<const cComboOdds*, kPoolListRows * kPoolColumns> shown{};
  std::size_t count = 0;
  std::array<int, kPoolColumns> matched{};
  std::array<int, kPoolColumns> drawn{};
  for (const cComboOdds& combo : odds.combos) {
    for (int side = 0; side < (twoSided ? kPoolColumns : 1); ++side) {
      if (!InSelectedList(pool, combo, race.selected, side)) continue;
      const int index = matched[side]++ - first;
      if (index < 0 || index >= perPage || count == placed.size()) continue;
      const int column = twoSided ? side : index / kPoolListRows;
      placed[count] = {&combo, column, index % kPoolListRows};
      shown[count++] = &combo;
      ++drawn[column];
    }
  }
  const PopularityRanks ranks(odds.combos, std::span(shown.data(), count));
  for (std::size_t i = 0; i < count; ++i) {
    const Placed& at = placed[i];
    WriteEntry(pool, *at.combo, ranks.RankOf(*at.combo), kColumns[at.column],
               kPoolFirstRow + at.inColumn, RowBackground(at.inColumn));
  }
  const std::size_t width = EntryWidth(pool);
  for (int column = 0; column < kPoolColumns; ++column) {
    for (int row = drawn[column]; row < kPoolListRows; ++row) {
      BlankEntry(width, kColumns[column], kPoolFirstRow + row);
    }
  }
  WritePoolKeys(pool, page, PageCount(race));
}

}  // namespace

void cOdds::ShowExactaList() const {
  ShowPoolList(*this, oddsfile::Pool::Exacta);
}

void cOdds::ShowTrioList() const {
  ShowPoolList(*this, oddsfile::Pool::Trio);
}

void cOdds::ShowTrifectaList() const {
  ShowPoolList(*this, oddsfile::Pool::Trifecta);
}

void cOdds::ShowBracketExactaList() const {
  ShowPoolList(*this, oddsfile::Pool::BracketExacta);
}
