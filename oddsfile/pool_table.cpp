#include "oddsfile/pool_table.h"

namespace oddsfile {

namespace {

constexpr double kWinTakeout = 0.20;
constexpr double kPairTakeout = 0.225;

constexpr std::array<PoolInfo, 4> kPools = {{
    {Pool::Win, "win", "単勝", FileKind::Z, 1, false, false, false, kWinTakeout},
    {Pool::Place, "place", "複勝", FileKind::Z, 1, false, false, true, kWinTakeout},
    {Pool::BracketQuinella, "bracket_quinella", "枠連", FileKind::Z, 2, true, false, false,
     kPairTakeout},
    {Pool::Quinella, "quinella", "馬連", FileKind::U, 2, false, false, false, kPairTakeout},
}};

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

}  // namespace oddsfile
