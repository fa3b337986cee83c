// A request's path and its bet of any bytes, as the live page's server reads
// them: a path that names a race or a file of ours gives that name as one
// plain segment, which the path holds exactly where its route says; a bet
// names a pool only by the pool's own name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "oddsfile/pool_table.h"
#include "serve/request_path.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// The path a named route is spelled by, its name left out.
std::pair<std::string_view, std::string_view> Spelling(serve::Route route) {
  switch (route) {
    case serve::Route::kRacePage:
      return {"/race/", ""};
    case serve::Route::kAsset:
      return {"/static/", ""};
    case serve::Route::kRace:
      return {"/api/race/", ""};
    case serve::Route::kRaceHistory:
      return {"/api/race/", "/history"};
    case serve::Route::kRaceMoney:
      return {"/api/race/", "/money"};
    case serve::Route::kRaceChart:
      return {"/api/race/", "/chart.svg"};
    default:
      return {"", ""};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the path, the rest the bet.
  const std::size_t end = input.find('\n');
  const std::string_view path = input.substr(0, end);
  const std::string_view bet = end == std::string_view::npos ? "" : input.substr(end + 1);

  const serve::RouteRequest route = serve::RouteOf(path);
  const auto [before, after] = Spelling(route.route);
  if (!before.empty()) {
    Require(!route.name.empty() && route.name != "." && route.name != "..");
    for (const char c : route.name) {
      Require(c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    Require(std::string(before) + route.name + std::string(after) == path);
  } else {
    Require(route.name.empty());
  }
  if (route.route != serve::Route::kNotFound) Require(path.size() <= serve::kLongestPath);

  const std::optional<oddsfile::Pool> pool = serve::PoolOfBet(bet);
  if (pool) Require(bet.empty() ? *pool == oddsfile::Pool::Win : oddsfile::NameOf(*pool) == bet);
  return 0;
}
