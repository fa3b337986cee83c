// tarvex-odds serve on loopback, the real program over a copy of the demo
// day: the first byte of a race's page and of its JSON, and the time from a
// reading renamed into place to its event on an open stream (Google
// Benchmark, manual time; each iteration is one request or one rename).
//   build/tests/cli/bench/serve_bench

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kJapanCup = "O0511.QXT";

// The demo day copied into a directory of its own, with two readings of the
// Japan Cup's Z file beside it to rename in turn.
struct Day {
  fs::path root;
  fs::path data;
  std::array<fs::path, 2> readings;

  Day() {
    root = fs::temp_directory_path() / ("tarvex-serve-bench-" + std::to_string(getpid()));
    data = root / "data";
    fs::create_directories(root);
    fs::copy(TARVEX_DEMO_DATA, data);
    const fs::path z = data / ("Z" + std::string(kJapanCup));
    for (std::size_t i = 0; i < readings.size(); ++i) {
      readings[i] = root / ("Z" + std::to_string(i));
      fs::copy_file(z, readings[i]);
    }
    // The second reading differs from the first: its time, one byte of the
    // header's minute.
    std::FILE* f = std::fopen(readings[1].c_str(), "r+b");
    constexpr long kMinuteAt = 47;  // the last digit of "%2d"
    std::fseek(f, kMinuteAt, SEEK_SET);
    std::fputc('9', f);
    std::fclose(f);
  }
  ~Day() { fs::remove_all(root); }
};

// The program serving `data` on a free port, until it goes.
class Served {
 public:
  explicit Served(const fs::path& data) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {TARVEX_ODDS_PROGRAM, "serve",    "--data",
                                     data.string(),       "--listen", "127.0.0.1:0"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    errors_ = out[0];
    std::smatch found;
    if (std::regex_search(line, found, std::regex(R"(127\.0\.0\.1:(\d+)/)"))) {
      port_ = std::stoi(found[1]);
    }
  }
  ~Served() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (errors_ >= 0) close(errors_);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int errors_ = -1;
};

// Seconds from the request to the first byte of the body.
std::optional<double> FirstByte(httplib::Client& client, const std::string& path) {
  const auto start = Clock::now();
  std::optional<double> first;
  const auto result = client.Get(path, [&](const char*, std::size_t) {
    if (!first) first = std::chrono::duration<double>(Clock::now() - start).count();
    return true;
  });
  if (!result || result->status != 200) return std::nullopt;
  return first;
}

void FirstByteOf(benchmark::State& state, const std::string& path) {
  const Day day;
  const Served served(day.data);
  httplib::Client client("127.0.0.1", served.port());
  client.set_keep_alive(true);
  for (auto _ : state) {
    const std::optional<double> seconds = FirstByte(client, path);
    if (!seconds) {
      state.SkipWithError("the request failed");
      return;
    }
    state.SetIterationTime(*seconds);
  }
}

void BM_RacePageFirstByte(benchmark::State& state) {
  FirstByteOf(state, "/race/" + std::string(kJapanCup));
}
void BM_RaceJsonFirstByte(benchmark::State& state) {
  FirstByteOf(state, "/api/race/" + std::string(kJapanCup));
}

// An open event stream, counting the race events it has had.
class Stream {
 public:
  explicit Stream(int port) : client_("127.0.0.1", port) {
    thread_ = std::thread([this] {
      client_.Get("/api/events", [this](const char* data, std::size_t size) {
        const std::lock_guard lock(mutex_);
        text_.append(data, size);
        std::size_t at = 0;
        while ((at = text_.find("event: race\n")) != std::string::npos) {
          text_.erase(0, at + 1);
          ++races_;
        }
        if (text_.size() > 1) text_.erase(0, text_.size() - 1);
        ready_.notify_all();
        return !stop_;
      });
    });
  }
  ~Stream() {
    stop_ = true;
    client_.stop();
    thread_.join();
  }
  // Waits until more than `seen` race events came; false after 5 s.
  bool WaitBeyond(int seen) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, std::chrono::seconds(5), [&] { return races_ > seen; });
  }
  int races() {
    const std::lock_guard lock(mutex_);
    return races_;
  }

 private:
  httplib::Client client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::string text_;
  int races_ = 0;
  std::atomic<bool> stop_{false};
};

void BM_RenameToEvent(benchmark::State& state) {
  const Day day;
  const Served served(day.data);
  const Stream stream(served.port());
  Stream& events = const_cast<Stream&>(stream);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const fs::path target = day.data / ("Z" + std::string(kJapanCup));
  const fs::path staged = day.root / "staged";
  std::size_t turn = 1;
  for (auto _ : state) {
    fs::copy_file(day.readings[turn % 2], staged, fs::copy_options::overwrite_existing);
    const int seen = events.races();
    const auto start = Clock::now();
    fs::rename(staged, target);
    if (!events.WaitBeyond(seen)) {
      state.SkipWithError("no event within 5 s");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    ++turn;
  }
}

}  // namespace

BENCHMARK(BM_RacePageFirstByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RaceJsonFirstByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RenameToEvent)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->ComputeStatistics("median", [](const std::vector<double>& v) {
      std::vector<double> sorted = v;
      std::sort(sorted.begin(), sorted.end());
      return sorted[sorted.size() / 2];
    });

BENCHMARK_MAIN();
