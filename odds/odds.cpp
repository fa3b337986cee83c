#include "odds/odds.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Each slot gets its own zeroed record, in slot order.
template <typename Record, std::size_t N>
void FillSlots(std::array<std::unique_ptr<Record>, N>& slots) {
  for (auto& slot : slots) slot = std::make_unique<Record>();
}

bool IsValid(const cOddsType1& record) {
  return record.number > 0;
}
bool IsValid(const cOddsType2& record) {
  return record.first > 0;
}

double OddsKey(const cOddsType1& record) {
  return record.win;
}
double OddsKey(const cOddsType2& record) {
  return record.odds;
}

// The exchange order that the popularity views show: slot i is compared,
// as it is at that moment, with every later slot, and takes a valid record
// with a strictly smaller key. Not a stable sort; ties end where exactly
// these steps put them, and an empty record never moves to the front.
template <typename Record, std::size_t N, typename Key>
void ExchangeSort(std::array<std::unique_ptr<Record>, N>& slots, Key key) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i; j < N; ++j) {
      if (key(*slots[i]) > key(*slots[j]) && IsValid(*slots[j])) std::swap(slots[i], slots[j]);
    }
  }
}

template <typename Record, std::size_t N>
void SortSlotsByOdds(std::array<std::unique_ptr<Record>, N>& slots) {
  ExchangeSort(slots, [](const Record& r) { return OddsKey(r); });
}

// Back to reading order, but only for a table that holds data: one whose
// slot 0 is empty stays as it is.
template <typename Record, std::size_t N>
void SortSlotsByOrder(std::array<std::unique_ptr<Record>, N>& slots) {
  if (!IsValid(*slots[0])) return;
  ExchangeSort(slots, [](const Record& r) { return r.order; });
}

}  // namespace

cOdds::cOdds() {
  FillSlots(horses);
  FillSlots(brackets);
  FillSlots(quinellas);
}

double cOdds::BracketOdds(std::int16_t first, std::int16_t second) const {
  const cOddsType2* pair = BracketPair(first, second);
  return pair != nullptr ? pair->odds : -1.0;
}

const cOddsType2* cOdds::BracketPair(std::int16_t first, std::int16_t second) const {
  for (const auto& record : brackets) {
    if (record->first == first && record->second == second) return record.get();
  }
  return nullptr;
}

namespace {

// The highest bracket a bracket exacta names, for a race whose Z file (and
// with it the bracket count) is missing.
std::int16_t HighestBracket(const cPoolOdds& pool) {
  std::int16_t highest = 0;
  for (const cComboOdds& combo : pool.combos) {
    highest = std::max({highest, combo.numbers[0], combo.numbers[1]});
  }
  return std::min(highest, static_cast<std::int16_t>(oddsfile::kMostBrackets));
}

// The number a selection may reach: horses in the horse pools' views,
// brackets in every other.
std::int16_t SelectionLimit(const cOdds& odds) {
  switch (odds.mode) {
    case ModeQuinella:
    case ModeWide:
    case ModeExacta:
    case ModeTrio:
    case ModeTrifecta:
      return odds.horseCount;
    case ModeBracketExacta:
      return odds.bracketCount > 0 ? odds.bracketCount : HighestBracket(odds.bracketExacta);
    default:
      return odds.bracketCount;
  }
}

}  // namespace

ViewMode cOdds::SetMode(ViewMode newMode) {
  SetTopShown(false);
  page = 0;
  mode = newMode;
  if (mode >= ModeExacta && mode <= ModeBracketExacta &&
      (selected <= 0 || selected > SelectionLimit(*this))) {
    selected = 1;
  }
  return mode;
}

// Every way of selecting shows the new number's list from its first page.

std::int16_t cOdds::SelectDigit(std::int16_t digit) {
  SetTopShown(false);
  page = 0;
  selected = static_cast<std::int16_t>(tensPending == 1 ? digit + 10 : digit);
  tensPending = 0;
  if (selected > SelectionLimit(*this)) selected = 0;
  return selected;
}

std::int16_t cOdds::SelectZero() {
  SetTopShown(false);
  page = 0;
  selected = 0;
  if (tensPending == 0) {
    tensPending = 1;
  } else {
    selected = 10;
  }
  if (selected > SelectionLimit(*this)) selected = 0;
  return selected;
}

std::int16_t cOdds::SelectPrevious() {
  SetTopShown(false);
  page = 0;
  selected = static_cast<std::int16_t>(selected - 1);
  if (selected <= 0) selected = SelectionLimit(*this);
  return selected;
}

std::int16_t cOdds::SelectNext() {
  SetTopShown(false);
  page = 0;
  selected = static_cast<std::int16_t>(selected + 1);
  if (selected > SelectionLimit(*this)) selected = 1;
  return selected;
}

// Priced combinations by their odds, then those without odds; within each,
// reading order, so that the order is one whatever the vector's order was.
bool MorePopularCombo(const cComboOdds& a, const cComboOdds& b) {
  const bool aPriced = HasComboOdds(a);
  const bool bPriced = HasComboOdds(b);
  if (aPriced != bPriced) return aPriced;
  if (aPriced && a.odds != b.odds) return a.odds < b.odds;
  return a.order < b.order;
}

namespace {

// The pool the current view shows, if it is one of these: only its order
// matters to the draw, and sorting a trifecta twice a key is what a key costs.
cPoolOdds* ShownPool(cOdds& odds) {
  switch (odds.mode) {
    case ModeExacta:
      return &odds.exacta;
    case ModeTrio:
      return &odds.trio;
    case ModeTrifecta:
      return &odds.trifecta;
    case ModeBracketExacta:
      return &odds.bracketExacta;
    default:
      return nullptr;
  }
}

bool ReadEarlier(const cComboOdds& a, const cComboOdds& b) {
  return a.order < b.order;
}

// The pool's combinations in the order of their keys, each key carrying the
// combination's place: a sort of small keys and one move of each record,
// rather than a sort that moves the records themselves.
struct PopularityKey {
  double odds;
  std::uint32_t orderAndPlace;
  bool operator<(const PopularityKey& other) const {
    return odds != other.odds ? odds < other.odds : orderAndPlace < other.orderAndPlace;
  }
};
constexpr int kPlaceBits = 16;
constexpr std::uint32_t kPlaceMask = (1u << kPlaceBits) - 1;

void SortPoolByOdds(cPoolOdds& pool) {
  std::vector<cComboOdds>& combos = pool.combos;
  if (combos.size() > kPlaceMask) {
    std::sort(combos.begin(), combos.end(), MorePopularCombo);
    return;
  }
  std::vector<PopularityKey> keys;
  keys.reserve(combos.size());
  for (std::size_t i = 0; i < combos.size(); ++i) {
    const cComboOdds& combo = combos[i];
    // Those without odds after every priced one, in reading order.
    const double odds = HasComboOdds(combo) ? combo.odds : std::numeric_limits<double>::infinity();
    const auto order = static_cast<std::uint16_t>(combo.order);
    keys.push_back(
        {odds, static_cast<std::uint32_t>(order) << kPlaceBits | static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end());
  std::vector<cComboOdds> sorted;
  sorted.reserve(combos.size());
  for (const PopularityKey& key : keys) sorted.push_back(combos[key.orderAndPlace & kPlaceMask]);
  combos.swap(sorted);
}

void SortPoolByOrder(cPoolOdds& pool) {
  std::vector<cComboOdds>& combos = pool.combos;
  if (std::is_sorted(combos.begin(), combos.end(), ReadEarlier)) return;
  // The readers number a file's records 1 to n: each goes back to its place.
  std::vector<cComboOdds> placed(combos.size());
  std::vector<bool> taken(combos.size(), false);
  for (const cComboOdds& combo : combos) {
    const auto place = static_cast<std::size_t>(combo.order - 1);
    if (combo.order < 1 || place >= placed.size() || taken[place]) {
      std::sort(combos.begin(), combos.end(), ReadEarlier);
      return;
    }
    placed[place] = combo;
    taken[place] = true;
  }
  combos.swap(placed);
}

}  // namespace

void cOdds::SortByOdds() {
  SortSlotsByOdds(horses);
  SortSlotsByOdds(brackets);
  SortSlotsByOdds(quinellas);
  // Popularity by the low end; pairs without odds after every priced one,
  // each group in reading order.
  std::stable_sort(wides.begin(), wides.end(), [](const cWideOdds& a, const cWideOdds& b) {
    const bool aPriced = HasWideOdds(a);
    const bool bPriced = HasWideOdds(b);
    if (aPriced != bPriced) return aPriced;
    return aPriced && a.low < b.low;
  });
  // The top of a pool orders its own page; a list is drawn in this order.
  if (cPoolOdds* pool = ShownPool(*this); pool != nullptr && !topShown) SortPoolByOdds(*pool);
}

void cOdds::SortByOrder() {
  SortSlotsByOrder(horses);
  SortSlotsByOrder(brackets);
  SortSlotsByOrder(quinellas);
  std::sort(wides.begin(), wides.end(),
            [](const cWideOdds& a, const cWideOdds& b) { return a.order < b.order; });
  for (cPoolOdds* pool : {&exacta, &trio, &trifecta, &bracketExacta}) SortPoolByOrder(*pool);
}
