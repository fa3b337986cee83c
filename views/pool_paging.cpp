#include <algorithm>
#include <array>

#include "odds/odds.h"
#include "views/pool_views.h"

namespace views {

namespace {

int PagesFor(int entries, int perPage) {
  return std::max(1, (entries + perPage - 1) / perPage);
}

// Whether a combination is in the selected number's list, and on which side
// of a two-sided list (0 the left: the number first; 1 the right: second).
bool InList(oddsfile::Pool pool, const cComboOdds& combo, std::int16_t selected, int side) {
  switch (pool) {
    case oddsfile::Pool::Exacta:
    case oddsfile::Pool::BracketExacta:
      return combo.numbers[side] == selected;
    case oddsfile::Pool::Trio:
      return combo.numbers[0] == selected || combo.numbers[1] == selected ||
             combo.numbers[2] == selected;
    case oddsfile::Pool::Trifecta:
      return combo.numbers[0] == selected;
    default:
      return false;
  }
}

}  // namespace

bool TwoSided(oddsfile::Pool pool) {
  return pool == oddsfile::Pool::Exacta || pool == oddsfile::Pool::BracketExacta;
}

bool InSelectedList(oddsfile::Pool pool, const cComboOdds& combo, std::int16_t selected, int side) {
  return combo.numbers[0] > 0 && InList(pool, combo, selected, side);
}

int PageCount(const cOdds& race) {
  const std::optional<oddsfile::Pool> pool = PoolOfMode(race.mode);
  if (!pool) return 1;
  const cPoolOdds* odds = PoolOddsOf(race, *pool);
  // The wide list holds every horse's pairs on one page, its top on one.
  if (odds == nullptr) return 1;
  if (race.topShown) {
    // Only trifecta's top goes on past its thirty.
    return *pool == oddsfile::Pool::Trifecta
               ? PagesFor(static_cast<int>(odds->combos.size()), kTopShown)
               : 1;
  }
  if (race.selected <= 0) return 1;
  std::array<int, kPoolColumns> counts{};
  for (const cComboOdds& combo : odds->combos) {
    for (int side = 0; side < kPoolColumns; ++side) {
      if (InSelectedList(*pool, combo, race.selected, side)) ++counts[side];
      if (!TwoSided(*pool)) break;
    }
  }
  if (TwoSided(*pool)) return PagesFor(std::max(counts[0], counts[1]), kPoolListRows);
  return PagesFor(counts[0], kPoolListRows * kPoolColumns);
}

int ShownPage(const cOdds& race) {
  return std::clamp(static_cast<int>(race.page), 0, PageCount(race) - 1);
}

}  // namespace views

bool cOdds::NextPage() {
  const int shown = views::ShownPage(*this);
  if (!views::PoolOfMode(mode) || shown + 1 >= views::PageCount(*this)) return false;
  page = static_cast<std::int16_t>(shown + 1);
  return true;
}

bool cOdds::PreviousPage() {
  const int shown = views::ShownPage(*this);
  if (!views::PoolOfMode(mode) || shown <= 0) return false;
  page = static_cast<std::int16_t>(shown - 1);
  return true;
}
