/*
 * Makes the win chances of a simulated race and turns one set of chances into the files of one
 * reading. StartRace draws the horses' strengths, and each NextReading moves them on and returns
 * their shares. Those chances then go to EveryPoolReading, which works out the odds and builds a
 * file for each pool type and the totals.
 */
#include "tests/support/market_readings.h"

#include <cmath>
#include <utility>

#include "oddsfile/odds_file_layout.h"
#include "oddsfile/pool_table.h"
#include "tools/demo_day.h"

namespace market_readings {

WanderingMarket::WanderingMarket(unsigned seed, double spread, double wander)
    : random_(seed), spread_(spread), wander_(wander) {}

// Must come before NextReading, which gives an empty list while there are no strengths. The random
// generator is not reseeded, so a later race differs from the one before.
void WanderingMarket::StartRace(int horses) {
  strength_.assign(static_cast<std::size_t>(horses), 0.0);
  for (double& s : strength_) s = std::exp(spread_ * normal_(random_));
}

std::vector<double> WanderingMarket::NextReading() {
  // The change stays in the strengths, so readings drift step by step, and the first reading has
  // already moved once. The exponential keeps each factor positive.
  for (double& s : strength_) s *= std::exp(wander_ * normal_(random_));
  double total = 0;
  for (const double s : strength_) total += s;
  std::vector<double> chances;
  // Strengths 2, 1 and 1 give chances 0.5, 0.25 and 0.25.
  for (const double s : strength_) chances.push_back(s / total);
  return chances;
}

std::vector<odds_maker::MadeFile> EveryPoolReading(
    const std::string& baseName, const odds_maker::Header& header,
    const std::vector<double>& chances, const std::function<long long(int code)>& yenOfPool) {
  const int horses = static_cast<int>(chances.size());
  const demo_day::RaceOdds odds = demo_day::OddsFromProbabilities(chances);
  const demo_day::PoolOdds more = demo_day::PoolOddsFromProbabilities(chances);
  std::vector<odds_maker::MadeFile> files;
  files.push_back({"Z" + baseName, odds_maker::ZFileBytes({header, odds.horses, odds.brackets})});
  odds_maker::Header counted = header;
  counted.horseCount = horses;
  files.push_back({"U" + baseName, odds_maker::UFileBytes({counted, odds.quinellas})});
  // Points into the lists held by `more`, which has to outlive the loop; each list is copied only
  // when its file is built.
  const std::pair<oddsfile::Pool, const std::vector<odds_maker::Combination>*> pools[] = {
      {oddsfile::Pool::Wide, &more.wide},
      {oddsfile::Pool::Exacta, &more.exacta},
      {oddsfile::Pool::Trio, &more.trio},
      {oddsfile::Pool::Trifecta, &more.trifecta},
      {oddsfile::Pool::BracketExacta, &more.bracketExacta},
  };
  for (const auto& [pool, records] : pools) {
    files.push_back({odds_maker::LayoutOf(pool).letter + baseName,
                     odds_maker::CombinationFileBytes({pool, counted, *records})});
  }
  odds_maker::TotalsFile totals{counted, {}};
  // Pool codes start at 1, so the last one, kPoolCodes, is included.
  for (int code = 1; code <= oddsfile::kPoolCodes; ++code) {
    totals.totals.push_back({code, yenOfPool(code)});
  }
  files.push_back({oddsfile::TypeLetter(oddsfile::FileKind::M) + baseName,
                   odds_maker::TotalsFileBytes(totals)});
  return files;
}

}  // namespace market_readings
