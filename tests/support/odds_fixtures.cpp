/*
 * Builds sample odds files whose values follow from the horse or record number, so a test can work
 * out what it expects.
 */
#include "tests/support/odds_fixtures.h"

namespace odds_fixtures {

double WinOf(int horse) {
  return horse + 0.5;
}
double PlaceMinOf(int horse) {
  return 1.0 + horse / 10.0;
}
double PlaceMaxOf(int horse) {
  return 2.0 + horse / 10.0;
}
double PairOddsOf(int record) {
  return 10.0 + record;
}

std::pair<int, int> NthPair(int k, int n, bool same) {
  for (int a = 1; a <= n; ++a) {
    for (int b = same ? a : a + 1; b <= n; ++b) {
      // Counts k down over the pairs: k = 3 of 4 numbers without same passes 1-2, 1-3 and 1-4 and
      // returns 2-3.
      if (k-- == 0) return {a, b};
    }
  }
  // Past the last pair; SampleZFile stops on this.
  return {0, 0};
}

odds_maker::ZFile SampleZFile(int horses, int bracketRecords) {
  odds_maker::ZFile file;
  for (int k = 1; k <= horses; ++k)
    file.horses.push_back({k, WinOf(k), PlaceMinOf(k), PlaceMaxOf(k)});
  for (int k = 0; k < bracketRecords; ++k) {
    const auto [a, b] = NthPair(k, 8, true);
    if (a == 0) break;
    file.brackets.push_back({a, b, PairOddsOf(k)});
  }
  return file;
}

odds_maker::UFile SampleUFile(int horses, int records) {
  odds_maker::UFile file;
  file.header.horseCount = horses;
  for (int k = 0; k < records; ++k) {
    // 18 horses make 153 pairs, so record 153 is 1-2 again, but with odds 163.0.
    const auto [a, b] = NthPair(k % 153, 18, false);
    file.quinellas.push_back({a, b, PairOddsOf(k)});
  }
  return file;
}

}  // namespace odds_fixtures
