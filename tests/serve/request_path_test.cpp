/*
 * Checks how a request path becomes a route with at most one name, and how a bet name becomes a
 * pool. The paths are taken as already decoded, so separators, dots and control bytes appear as
 * themselves. A path that does not fit gives kNotFound with an empty name, and a bet name that
 * does not fit gives no pool.
 */
#include "serve/request_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using serve::Route;

TEST(RouteOf, NamesOnePlainSegmentOrNothing) {
  struct Case {
    std::string path;
    Route route;
    std::string name;
  };
  // The explicit length 16 keeps the NUL in the string: the visible path is 15 characters. The
  // last case is kLongestPath letters after the 6 of "/race/", so it is over the limit by length
  // alone.
  const Case cases[] = {
      {"/", Route::kIndex, ""},
      {"/race/O0511.QXT", Route::kRacePage, "O0511.QXT"},
      {"/static/tarvex.js", Route::kAsset, "tarvex.js"},
      {"/api/races", Route::kRaces, ""},
      {"/api/events", Route::kEvents, ""},
      {"/api/race/O0511.QXT", Route::kRace, "O0511.QXT"},
      {"/api/race/O0511.QXT/history", Route::kRaceHistory, "O0511.QXT"},
      {"/api/race/O0511.QXT/money", Route::kRaceMoney, "O0511.QXT"},
      {"/api/race/O0511.QXT/chart.svg", Route::kRaceChart, "O0511.QXT"},
      // What decoding %2F, %2E and %00 gives, and other strays.
      {"/race/../../etc/passwd", Route::kNotFound, ""},
      {"/race/..", Route::kNotFound, ""},
      {"/race/.", Route::kNotFound, ""},
      {"/race/", Route::kNotFound, ""},
      {"/race/O0511.QXT/", Route::kNotFound, ""},
      {std::string("/race/O0511.QXT\0", 16), Route::kNotFound, ""},
      {"/race/a\\b", Route::kNotFound, ""},
      {"/race/a\x1b[2J", Route::kNotFound, ""},
      {"/static/../serve/pages/index.html", Route::kNotFound, ""},
      {"/api/race/O0511.QXT/history/more", Route::kNotFound, ""},
      {"/api/race", Route::kNotFound, ""},
      {"//race/O0511.QXT", Route::kNotFound, ""},
      {"race/O0511.QXT", Route::kNotFound, ""},
      {"", Route::kNotFound, ""},
      {"/race/" + std::string(serve::kLongestPath, 'a'), Route::kNotFound, ""},
  };
  for (const Case& c : cases) {
    const serve::RouteRequest got = serve::RouteOf(c.path);
    EXPECT_EQ(got.route, c.route) << c.path;
    // Also checks that a refused path leaves no part of itself in the name.
    EXPECT_EQ(got.name, c.name) << c.path;
  }
}

TEST(PoolOfBet, TakesThePoolsOwnNamesAlone) {
  // No bet named means the win pool; it is the one input here that is not a pool's name yet gives
  // a pool.
  EXPECT_EQ(serve::PoolOfBet(""), oddsfile::Pool::Win);
  EXPECT_EQ(serve::PoolOfBet("trifecta"), oddsfile::Pool::Trifecta);
  EXPECT_EQ(serve::PoolOfBet("bracket_exacta"), oddsfile::Pool::BracketExacta);
  for (const char* bad : {"Win", "win ", "trifecta\n", "3連単", "../win"}) {
    EXPECT_FALSE(serve::PoolOfBet(bad).has_value()) << bad;
  }
}

}  // namespace
