// How long `tarvex --follow` takes from the rename of a changed odds file to
// the last byte of the redrawn screen, the settle wait included: the real
// program on a pseudo-terminal, showing the win table of a race whose files
// are replaced by a new reading each iteration. Beside it, in this process,
// the floor: a plain loop that waits on inotify, reads the renamed file and
// writes its bytes to a pseudo-terminal.
//
//   BM_RenameToRedrawn        the Z file written aside and renamed over
//   BM_ReadingRenamedTogether both files of a reading replaced as import
//                             does it: made and flushed beside them, renamed
//                             one right after the other, then closed;
//                             early_draws counts the redraws begun before the
//                             writer was done (the goal: none), after_close
//                             the time from its close to the last byte
//   BM_PlainInotifyLoop       the floor
//   BM_EveryPoolRenameToRedrawn  as the first, in a race with every pool's
//                             file and their sales (M)
//   BM_MoneyViewRenameToRedrawn  that race with the money view (F11) open: a
//                             reading's Z, exacta, trio and trifecta files
//                             renamed in first (not timed), then its M file,
//                             the one that moves every pool on at once: from
//                             its rename to the redrawn view
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "oddsfile/file_kind.h"
#include "tests/oddsfile/pool_files.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/open_temporary.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHorses = 18;
// Output counts as ended after this long without a byte; not part of what
// is measured.
constexpr int kQuietMs = 150;
constexpr const char* kF9 = "\x1b[20~";
constexpr const char* kEnter = "\r";
constexpr const char* kF11 = "\x1b[23~";

std::string ZReading(int iteration) {
  odds_maker::ZFile file = odds_fixtures::SampleZFile(kHorses);
  file.header.minute = iteration % 60;
  // Each reading moves a few horses, as money comes in.
  for (int k = 0; k < 3; ++k) {
    odds_maker::Horse& horse = file.horses[static_cast<std::size_t>((iteration + 5 * k) % kHorses)];
    horse.win += 0.1 * (1 + iteration % 7);
  }
  return odds_maker::ZFileBytes(file);
}

std::string UReading(int iteration) {
  odds_maker::UFile file = odds_fixtures::SampleUFile(kHorses, kHorses * (kHorses - 1) / 2);
  file.header.minute = iteration % 60;
  odds_maker::Pair& pair =
      file.quinellas[static_cast<std::size_t>(iteration) % file.quinellas.size()];
  pair.odds += 0.1 * (1 + iteration % 7);
  return odds_maker::UFileBytes(file);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The figures of one benchmark's iterations, in milliseconds.
void Report(benchmark::State& state, std::vector<double> milliseconds) {
  std::sort(milliseconds.begin(), milliseconds.end());
  if (milliseconds.empty()) return;
  state.counters["median_ms"] = Median(milliseconds);
  state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
  state.counters["max_ms"] = milliseconds.back();
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Reads a pseudo-terminal until it has been quiet for kQuietMs (or `limitMs`
// has passed without a byte); the time of the last byte, if any came.
std::optional<Clock::time_point> ReadFrame(int master, int limitMs = 5000) {
  std::optional<Clock::time_point> last;
  std::array<char, 65536> buffer{};
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, last ? kQuietMs : limitMs) <= 0) return last;
    if (read(master, buffer.data(), buffer.size()) <= 0) return last;
    last = Clock::now();
  }
}

bool Readable(int fd) {
  pollfd wait{fd, POLLIN, 0};
  return poll(&wait, 1, 0) > 0;
}

class FollowedProgram {
 public:
  explicit FollowedProgram(const std::filesystem::path& directory) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      execl(TARVEX_PROGRAM, TARVEX_PROGRAM, "--follow", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~FollowedProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  FollowedProgram(const FollowedProgram&) = delete;
  FollowedProgram& operator=(const FollowedProgram&) = delete;

  bool started() const { return pid_ > 0; }
  void Type(const char* keys) const {
    const std::string_view bytes(keys);
    if (write(master_, bytes.data(), bytes.size()) < 0) std::perror("write");
  }
  std::optional<Clock::time_point> ReadFrame() const { return ::ReadFrame(master_); }
  bool HasOutput() const { return Readable(master_); }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

// A data directory of one race, and tarvex --follow started there with its
// win table shown; with `everyPool`, the race has every pool's file and
// their sales, and with `money` the money view is shown.
class FollowedRace {
 public:
  explicit FollowedRace(bool everyPool = false, bool money = false)
      : money_(money), program_(Prepared(dir_, everyPool)) {}

  // Why it could not be started, or none.
  const char* Start() {
    if (!program_.started() || !program_.ReadFrame()) return "tarvex did not start";
    program_.Type(kF9);
    program_.ReadFrame();
    program_.Type(kEnter);
    if (!program_.ReadFrame()) return "the race was not loaded";
    if (money_) {
      program_.Type(kF11);
      if (!program_.ReadFrame()) return "the money view did not show";
    }
    return nullptr;
  }

  const TempDir& dir() const { return dir_; }
  std::filesystem::path data() const { return dir_.path() / "data"; }
  const FollowedProgram& program() const { return program_; }

 private:
  static const std::filesystem::path& Prepared(const TempDir& dir, bool everyPool) {
    dir.Write("tarvex.env", "[TOSKA]=data\r\n");
    std::filesystem::create_directory(dir.path() / "data");
    dir.Write("data/ZO0511.QXT", ZReading(0));
    dir.Write("data/UO0511.QXT", UReading(0));
    if (everyPool) {
      for (const pool_files::PoolKind& pool : pool_files::kPoolKinds) {
        dir.Write(std::string("data/") + oddsfile::TypeLetter(pool.kind) + "O0511.QXT",
                  odds_maker::CombinationFileBytes(pool_files::FullFile(pool.pool, kHorses)));
      }
      dir.Write("data/MO0511.QXT", odds_maker::TotalsFileBytes(pool_files::FullTotals()));
    }
    return dir.path();
  }

  TempDir dir_;
  bool money_ = false;
  FollowedProgram program_;
};

void RenameToRedrawn(benchmark::State& state, bool everyPool, bool money) {
  FollowedRace race(everyPool, money);
  if (const char* failure = race.Start()) {
    state.SkipWithError(failure);
    return;
  }
  std::vector<double> milliseconds;
  int iteration = 1;
  for (auto _ : state) {
    race.dir().Write("next.tmp", ZReading(iteration++));
    const Clock::time_point renamed = Clock::now();
    std::filesystem::rename(race.dir().path() / "next.tmp", race.data() / "ZO0511.QXT");
    const std::optional<Clock::time_point> redrawn = race.program().ReadFrame();
    if (!redrawn) {
      state.SkipWithError("no redraw after a rename");
      return;
    }
    const std::chrono::duration<double> took = *redrawn - renamed;
    state.SetIterationTime(took.count());
    milliseconds.push_back(took.count() * 1000.0);
  }
  Report(state, std::move(milliseconds));
}
void BM_RenameToRedrawn(benchmark::State& state) {
  RenameToRedrawn(state, false, false);
}
BENCHMARK(BM_RenameToRedrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void SyncDirectory(const std::filesystem::path& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

void BM_ReadingRenamedTogether(benchmark::State& state) {
  FollowedRace race;
  if (const char* failure = race.Start()) {
    state.SkipWithError(failure);
    return;
  }
  std::vector<double> milliseconds;
  std::vector<double> afterClose;
  int earlyDraws = 0;
  int iteration = 1;
  for (auto _ : state) {
    // Made, written and flushed beside the race's files, and kept open until
    // both are renamed in, as import's temporary files are.
    OpenTemporary z(race.data(), ZReading(iteration));
    OpenTemporary u(race.data(), UReading(iteration));
    ++iteration;
    if (!z.ok() || !u.ok() || !z.Flush() || !u.Flush()) {
      state.SkipWithError("no temporary file in the data directory");
      return;
    }
    const Clock::time_point renamed = Clock::now();
    if (!z.RenameTo(race.data() / "ZO0511.QXT") || !u.RenameTo(race.data() / "UO0511.QXT")) {
      state.SkipWithError("a temporary file could not be renamed in");
      return;
    }
    SyncDirectory(race.data());
    if (race.program().HasOutput()) ++earlyDraws;
    z.Close();
    u.Close();
    const Clock::time_point closed = Clock::now();
    const std::optional<Clock::time_point> redrawn = race.program().ReadFrame();
    if (!redrawn) {
      state.SkipWithError("no redraw after a reading was renamed in");
      return;
    }
    const std::chrono::duration<double> took = *redrawn - renamed;
    state.SetIterationTime(took.count());
    milliseconds.push_back(took.count() * 1000.0);
    afterClose.push_back(Milliseconds(*redrawn - closed));
  }
  state.counters["early_draws"] = earlyDraws;
  state.counters["after_close_ms"] = Median(std::move(afterClose));
  Report(state, std::move(milliseconds));
}
BENCHMARK(BM_ReadingRenamedTogether)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// The floor: a thread of this process that waits on inotify for the file to
// be renamed in, reads it whole and writes its bytes to a pseudo-terminal.
class PlainFollower {
 public:
  PlainFollower(const std::filesystem::path& directory, std::string name)
      : directory_(directory), name_(std::move(name)) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    notify_ = inotify_init1(IN_CLOEXEC);
    if (notify_ < 0 || inotify_add_watch(notify_, directory.c_str(), IN_MOVED_TO) < 0) return;
    if (pipe(stop_) != 0) return;
    thread_ = std::thread([this] { Run(); });
  }
  ~PlainFollower() {
    if (thread_.joinable()) {
      if (write(stop_[1], "x", 1) < 0) std::perror("write");
      thread_.join();
    }
    for (int fd : {master_, slave_, notify_, stop_[0], stop_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  PlainFollower(const PlainFollower&) = delete;
  PlainFollower& operator=(const PlainFollower&) = delete;

  bool started() const { return thread_.joinable(); }
  int master() const { return master_; }

 private:
  void Run() const {
    alignas(inotify_event) std::array<char, 4096> events{};
    for (;;) {
      std::array<pollfd, 2> waits = {pollfd{notify_, POLLIN, 0}, pollfd{stop_[0], POLLIN, 0}};
      if (poll(waits.data(), waits.size(), -1) < 0 || waits[1].revents != 0) return;
      const ssize_t got = read(notify_, events.data(), events.size());
      bool renamed = false;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        renamed = renamed || (event->len > 0 && name_ == event->name);
      }
      if (!renamed) continue;
      std::ifstream file(directory_ / name_, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
      if (write(slave_, bytes.data(), bytes.size()) < 0) std::perror("write");
    }
  }

  std::filesystem::path directory_;
  std::string name_;
  int master_ = -1;
  int slave_ = -1;
  int notify_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

void BM_PlainInotifyLoop(benchmark::State& state) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "data");
  PlainFollower follower(dir.path() / "data", "ZO0511.QXT");
  if (!follower.started()) {
    state.SkipWithError("no inotify or no pseudo-terminal");
    return;
  }
  std::vector<double> milliseconds;
  int iteration = 1;
  for (auto _ : state) {
    dir.Write("next.tmp", ZReading(iteration++));
    const Clock::time_point renamed = Clock::now();
    std::filesystem::rename(dir.path() / "next.tmp", dir.path() / "data" / "ZO0511.QXT");
    const std::optional<Clock::time_point> written = ReadFrame(follower.master());
    if (!written) {
      state.SkipWithError("nothing written after a rename");
      return;
    }
    const std::chrono::duration<double> took = *written - renamed;
    state.SetIterationTime(took.count());
    milliseconds.push_back(took.count() * 1000.0);
  }
  Report(state, std::move(milliseconds));
}
BENCHMARK(BM_PlainInotifyLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_EveryPoolRenameToRedrawn(benchmark::State& state) {
  RenameToRedrawn(state, true, false);
}
BENCHMARK(BM_EveryPoolRenameToRedrawn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// A pool's file of an iteration: on odd ones its odds a twentieth shorter
// (cut to a tenth, at least 1.0), its time the iteration's minute.
std::string PoolReading(oddsfile::Pool pool, int iteration) {
  odds_maker::CombinationFile file = pool_files::FullFile(pool, kHorses);
  file.header.minute = iteration % 60;
  if (iteration % 2 == 1) {
    for (odds_maker::Combination& combination : file.records) {
      if (combination.status != odds_maker::Status::Given || combination.odds <= 1.0) continue;
      combination.odds = std::max(1.0, std::floor(combination.odds * 9.5) / 10.0);
    }
  }
  return odds_maker::CombinationFileBytes(file);
}

// The sales of an iteration: every pool's grown by ten million yen.
std::string TotalsReading(int iteration) {
  odds_maker::TotalsFile file = pool_files::FullTotals();
  file.header.minute = iteration % 60;
  constexpr long long kBase = 1'000'000'000;
  constexpr long long kGrowth = 10'000'000;
  for (odds_maker::Total& total : file.totals) total.yen = kBase + kGrowth * iteration;
  return odds_maker::TotalsFileBytes(file);
}

void BM_MoneyViewRenameToRedrawn(benchmark::State& state) {
  FollowedRace race(true, true);
  if (const char* failure = race.Start()) {
    state.SkipWithError(failure);
    return;
  }
  const auto renameIn = [&](const std::string& name, const std::string& bytes) {
    race.dir().Write("next.tmp", bytes);
    std::filesystem::rename(race.dir().path() / "next.tmp", race.data() / name);
  };
  std::vector<double> milliseconds;
  int iteration = 1;
  for (auto _ : state) {
    renameIn("ZO0511.QXT", ZReading(iteration));
    for (const oddsfile::Pool pool :
         {oddsfile::Pool::Exacta, oddsfile::Pool::Trio, oddsfile::Pool::Trifecta}) {
      renameIn(std::string(1, oddsfile::TypeLetter(pool_files::KindOf(pool))) + "O0511.QXT",
               PoolReading(pool, iteration));
    }
    race.program().ReadFrame();  // those files' own redraws
    race.dir().Write("next.tmp", TotalsReading(iteration++));
    const Clock::time_point renamed = Clock::now();
    std::filesystem::rename(race.dir().path() / "next.tmp", race.data() / "MO0511.QXT");
    const std::optional<Clock::time_point> redrawn = race.program().ReadFrame();
    if (!redrawn) {
      state.SkipWithError("no redraw after the totals were renamed in");
      return;
    }
    const std::chrono::duration<double> took = *redrawn - renamed;
    state.SetIterationTime(took.count());
    milliseconds.push_back(took.count() * 1000.0);
  }
  Report(state, std::move(milliseconds));
}
BENCHMARK(BM_MoneyViewRenameToRedrawn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
