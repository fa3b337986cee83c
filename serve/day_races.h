#pragma once

// The day's races as the page shows them: every race of the data directory in
// the pick list's order, each with its title, the time of its last reading and
// its JSON as `export` writes it, read again whenever the files change. What
// requests see is one snapshot, never changed once made, so a request holds no
// lock while it reads and a new reading never tears a page.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "forms/race_source.h"
#include "race/race_record.h"

namespace serve {

struct DayRace {
  std::string race;     // the base name ("O0511.QXT"), as the catalogue gives it
  std::string title;    // "2024年11月24日 東京 11R ジャパンカップ（Ｇ１）"
  std::string reading;  // the last reading's time, "15:37"; empty when no file gives one
  // The change of the day's races at which this race last changed; the
  // page compares it with its own to know it is behind.
  std::uint64_t version = 0;
  std::shared_ptr<const RaceRecord> record;
  // The reading before this one, for the money that came in between.
  std::shared_ptr<const RaceRecord> previous;
  std::shared_ptr<const std::string> json;  // one line of tarvex-odds/2
  // Each file's size and time of change when it was last read, to read
  // only races whose files changed since; empty when not to be trusted
  // (changed too shortly before that reading to tell a later change by).
  std::string stamp;
};

struct DaySnapshot {
  std::uint64_t version = 0;
  std::vector<DayRace> races;
  std::unordered_map<std::string, std::size_t> byName;

  const DayRace* Find(const std::string& race) const;
};

class DayRaces {
 public:
  explicit DayRaces(odds_io::RacePath path);

  struct Changes {
    // The races whose reading changed (or came new), by name, in the
    // list's order.
    std::vector<std::string> races;
    // Whether a race came or went.
    bool list = false;
  };
  // Reads every race again. A race whose files fail to read, or are cut
  // short, keeps its last good reading, as `tarvex --follow` does.
  Changes Refresh();

  std::shared_ptr<const DaySnapshot> Current() const;

 private:
  odds_io::RacePath path_;
  mutable std::mutex mutex_;
  std::shared_ptr<const DaySnapshot> current_;
};

// "2024年11月24日 東京 11R ジャパンカップ（Ｇ１）" from the race's first part.
std::string DayRaceTitle(const RaceRecord& race);
// The first part's header, none for a race without one.
std::optional<RaceHeader> FirstHeader(const RaceRecord& race);

}  // namespace serve
