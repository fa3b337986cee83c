#pragma once

// A whole run of the program on scripted keys over a data directory that a
// test fills with odd files, through the real host layer. Every run checks
// what must hold whatever the data directory holds: it ends (a watchdog
// fails a hang), it uses up its keys, it never draws over the title bar or
// the function-key bar, it leaves the data directory as it found it, and the
// only file it writes is "debug.txt" in the current directory.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_program.h"
#include "console/screen.h"
#include "tests/support/dir_snapshot.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/screen_probe.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"
#include "text/sjis_literal.h"
#include "tools/odds_maker.h"

namespace odd_files {

namespace fs = std::filesystem;

inline constexpr auto kWinPlaceMessage = text::ToSjis("単勝・複勝 オッズ が読み込まれていません");
inline constexpr auto kBracketMessage = text::ToSjis("枠連 オッズ が読み込まれていません");
inline constexpr auto kQuinellaMessage = text::ToSjis("馬連 オッズ が読み込まれていません");

class Session {
  TempDir dir_;  // first, since the paths below are made from it

 public:
  const fs::path data;  // the data directory, empty at first
  const fs::path work;  // the current directory of the run

  Session() : data(dir_.path() / "data"), work(dir_.path() / "work") {
    fs::create_directory(data);
    fs::create_directory(work);
    dataDirSetting = data.string();
    snapshotRoot = data;
  }

  fs::path root() const { return dir_.path(); }

  // Writes a file into the data directory.
  void Write(const fs::path& name, std::string_view bytes) const {
    dir_.Write((fs::path("data") / name).string(), bytes);
  }

  // Script steps; each gives its number. One step is one key.
  int Press(std::int16_t scanCode) {
    return Step(2, [&] { keys_.Press(scanCode); });
  }
  int Type(char character) {
    return Step(1, [&] { keys_.Type(std::string_view(&character, 1)); });
  }
  int Enter() { return Type('\r'); }
  int Repeat(int times, std::int16_t scanCode) {
    int step = -1;
    for (int i = 0; i < times; ++i) step = Press(scanCode);
    return step;
  }

  // Forgets the steps of the last run, for another run in the same
  // directories.
  void ClearScript() {
    starts_.clear();
    totalReads_ = 0;
  }

  // Runs the program with the current directory in `work` and checks what
  // every run must hold; `limit` bounds the run.
  void Run(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const std::string settings = "[TOSKA]=" + dataDirSetting + "\r\n";
    dir_.Write("work/tarvex.env", settings);
    expected_ = SnapshotTree(snapshotRoot, hashContents);
    screens_.clear();
    reads_ = 0;
    barsTouched_ = 0;
    keys_.onRead = [this](const console::Screen& screen) { Observe(screen); };
    {
      ScopedCurrentDir inside(work);
      const auto* test = testing::UnitTest::GetInstance()->current_test_info();
      Watchdog watchdog(std::string(test != nullptr ? test->name() : "run") + " " + label, limit);
      const long long readBefore = BytesReadSoFar();
      const auto start = std::chrono::steady_clock::now();
      RunTarvex();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      bytesRead = BytesReadSoFar() - readBefore;
    }
    EXPECT_TRUE(keys_.usedUp()) << label << ": the program ended before its keys did";
    EXPECT_EQ(barsTouched_, 0) << label << ": screens with the title or key bar drawn over";
    EXPECT_EQ(SnapshotTree(snapshotRoot, hashContents), expected_)
        << label << ": the data directory changed";
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(work)) written.insert(entry.path().filename());
    EXPECT_EQ(written, (std::set<std::string>{"debug.txt", "tarvex.env"})) << label;
    for (const auto& entry : fs::directory_iterator(root())) {
      const std::string name = entry.path().filename();
      EXPECT_TRUE(name == "data" || name == "work") << label << ": " << name << " was made";
    }
    EXPECT_EQ(dir_.Read("work/tarvex.env"), settings) << label;
  }

  // For a hook that changes the data directory on purpose during the run:
  // the directory as it is now is what must stand at the end.
  void DataChangedOnPurpose() { expected_ = SnapshotTree(snapshotRoot, hashContents); }

  // The screen once the command of a step is done: as it stood before the
  // next key was read.
  const console::Screen& After(int step) const {
    return screens_.at(static_cast<std::size_t>(ReadAfter(step)));
  }
  // The number of that read, for a hook that looks at the screens itself.
  int ReadAfter(int step) const {
    const std::size_t next = static_cast<std::size_t>(step) + 1;
    return next < starts_.size() ? starts_[next] : totalReads_;
  }

  std::string DebugList() const { return dir_.Read("work/debug.txt"); }

  // Where the data directory is, as the settings line gives it.
  std::string dataDirSetting;
  // What must be the same after the run: the data directory by default.
  fs::path snapshotRoot;
  // Off for trees of very many files: sizes and times still tell a change.
  bool hashContents = true;
  // Named in failure messages, for cases that run many sessions.
  std::string label;
  // Off for long scripts: each read then only goes to `onRead`.
  bool keepScreens = true;
  // Called with the screen before every key read and the read's number.
  std::function<void(const console::Screen&, int)> onRead;
  // How long the run took, and how many bytes it read from files.
  double seconds = 0.0;
  long long bytesRead = 0;

 private:
  template <typename Add>
  int Step(int reads, Add add) {
    starts_.push_back(totalReads_);
    totalReads_ += reads;
    add();
    return static_cast<int>(starts_.size()) - 1;
  }

  void Observe(const console::Screen& screen) {
    const int read = reads_++;
    if (read == 0) {
      frame_ = screen;
    } else if (!SameBars(screen)) {
      ++barsTouched_;
    }
    if (keepScreens) screens_.push_back(screen);
    if (onRead) onRead(screen, read);
  }

  // The kernel's count of the bytes this process has read with read() and
  // its kin; directory listings are not in it.
  static long long BytesReadSoFar() {
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (io == nullptr) return 0;
    long long rchar = 0;
    if (std::fscanf(io, "rchar: %lld", &rchar) != 1) rchar = 0;
    std::fclose(io);
    return rchar;
  }

  bool SameBars(const console::Screen& screen) const {
    for (int column = 1; column <= console::kScreenColumns; ++column) {
      if (!(screen.At(column, 1) == frame_.At(column, 1))) return false;
      if (!(screen.At(column, 25) == frame_.At(column, 25))) return false;
    }
    return true;
  }

  ScriptedKeys keys_;
  ScopedTestPresenter console_{keys_};
  std::vector<int> starts_;
  int totalReads_ = 0;
  int reads_ = 0;
  int barsTouched_ = 0;
  console::Screen frame_;
  std::vector<console::Screen> screens_;
  std::string expected_;
};

// Screen contents.

inline std::string Bytes(const console::Screen& screen, int column, int row, int length) {
  return ScreenBytes(screen, column, row, length);
}

// True when the content area holds nothing but `message` at column 20, row
// 10, white on black: what a view without its data shows.
inline bool ShowsOnly(const console::Screen& screen, std::string_view message) {
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= console::kScreenColumns; ++column) {
      const console::Cell& cell = screen.At(column, row);
      const int at = column - 20;
      if (row == 10 && at >= 0 && at < static_cast<int>(message.size())) {
        if (cell.ch != static_cast<unsigned char>(message[at]) || cell.fg != 15 || cell.bg != 0)
          return false;
      } else if (cell.ch != ' ') {
        return false;
      }
    }
  }
  return true;
}

inline bool PickListShown(const console::Screen& screen) {
  return screen.At(5, 4).bg == 11 && screen.At(56, 15).bg == 11 && screen.At(57, 4).bg != 11;
}

// The list row (5 to 14) whose marker is the highlight, 0 when none is.
inline int HighlightedRow(const console::Screen& screen) {
  for (int row = 5; row <= 14; ++row) {
    if (screen.At(7, row).ch == '>' && screen.At(7, row).bg == 1) return row;
  }
  return 0;
}

// The title shown in a list row, as far as `length` bytes.
inline std::string ListTitle(const console::Screen& screen, int row, int length) {
  return Bytes(screen, 8, row, length);
}

// Expected texts, in code page 932.

inline std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

inline std::string Padded(std::string bytes, std::size_t width) {
  bytes.resize(width, ' ');
  return bytes;
}

// The pick list title of a file with this header.
inline std::string CatalogueTitle(const odds_maker::Header& header) {
  const std::string place = Padded(odds_maker::ToCp932(header.place), 4);
  const std::string date = Format(text::ToSjis("%2d月%2d日").c_str(), header.month, header.day);
  const std::string part = Padded(odds_maker::ToCp932(header.name1), 28);
  return Format(text::ToSjis("%s %s %2dＲ %s").c_str(), place.c_str(), date.c_str(), header.race,
                part.c_str());
}

// A row of the win/place table of the fixture horse `horse`, from column 20.
inline std::string WinRow(int horse) {
  using namespace odds_fixtures;
  return Format(text::ToSjis("%3d  [%6.2f]  [%5.2f ～ %5.2f]").c_str(), horse, WinOf(horse),
                PlaceMinOf(horse), PlaceMaxOf(horse));
}

// A row of the quinella list from column 15.
inline std::string QuinellaRow(int first, int second, double odds) {
  const std::string numbers = Format(" %2d-%2d ", first, second);
  return Format(text::ToSjis("%s  [%7.1f]     [%7.1f ～ %7.1f]").c_str(), numbers.c_str(), odds,
                0.0, 0.0);
}

// A row of the bracket quinella list from column 25.
inline std::string BracketRow(int first, int second, double odds) {
  return Format(" %2d-%2d   [%7.1f]", first, second, odds);
}

// The win table of the full 18-horse race, horse by horse from row 6.
inline bool ShowsWinTable(const console::Screen& screen) {
  for (int k = 0; k < 18; ++k) {
    const std::string row = WinRow(k + 1);
    if (Bytes(screen, 20, 6 + k, static_cast<int>(row.size())) != row) return false;
  }
  return true;
}

// Horse 1's seventeen quinella pairs from row 6.
inline bool ShowsQuinellaListOfOne(const console::Screen& screen) {
  for (int k = 0; k < 17; ++k) {
    const std::string row = QuinellaRow(1, k + 2, odds_fixtures::PairOddsOf(k));
    if (Bytes(screen, 15, 6 + k, static_cast<int>(row.size())) != row) return false;
  }
  return true;
}

// One line of "debug.txt".
inline std::string DebugLine(int index, std::string_view name, std::string_view title, int z,
                             int u) {
  return std::to_string(index) + "," + std::string(name) + "," + std::string(title) + "," +
         std::to_string(z) + "," + std::to_string(u) + "\r\n";
}

}  // namespace odd_files
