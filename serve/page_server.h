#pragma once

// The live page's server: the pages built into the program, the JSON API
// beside them and the events of /api/events, over the day's races. Read-only:
// nothing a request asks reaches a file but through the day's races, and no
// request writes anything.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oddsfile/pool_table.h"
#include "serve/day_races.h"

namespace serve {

// The port when none is given: not one a common service has, and above the
// ports only root may take.
inline constexpr int kDefaultPort = 8740;
inline constexpr std::string_view kDefaultHost = "127.0.0.1";

struct ServeLimits {
  // Connections served at once; one more is answered 503 and closed.
  std::size_t connections = 564;
  // Of those, how many may be event streams.
  std::size_t eventClients = 500;
};

// What a history database gives the page, where one is given. Each gives
// none when the race or its pool has nothing recorded.
struct HistorySource {
  // As `history --format json` writes it.
  std::function<std::optional<std::string>(const std::string& race, oddsfile::Pool pool)> json;
  // The race's chart, SVG; empty where the program draws no charts.
  std::function<std::optional<std::string>(const std::string& race, oddsfile::Pool pool)> chart;
};

class PageServer {
 public:
  PageServer(DayRaces& races, std::optional<HistorySource> history, ServeLimits limits = {});
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Takes the address (port 0: one the system picks), for this server
  // alone; false when it cannot be had (in use, not this machine's).
  bool Bind(const std::string& host, int port);
  // Why the address could not be had, in the system's words; empty where it
  // did not say.
  const std::string& BindError() const;
  // The port taken.
  int Port() const;
  // Serves until Stop().
  void Listen();
  // From any thread: event streams end, then the server.
  void Stop();

  // Tells every page of the races that changed (DayRaces::Refresh's list),
  // and every index of a list that changed.
  void Announce(const std::vector<std::string>& changed, bool listChanged);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace serve
