#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "history/history_query.h"
#include "history/pool_sales.h"
#include "money/pool_money.h"

// The money behind a pool's recorded odds, reading by reading: what `flow`
// shows and `chart --money` draws.

// One horse or combination at one reading.
struct FlowEntry {
  std::size_t column = 0;  // into the history's columns
  std::optional<double> odds;
  // Its stake at this reading; none where it has no odds.
  std::optional<money::Stake> stake;
  // Since the reading before; none at the first reading.
  std::optional<money::NewMoney> change;
};

struct FlowReading {
  std::size_t row = 0;  // into the history's rows
  std::optional<std::int64_t> totalYen;
  // Since the reading before, where both have totals.
  std::optional<std::int64_t> newMoneyYen;
  // Those the choice keeps (below), in its order.
  std::vector<FlowEntry> entries;
  // How many the reading or the one before prices.
  std::size_t priced = 0;
};

struct MoneyFlow {
  const history::OddsHistory* history = nullptr;
  money::BigBetRule rule;
  // Whether any reading had its pool's total (an M file read at its time).
  bool totals = false;
  // Whether the readings keep every combination they price.
  bool every = false;
  std::vector<FlowReading> readings;
};

// Which entries each reading keeps: `columns`, those columns in that order
// (a chart's lines); else `top`, the `top` with the most new money (at the
// first reading, the largest stakes), most first; else `all`, or by
// default for a pool of horses, every one in number order; by default for
// a pool of combinations the ten with the most new money. A pool of many
// combinations has thousands a reading, so only those kept are made.
struct FlowChoice {
  std::optional<std::vector<std::size_t>> columns;
  std::optional<std::size_t> top;
  bool all = false;
};

// The default number of combinations kept at each reading.
inline constexpr std::size_t kFlowTopCombinations = 10;

MoneyFlow FlowOf(const history::OddsHistory& history, const std::vector<history::PoolSales>& sales,
                 const money::BigBetRule& rule, const FlowChoice& choice);

// A block per reading: the pool's total and new money, then a line per
// horse or combination with its odds, share, stake and new money, big bets
// marked.
void WriteFlowTable(std::ostream& out, const MoneyFlow& flow);
// A row per reading and horse or combination; empty cells where a value is
// not known.
void WriteFlowCsv(std::ostream& out, const MoneyFlow& flow);
// The race, the rule and one object per reading.
void WriteFlowJson(std::ostream& out, const MoneyFlow& flow);
