#include "odds/odds_moves.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

OddsMove MoveOf(double now, double before) {
  if (now <= 0.0 || before <= 0.0 || now == before) return OddsMove::Same;
  return now < before ? OddsMove::Shorter : OddsMove::Longer;
}

const cOddsType1* FindHorse(const cOdds& race, std::int16_t number) {
  for (const auto& horse : race.horses) {
    if (horse->number > 0 && horse->number == number) return horse.get();
  }
  return nullptr;
}

template <std::size_t N>
const cOddsType2* FindPair(const std::array<std::unique_ptr<cOddsType2>, N>& pairs,
                           const cOddsType2& wanted) {
  for (const auto& pair : pairs) {
    if (pair->first > 0 && pair->first == wanted.first && pair->second == wanted.second) {
      return pair.get();
    }
  }
  return nullptr;
}

void Compare(cOddsType1& now, const cOddsType1& before) {
  now.winMove = MoveOf(now.win, before.win);
  now.placeMinMove = MoveOf(now.placeMin, before.placeMin);
  now.placeMaxMove = MoveOf(now.placeMax, before.placeMax);
}
void Compare(cOddsType2& now, const cOddsType2& before) {
  now.oddsMove = MoveOf(now.odds, before.odds);
  now.wideMinMove = MoveOf(now.wideMin, before.wideMin);
  now.wideMaxMove = MoveOf(now.wideMax, before.wideMax);
}

void Keep(cOddsType1& now, const cOddsType1& before) {
  now.winMove = before.winMove;
  now.placeMinMove = before.placeMinMove;
  now.placeMaxMove = before.placeMaxMove;
}
void Keep(cOddsType2& now, const cOddsType2& before) {
  now.oddsMove = before.oddsMove;
  now.wideMinMove = before.wideMinMove;
  now.wideMaxMove = before.wideMaxMove;
}

template <typename Record>
void Carry(Record& now, const Record* before, bool changed) {
  if (before == nullptr) return;  // a new horse or pair: nothing to compare with
  if (changed) {
    Compare(now, *before);
  } else {
    Keep(now, *before);
  }
}

template <std::size_t N>
void CarryPairs(std::array<std::unique_ptr<cOddsType2>, N>& fresh,
                const std::array<std::unique_ptr<cOddsType2>, N>& before, bool changed) {
  for (auto& pair : fresh) {
    if (pair->first > 0) Carry(*pair, FindPair(before, *pair), changed);
  }
}

bool SameRecord(const cOddsType1& a, const cOddsType1& b) {
  return a.number == b.number && a.win == b.win && a.placeMin == b.placeMin &&
         a.placeMax == b.placeMax;
}
// The wide ranges in a quinella slot come from the W file and are compared
// with it, so that a new wide reading leaves the quinella marks alone.
bool SameRecord(const cOddsType2& a, const cOddsType2& b) {
  return a.first == b.first && a.second == b.second && a.odds == b.odds;
}

bool SameWides(const cOdds& a, const cOdds& b) {
  if (a.wides.size() != b.wides.size()) return false;
  for (std::size_t i = 0; i < a.wides.size(); ++i) {
    const cWideOdds& x = a.wides[i];
    const cWideOdds& y = b.wides[i];
    if (x.first != y.first || x.second != y.second || x.low != y.low || x.high != y.high ||
        x.status != y.status) {
      return false;
    }
  }
  return true;
}

const cWideOdds* FindWide(const cOdds& race, const cWideOdds& wanted) {
  for (const cWideOdds& wide : race.wides) {
    if (wide.first > 0 && wide.first == wanted.first && wide.second == wanted.second) return &wide;
  }
  return nullptr;
}

// The wide moves of the quinella slots and the wide list, against the W
// file's reading before, or kept from it while the file is unchanged.
void CarryWides(cOdds& fresh, const cOdds& before, bool changed) {
  for (auto& pair : fresh.quinellas) {
    if (pair->first <= 0) continue;
    const cOddsType2* old = FindPair(before.quinellas, *pair);
    if (old == nullptr) continue;
    pair->wideMinMove = changed ? MoveOf(pair->wideMin, old->wideMin) : old->wideMinMove;
    pair->wideMaxMove = changed ? MoveOf(pair->wideMax, old->wideMax) : old->wideMaxMove;
  }
  for (cWideOdds& wide : fresh.wides) {
    if (wide.first <= 0) continue;
    const cWideOdds* old = FindWide(before, wide);
    if (old == nullptr) continue;
    wide.lowMove = changed ? MoveOf(wide.low, old->low) : old->lowMove;
    wide.highMove = changed ? MoveOf(wide.high, old->high) : old->highMove;
  }
}

bool SameCombos(const cPoolOdds& a, const cPoolOdds& b) {
  if (a.headline.view() != b.headline.view() || a.raceName.view() != b.raceName.view() ||
      a.combos.size() != b.combos.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.combos.size(); ++i) {
    const cComboOdds& x = a.combos[i];
    const cComboOdds& y = b.combos[i];
    if (x.numbers != y.numbers || x.odds != y.odds || x.status != y.status) return false;
  }
  return true;
}

// The combinations of the reading before by their numbers, each of horses
// (brackets) 0 to the most a race has; a record of any other number is
// garbage and has no place. Of a combination given twice the first counts.
class ComboIndex {
 public:
  explicit ComboIndex(const std::vector<cComboOdds>& combos)
      : combos_(combos), at_(kSide * kSide * kSide, kNone) {
    for (std::size_t i = 0; i < combos.size(); ++i) {
      const std::optional<std::size_t> key = KeyOf(combos[i]);
      if (key && at_[*key] == kNone) at_[*key] = static_cast<std::int32_t>(i);
    }
  }

  const cComboOdds* Find(const cComboOdds& wanted) const {
    const std::optional<std::size_t> key = KeyOf(wanted);
    if (!key || at_[*key] == kNone) return nullptr;
    return &combos_[static_cast<std::size_t>(at_[*key])];
  }

 private:
  static constexpr std::size_t kSide = oddsfile::kMostHorses + 1;
  static constexpr std::int32_t kNone = -1;

  static std::optional<std::size_t> KeyOf(const cComboOdds& combo) {
    std::size_t key = 0;
    for (const std::int16_t number : combo.numbers) {
      if (number < 0 || static_cast<std::size_t>(number) >= kSide) return std::nullopt;
      key = key * kSide + static_cast<std::size_t>(number);
    }
    return key;
  }

  const std::vector<cComboOdds>& combos_;
  std::vector<std::int32_t> at_;
};

// A pool's moves against the same combinations of the reading before, or
// kept from it while its file is unchanged. Both readings mostly list the
// same combinations in the same order, so the one at the same place is
// tried first and the index is made only when one differs.
void CarryCombos(cPoolOdds& fresh, const cPoolOdds& before, bool changed) {
  std::optional<ComboIndex> index;
  for (std::size_t i = 0; i < fresh.combos.size(); ++i) {
    cComboOdds& combo = fresh.combos[i];
    if (combo.numbers[0] <= 0) continue;
    const cComboOdds* old = nullptr;
    if (i < before.combos.size() && before.combos[i].numbers == combo.numbers) {
      old = &before.combos[i];
    } else {
      if (!index) index.emplace(before.combos);
      old = index->Find(combo);
    }
    if (old == nullptr) continue;
    combo.oddsMove = changed ? MoveOf(combo.odds, old->odds) : old->oddsMove;
  }
}

// Slot by slot in reading order, which both readings are in.
template <typename Record, std::size_t N>
bool SameTable(const std::array<std::unique_ptr<Record>, N>& a,
               const std::array<std::unique_ptr<Record>, N>& b) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!SameRecord(*a[i], *b[i])) return false;
  }
  return true;
}

}  // namespace

ChangedFiles CompareReadings(const cOdds& fresh, const cOdds& before) {
  ChangedFiles changed;
  changed.z = fresh.zHeadline.view() != before.zHeadline.view() ||
              fresh.zRaceName.view() != before.zRaceName.view() ||
              fresh.bracketCount != before.bracketCount ||
              !SameTable(fresh.horses, before.horses) ||
              !SameTable(fresh.brackets, before.brackets);
  changed.u = fresh.uHeadline.view() != before.uHeadline.view() ||
              fresh.uRaceName.view() != before.uRaceName.view() ||
              fresh.horseCount != before.horseCount ||
              !SameTable(fresh.quinellas, before.quinellas);
  changed.w = fresh.wHeadline.view() != before.wHeadline.view() ||
              fresh.wRaceName.view() != before.wRaceName.view() || !SameWides(fresh, before);
  changed.e = !SameCombos(fresh.exacta, before.exacta);
  changed.t = !SameCombos(fresh.trio, before.trio);
  changed.s = !SameCombos(fresh.trifecta, before.trifecta);
  changed.b = !SameCombos(fresh.bracketExacta, before.bracketExacta);
  changed.m = fresh.totals != before.totals;
  return changed;
}

void SetOddsMoves(cOdds& fresh, const cOdds& before, ChangedFiles changed) {
  for (auto& horse : fresh.horses) {
    if (horse->number > 0) Carry(*horse, FindHorse(before, horse->number), changed.z);
  }
  CarryPairs(fresh.brackets, before.brackets, changed.z);
  CarryPairs(fresh.quinellas, before.quinellas, changed.u);
  CarryWides(fresh, before, changed.w);
  CarryCombos(fresh.exacta, before.exacta, changed.e);
  CarryCombos(fresh.trio, before.trio, changed.t);
  CarryCombos(fresh.trifecta, before.trifecta, changed.s);
  CarryCombos(fresh.bracketExacta, before.bracketExacta, changed.b);
}
