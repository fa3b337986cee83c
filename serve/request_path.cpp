#include "serve/request_path.h"

#include <array>
#include <cstddef>
#include <vector>

namespace serve {

namespace {

// A segment with no bytes that could mean something to a file system or a
// page: no NUL or control, no separator, not "." or "..". Races are looked up
// all the same; this keeps strange names out of every later step too.
bool PlainSegment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  for (const char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    constexpr unsigned char kDelete = 0x7F;
    constexpr unsigned char kSpace = 0x20;
    if (byte < kSpace || byte == kDelete || c == '/' || c == '\\') return false;
  }
  return true;
}

std::vector<std::string_view> SegmentsOf(std::string_view path) {
  std::vector<std::string_view> segments;
  path.remove_prefix(1);
  for (;;) {
    const std::size_t slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

RouteRequest Named(Route route, std::string_view name) {
  if (!PlainSegment(name)) return {};
  return {route, std::string(name)};
}

}  // namespace

RouteRequest RouteOf(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.size() > kLongestPath) return {};
  if (path == "/") return {Route::kIndex, {}};
  const std::vector<std::string_view> s = SegmentsOf(path);
  if (s.size() == 2 && s[0] == "race") return Named(Route::kRacePage, s[1]);
  if (s.size() == 2 && s[0] == "static") return Named(Route::kAsset, s[1]);
  if (s.size() < 2 || s[0] != "api") return {};
  if (s.size() == 2 && s[1] == "races") return {Route::kRaces, {}};
  if (s.size() == 2 && s[1] == "events") return {Route::kEvents, {}};
  if (s[1] != "race") return {};
  if (s.size() == 3) return Named(Route::kRace, s[2]);
  if (s.size() != 4) return {};
  if (s[3] == "history") return Named(Route::kRaceHistory, s[2]);
  if (s[3] == "money") return Named(Route::kRaceMoney, s[2]);
  if (s[3] == "chart.svg") return Named(Route::kRaceChart, s[2]);
  return {};
}

std::optional<oddsfile::Pool> PoolOfBet(std::string_view bet) {
  if (bet.empty()) return oddsfile::Pool::Win;
  return oddsfile::PoolFromName(bet);
}

}  // namespace serve
