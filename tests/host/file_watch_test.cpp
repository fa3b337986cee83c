#include "host/file_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>

#include "tests/support/open_temporary.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kLimit{10};

// Waits as the program does, on the descriptor and the due time, until a
// change settles; false when none does within the limit.
bool Settles(FileWatch& watch, std::chrono::milliseconds limit = kLimit) {
  const Clock::time_point end = Clock::now() + limit;
  while (Clock::now() < end) {
    const int left =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count());
    const int due = watch.msUntilDue();
    pollfd fd{watch.descriptor(), POLLIN, 0};
    poll(&fd, watch.descriptor() >= 0 ? 1 : 0, due < 0 ? left : std::min(due, left));
    if (watch.Update()) return true;
  }
  return false;
}

// Takes in whatever the system has told so far, as a wait that wakes for it.
void TakeInNews(FileWatch& watch) {
  pollfd fd{watch.descriptor(), POLLIN, 0};
  if (watch.descriptor() >= 0) poll(&fd, 1, 0);
  EXPECT_FALSE(watch.Update());
}

class FileWatchTest : public testing::TestWithParam<FileWatch::Method> {
 protected:
  void SetUp() override {
    dir.Write("zo0511.qxt", "first");
    dir.Write("UO0511.QXT", "first");
    dir.Write("ZO0512.QXT", "other race");
    watch = FileWatch::Open(dir.str(), {"ZO0511.QXT", "UO0511.QXT"}, GetParam());
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->polling(), GetParam() == FileWatch::Method::Polling);
  }

  TempDir dir;
  std::unique_ptr<FileWatch> watch;
};

// Every way the outside program can change a followed file is told, once,
// whatever the case of the name on disk.
TEST_P(FileWatchTest, EachKindOfChangeSettlesOnce) {
  const std::filesystem::path data = dir.path();
  struct Step {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"written in place", [&] { dir.Write("zo0511.qxt", "second, longer"); }},
      {"renamed over",
       [&] {
         dir.Write("new.tmp", "third reading");
         std::filesystem::rename(data / "new.tmp", data / "UO0511.QXT");
       }},
      {"removed", [&] { std::filesystem::remove(data / "UO0511.QXT"); }},
      {"back again", [&] { dir.Write("UO0511.QXT", "fourth"); }},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_TRUE(Settles(*watch)) << step.name;
    if (!watch->polling()) {
      EXPECT_EQ(watch->msUntilDue(), -1) << step.name << ": told once";
    }
  }
}

// Other files of the directory are no news.
TEST_P(FileWatchTest, OtherFilesAreNoNews) {
  dir.Write("ZO0512.QXT", "the other race moved");
  dir.Write("ZO0511.QXT.tmp", "a file beside it");
  TakeInNews(*watch);
  if (!watch->polling()) {
    EXPECT_EQ(watch->msUntilDue(), -1);
  }
  // A followed file changed afterwards is still told.
  dir.Write("UO0511.QXT", "second");
  EXPECT_TRUE(Settles(*watch));
}

INSTANTIATE_TEST_SUITE_P(Methods, FileWatchTest,
                         testing::Values(FileWatch::Method::Best, FileWatch::Method::Polling),
                         [](const testing::TestParamInfo<FileWatch::Method>& info) {
                           return std::string(info.param == FileWatch::Method::Best ? "Best"
                                                                                    : "Polling");
                         });

// A file written in bursts settles only once the writes stop.
TEST(FileWatch, WritesInBurstsSettleOnceAfterTheLast) {
  TempDir dir;
  dir.Write("ZO0511.QXT", "first");
  auto watch = FileWatch::Open(dir.str(), {"ZO0511.QXT"});
  ASSERT_NE(watch, nullptr);
  for (int i = 0; i < 5; ++i) {
    dir.Write("ZO0511.QXT", std::string(static_cast<std::size_t>(100 * (i + 1)), 'x'));
    TakeInNews(*watch);
    EXPECT_GT(watch->msUntilDue(), 0) << "write " << i << ": still settling";
  }
  EXPECT_TRUE(Settles(*watch));
  EXPECT_EQ(watch->msUntilDue(), -1);
}

// Writes that never pause long enough to settle are still told, at the
// latest kLongestSettle after the first of them.
TEST(FileWatch, WritesWithoutAPauseAreToldAllTheSame) {
  TempDir dir;
  dir.Write("ZO0511.QXT", "first");
  auto watch = FileWatch::Open(dir.str(), {"ZO0511.QXT"});
  ASSERT_NE(watch, nullptr);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + 3 * FileWatch::kLongestSettle;
  int told = 0;
  for (int i = 0; Clock::now() < end; ++i) {
    dir.Write("ZO0511.QXT", std::string(static_cast<std::size_t>(100 + i % 100), 'x'));
    // Each write comes well inside the settle wait after the one before.
    std::this_thread::sleep_for(FileWatch::kWriteSettle / 4);
    if (watch->Update()) ++told;
  }
  EXPECT_GE(told, 2);
}

// Whether the system's news has come in and the change is due now.
bool DueAtOnce(FileWatch& watch) {
  pollfd fd{watch.descriptor(), POLLIN, 0};
  poll(&fd, 1, 0);
  return watch.Update();
}

// What the system says of the files still open for writing: a reading's files
// renamed into place while their writer holds them are told once it has closed
// them all, and not before, so the reading is read whole, once; a file written
// again after its rename waits as any file written in place; files open
// beside the race's (a database) hold nothing up.
TEST(FileWatchOfOpenFiles, ToldOnceTheWriterIsDone) {
  namespace fs = std::filesystem;
  TempDir dir;
  dir.Write("ZO0511.QXT", "first");
  dir.Write("UO0511.QXT", "first");
  auto watch = FileWatch::Open(dir.str(), {"ZO0511.QXT", "UO0511.QXT"});
  ASSERT_NE(watch, nullptr);
  if (watch->polling()) GTEST_SKIP() << "the system gives no news of a directory here";
  const fs::path z = dir.path() / "ZO0511.QXT";
  const fs::path u = dir.path() / "UO0511.QXT";
  // Longer than a rename alone waits.
  const auto pause = 5 * FileWatch::kReplaceSettle;

  {
    SCOPED_TRACE("both renamed while open, then closed");
    OpenTemporary zNew(dir.path(), "second Z");
    EXPECT_TRUE(zNew.ok()) << zNew.path();
    OpenTemporary uNew(dir.path(), "second U");
    EXPECT_TRUE(uNew.ok()) << uNew.path();
    EXPECT_TRUE(zNew.RenameTo(z)) << z;
    std::this_thread::sleep_for(pause);
    EXPECT_FALSE(DueAtOnce(*watch)) << "the Z file alone";
    EXPECT_TRUE(uNew.RenameTo(u)) << u;
    zNew.Close();
    std::this_thread::sleep_for(pause);
    EXPECT_FALSE(DueAtOnce(*watch)) << "the U file still open";
    uNew.Close();
    EXPECT_TRUE(DueAtOnce(*watch)) << "both closed: at once";
    TakeInNews(*watch);
    EXPECT_EQ(watch->msUntilDue(), -1) << "told once";
  }
  {
    SCOPED_TRACE("written again after its rename");
    OpenTemporary zNew(dir.path(), "third Z");
    EXPECT_TRUE(zNew.ok()) << zNew.path();
    EXPECT_TRUE(zNew.RenameTo(z)) << z;
    EXPECT_TRUE(zNew.Write(", and more"));
    zNew.Close();
    TakeInNews(*watch);
    EXPECT_GT(watch->msUntilDue(), FileWatch::kReplaceSettle.count()) << "waits as a write";
    EXPECT_TRUE(Settles(*watch));
    EXPECT_EQ(watch->msUntilDue(), -1);
  }
  {
    SCOPED_TRACE("renamed while open and never closed meanwhile");
    OpenTemporary zNew(dir.path(), "fourth Z");
    EXPECT_TRUE(zNew.ok()) << zNew.path();
    EXPECT_TRUE(zNew.RenameTo(z)) << z;
    EXPECT_TRUE(Settles(*watch)) << "told all the same";
    zNew.Close();
    TakeInNews(*watch);
    EXPECT_EQ(watch->msUntilDue(), -1) << "its close is no change of its own";
  }
  {
    SCOPED_TRACE("a file beside them open for writing");
    OpenTemporary database(dir.path(), "rows");
    EXPECT_TRUE(database.ok()) << database.path();
    EXPECT_TRUE(database.RenameTo(dir.path() / "history.sqlite")) << dir.path() / "history.sqlite";
    dir.Write("next.tmp", "fifth Z");
    fs::rename(dir.path() / "next.tmp", z);
    TakeInNews(*watch);
    EXPECT_LE(watch->msUntilDue(), FileWatch::kReplaceSettle.count()) << "waits as a rename";
    EXPECT_TRUE(database.Write(", more rows"));
    EXPECT_TRUE(Settles(*watch));
    database.Close();
    TakeInNews(*watch);
    EXPECT_EQ(watch->msUntilDue(), -1) << "the database is no news";
  }
}

// The directory taken away from under the watch, in each way a user does it,
// and back: its going is told, and once it is back its files are watched as
// before, through the system's news again where there is any. A directory
// that is back before the watch hears of its going is watched at once; what
// happens in one renamed away is no news.
class DirectoryComesBack : public testing::TestWithParam<FileWatch::Method> {};

TEST_P(DirectoryComesBack, AndIsWatchedAgain) {
  namespace fs = std::filesystem;
  const bool news = GetParam() == FileWatch::Method::Best;
  struct Way {
    const char* name;
    std::function<void(const fs::path& data, const fs::path& away)> go;
    std::function<void(const fs::path& data, const fs::path& away)> back;
  } ways[] = {
      {"removed and made again",
       [](const fs::path& data, const fs::path&) { fs::remove_all(data); },
       [](const fs::path& data, const fs::path&) { fs::create_directory(data); }},
      {"renamed away and back",
       [](const fs::path& data, const fs::path& away) { fs::rename(data, away); },
       [](const fs::path& data, const fs::path& away) { fs::rename(away, data); }},
      {"renamed away, another made in its place",
       [](const fs::path& data, const fs::path& away) { fs::rename(data, away); },
       [](const fs::path& data, const fs::path&) { fs::create_directory(data); }},
  };
  for (const Way& way : ways) {
    for (const bool quickly : {false, true}) {
      if (quickly && !news) continue;  // looking sees no difference
      const std::string what = std::string(way.name) + (quickly ? ", quickly" : "");
      TempDir dir;
      const fs::path data = dir.path() / "data";
      const fs::path away = dir.path() / "away";
      fs::create_directory(data);
      dir.Write("data/ZO0511.QXT", "first");
      auto watch = FileWatch::Open(data.string(), {"ZO0511.QXT"}, GetParam());
      ASSERT_NE(watch, nullptr) << what;

      way.go(data, away);
      if (!quickly) {
        EXPECT_TRUE(Settles(*watch)) << what << ": its going is told";
        EXPECT_TRUE(watch->polling()) << what;
        EXPECT_FALSE(watch->directoryThere()) << what;
      }
      way.back(data, away);
      dir.Write("data/ZO0511.QXT", "back");
      EXPECT_TRUE(Settles(*watch)) << what << ": the one back is looked at";
      EXPECT_EQ(watch->polling(), !news) << what;
      EXPECT_TRUE(watch->directoryThere()) << what;

      dir.Write("data/ZO0511.QXT", "changed again");
      EXPECT_TRUE(Settles(*watch)) << what << ": and watched";
      if (fs::exists(away)) {
        dir.Write("away/ZO0511.QXT", "elsewhere");
        TakeInNews(*watch);
        if (news) {
          EXPECT_EQ(watch->msUntilDue(), -1) << what << ": the one away is no news";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, DirectoryComesBack,
                         testing::Values(FileWatch::Method::Best, FileWatch::Method::Polling),
                         [](const testing::TestParamInfo<FileWatch::Method>& info) {
                           return std::string(info.param == FileWatch::Method::Best ? "Best"
                                                                                    : "Polling");
                         });

// A watch on the names a pattern matches: a race that appears is news, as is
// one changed or gone, whatever the case of its name; files of other names
// (a database, a temporary file beside a race) are not. It starts on a
// directory that is not there yet and tells when it comes.
class MatchingWatch : public testing::TestWithParam<FileWatch::Method> {};

TEST_P(MatchingWatch, TellsOfTheFilesItMatches) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  auto watch = FileWatch::OpenMatching(data.string(), "?O*.QXT", GetParam());
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->directoryThere());
  std::filesystem::create_directory(data);
  dir.Write("data/ZO0501.QXT", "first race");
  EXPECT_TRUE(Settles(*watch)) << "the directory came";
  EXPECT_TRUE(watch->directoryThere());

  struct Step {
    const char* name;
    std::function<void()> change;
    bool news;
  } steps[] = {
      {"a new race", [&] { dir.Write("data/uo0502.qxt", "second race"); }, true},
      {"a race written again", [&] { dir.Write("data/ZO0501.QXT", "first, later"); }, true},
      {"a race removed", [&] { std::filesystem::remove(data / "uo0502.qxt"); }, true},
      {"files of other names beside them",
       [&] {
         dir.Write("data/history.sqlite", "rows");
         dir.Write("data/ZO0501.QXT.tmp", "half");
       },
       false},
  };
  for (const Step& step : steps) {
    step.change();
    if (step.news) {
      EXPECT_TRUE(Settles(*watch)) << step.name;
    } else if (!watch->polling()) {
      TakeInNews(*watch);
      EXPECT_EQ(watch->msUntilDue(), -1) << step.name;
    } else {
      EXPECT_FALSE(Settles(*watch, FileWatch::kPollInterval * 2)) << step.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, MatchingWatch,
                         testing::Values(FileWatch::Method::Best, FileWatch::Method::Polling),
                         [](const testing::TestParamInfo<FileWatch::Method>& info) {
                           return std::string(info.param == FileWatch::Method::Best ? "Best"
                                                                                    : "Polling");
                         });

TEST(FileWatch, NoWatchWithoutTheDirectory) {
  TempDir dir;
  EXPECT_EQ(FileWatch::Open((dir.path() / "missing").string(), {"ZO0511.QXT"}), nullptr);
  dir.Write("plain", "a file");
  EXPECT_EQ(FileWatch::Open((dir.path() / "plain").string(), {"ZO0511.QXT"}), nullptr);
}

}  // namespace
