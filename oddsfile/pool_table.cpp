/*
 * Holds one constexpr table with a row per pool and answers lookups by pool, by name and by totals
 * code, plus the number of combinations a pool can have. Lookups by pool or code index the table
 * directly, so its rows must stand in the enum's order, which is checked at compile time. Spans
 * and references handed out point into that static table and stay valid for the whole run.
 */
#include "oddsfile/pool_table.h"

#include <algorithm>

namespace oddsfile {

namespace {

// JRA's rates since June 2014; bracket exacta is local racing's, whose rate is
// the organiser's (a quarter is usual on its two-number pools).
constexpr double kWinTakeout = 0.20;
constexpr double kPairTakeout = 0.225;
constexpr double kExactaTakeout = 0.25;
constexpr double kTrifectaTakeout = 0.275;
constexpr double kLocalPairTakeout = 0.25;

constexpr int kBracketCount = 8;

constexpr std::array<PoolInfo, kPoolCount> kPools = {{
    {Pool::Win, "win", "単勝", FileKind::Z, 1, false, false, false, kWinTakeout, false},
    {Pool::Place, "place", "複勝", FileKind::Z, 1, false, false, true, kWinTakeout, false},
    {Pool::BracketQuinella, "bracket_quinella", "枠連", FileKind::Z, 2, true, false, false,
     kPairTakeout, false},
    {Pool::Quinella, "quinella", "馬連", FileKind::U, 2, false, false, false, kPairTakeout, false},
    {Pool::Wide, "wide", "ワイド", FileKind::W, 2, false, false, true, kPairTakeout, false},
    {Pool::Exacta, "exacta", "馬単", FileKind::E, 2, false, true, false, kExactaTakeout, false},
    {Pool::Trio, "trio", "3連複", FileKind::T, 3, false, false, false, kExactaTakeout, false},
    {Pool::Trifecta, "trifecta", "3連単", FileKind::S, 3, false, true, false, kTrifectaTakeout,
     false},
    {Pool::BracketExacta, "bracket_exacta", "枠単", FileKind::B, 2, true, true, false,
     kLocalPairTakeout, true},
}};

// A row left out at the end fails too: it would be zero-filled, and its pool would read as Win at
// index 8.
constexpr bool EachAtItsOwnPlace() {
  for (std::size_t i = 0; i < kPools.size(); ++i) {
    if (static_cast<std::size_t>(kPools[i].pool) != i) return false;
  }
  return true;
}
// InfoOf finds a pool by its place in the table.
static_assert(EachAtItsOwnPlace());

}  // namespace

std::span<const PoolInfo> EveryPool() {
  return kPools;
}

// There is no range check, so `pool` must be one of the enumerators.
const PoolInfo& InfoOf(Pool pool) {
  return kPools[static_cast<std::size_t>(pool)];
}

std::string_view NameOf(Pool pool) {
  return InfoOf(pool).name;
}

std::optional<Pool> PoolFromName(std::string_view name) {
  for (const PoolInfo& info : kPools) {
    if (info.name == name) return info.pool;
  }
  return std::nullopt;
}

std::vector<std::string> EveryPoolName() {
  std::vector<std::string> names;
  for (const PoolInfo& info : kPools) names.emplace_back(info.name);
  return names;
}

std::string PoolNamesInWords() {
  std::string words;
  for (std::size_t i = 0; i < kPools.size(); ++i) {
    if (i > 0) words += i + 1 == kPools.size() ? " or " : ", ";
    words += kPools[i].name;
  }
  return words;
}

// Reordering the enum would change these codes; Trio, at index 6, has code 7.
int TotalsCodeOf(Pool pool) {
  return static_cast<int>(pool) + 1;
}

std::optional<Pool> PoolFromTotalsCode(int code) {
  // Checked before the subtraction, since code 0 would otherwise wrap to a huge index.
  if (code < 1 || code > static_cast<int>(kPools.size())) return std::nullopt;
  return kPools[static_cast<std::size_t>(code - 1)].pool;
}

int CombinationCount(Pool pool, int horseCount) {
  const PoolInfo& info = InfoOf(pool);
  // Bracket pools ignore the horse count. A negative count becomes 0, as -1 would otherwise give
  // (-1)(-2)/2 = 1 pair.
  const int n = info.brackets ? kBracketCount : std::max(horseCount, 0);
  switch (info.numbers) {
    case 1:
      return n;
    case 2:
      // A bracket may pair with itself, hence n + 1: 8 * 9 / 2 = 36 unordered, 64 ordered.
      if (info.brackets) return info.ordered ? n * n : n * (n + 1) / 2;
      return info.ordered ? n * (n - 1) : n * (n - 1) / 2;
    default:
      // With 18 horses this is 4896 ordered and 816 unordered; below three horses a factor is
      // zero, so the result is 0.
      return info.ordered ? n * (n - 1) * (n - 2) : n * (n - 1) * (n - 2) / 6;
  }
}

}  // namespace oddsfile
