#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/dos_dir.h"
#include "host/host_file.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr std::chrono::milliseconds kNoBlockLimit{5000};

std::string ReadAll(HostFile file) {
  std::string bytes;
  char chunk[64];
  while (const std::size_t got = file.Read(chunk, sizeof chunk)) bytes.append(chunk, got);
  return bytes;
}

TEST(DosFileSearch, OpensEachNameFoundInTheDirectoryItSearched) {
  TempDir dir;
  dir.Write("data/ZO1.QXT", "race one");
  dir.Write("data/UO2.QXT", "race two");
  fs::create_symlink("ZO1.QXT", dir.path() / "data" / "LO1.QXT");
  const DosFileSearch search(dir.str() + "\\DATA\\?O*.QXT");
  ASSERT_EQ(search.Names(), (Names{"LO1.QXT", "UO2.QXT", "ZO1.QXT"}));
  // The directory was opened once: moved away, it still gives its files.
  fs::rename(dir.path() / "data", dir.path() / "moved");
  EXPECT_EQ(ReadAll(search.OpenFound(0)), "race one");  // through the link
  EXPECT_EQ(ReadAll(search.OpenFound(1)), "race two");
  EXPECT_EQ(ReadAll(search.OpenFound(2)), "race one");
  EXPECT_FALSE(search.OpenFound(3).IsOpen());
  EXPECT_FALSE(DosFileSearch(dir.str() + "\\MISSING\\?O*.QXT").OpenFound(0).IsOpen());
}

// Between the search and the open the directory may change. Nothing may
// block, no link may lead to a FIFO, and what is not an ordinary file gives
// no bytes.
TEST(DosFileSearch, AnEntryChangedAfterTheSearchNeverBlocksNorLeadsToAFifo) {
  struct Change {
    const char* what;
    std::function<void(const fs::path& dir, std::unique_ptr<FifoWatch>& fifo)> make;
    bool refused;  // else it may be opened, the reads giving nothing
  };
  const Change changes[] = {
      {"a file turned into a link to a FIFO",
       [](const fs::path& d, auto& fifo) {
         fifo = std::make_unique<FifoWatch>(d / "elsewhere");
         fs::remove(d / "ZO1.QXT");
         fs::create_symlink("elsewhere", d / "ZO1.QXT");
       },
       true},
      {"a file turned into a link to a file",
       [](const fs::path& d, auto&) {
         fs::rename(d / "ZO1.QXT", d / "other");
         fs::create_symlink("other", d / "ZO1.QXT");
       },
       true},
      {"a file removed", [](const fs::path& d, auto&) { fs::remove(d / "ZO1.QXT"); }, true},
      {"a file turned into a FIFO",
       [](const fs::path& d, auto&) {
         fs::remove(d / "ZO1.QXT");
         ASSERT_EQ(mkfifo((d / "ZO1.QXT").c_str(), 0644), 0);
       },
       false},
      {"a file turned into a directory",
       [](const fs::path& d, auto&) {
         fs::remove(d / "ZO1.QXT");
         fs::create_directory(d / "ZO1.QXT");
       },
       false},
  };
  for (const Change& change : changes) {
    TempDir dir;
    dir.Write("ZO1.QXT", "race one");
    const DosFileSearch search(dir.str() + "\\?O*.QXT");
    ASSERT_EQ(search.Names(), (Names{"ZO1.QXT"})) << change.what;
    std::unique_ptr<FifoWatch> fifo;
    change.make(dir.path(), fifo);
    const Watchdog watchdog(change.what, kNoBlockLimit);
    HostFile file = search.OpenFound(0);
    if (change.refused) {
      EXPECT_FALSE(file.IsOpen()) << change.what;
    }
    EXPECT_EQ(ReadAll(std::move(file)), "") << change.what;
    if (fifo) {
      EXPECT_FALSE(fifo->Opened()) << change.what;
    }
  }
}

}  // namespace

namespace {

struct ListedCase {
  const char* what;
  std::string name;
  ListedAs as;
};

// One pass over the directory gives what the search gives and also the
// names it passes over for their length or a backslash, each with how it was
// found; what is no ordinary file, hidden, or another name is not given.
TEST(ListDosFiles, GivesEveryMatchingOrdinaryFileAndHowItWasFound) {
  TempDir dir;
  const std::string tooLong = "ZO" + std::string(40, '1') + ".QXT";
  for (const std::string name : {"ZO1.QXT", "uo1.qxt", "ZO\\2.QXT", "XO3.TXT", ".ZO4.QXT"}) {
    dir.Write(name, "x");
  }
  dir.Write(tooLong, "x");
  fs::create_symlink("ZO1.QXT", dir.path() / "UO1.QXT");
  fs::create_symlink("gone", dir.path() / "UO5.QXT");
  fs::create_directory(dir.path() / "ZO6.QXT");
  mkfifo((dir.path() / "ZO7.QXT").c_str(), 0600);
  std::vector<ListedCase> found;
  EXPECT_TRUE(ListDosFiles(dir.str(), "?O*.QXT", [&found](const ListedFile& file) {
    found.push_back({"", std::string(file.name), file.as});
  }));
  std::sort(found.begin(), found.end(),
            [](const ListedCase& a, const ListedCase& b) { return a.name < b.name; });
  const ListedCase expected[] = {
      {"a link to an ordinary file", "UO1.QXT", ListedAs::kThroughStat},
      {"an ordinary file", "ZO1.QXT", ListedAs::kOrdinaryFile},
      {"a name longer than the search gives", tooLong, ListedAs::kOrdinaryFile},
      {"a name no DOS path can hold", "ZO\\2.QXT", ListedAs::kOrdinaryFile},
      {"a name in another case", "uo1.qxt", ListedAs::kOrdinaryFile},
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].name, expected[i].name) << expected[i].what;
    EXPECT_EQ(found[i].as, expected[i].as) << expected[i].what;
  }
  EXPECT_FALSE(ListDosFiles(dir.str() + "\\MISSING", "?O*.QXT", [](const ListedFile&) {}));
}

// A file opened by the name a listing gave: read whole into the room given,
// or as much as fits; a link only where the listing found one; nothing but
// an ordinary file, and never a block on a FIFO put in a file's place.
TEST(HostDirectory, ReadsAListedFileByItsNameAndNothingElse) {
  TempDir dir;
  dir.Write("data/ZO1.QXT", "race one");
  fs::create_symlink("ZO1.QXT", dir.path() / "data" / "UO1.QXT");
  fs::create_directory(dir.path() / "data" / "ZO2.QXT");
  // A FIFO in a file's place may be opened, never blocking; one a link
  // leads to is not even opened.
  ASSERT_EQ(mkfifo((dir.path() / "data" / "ZO3.QXT").c_str(), 0600), 0);
  FifoWatch watch(dir.path() / "elsewhere");
  fs::create_symlink("../elsewhere", dir.path() / "data" / "UO3.QXT");
  const HostDirectory directory((dir.path() / "data").string());
  ASSERT_TRUE(directory.IsOpen());
  // Held open: moved away, it still gives its files.
  fs::rename(dir.path() / "data", dir.path() / "moved");
  struct Case {
    const char* name;
    bool followLink;
    std::size_t room;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"ZO1.QXT", false, 64, "race one"},
      {"ZO1.QXT", false, 4, "race"},
      {"UO1.QXT", true, 64, "race one"},
      {"UO1.QXT", false, 64, std::nullopt},  // the listing saw no link there
      {"zo1.qxt", false, 64, std::nullopt},  // no lookup without regard to case
      {"ZO2.QXT", false, 64, std::nullopt},
      {"ZO3.QXT", false, 64, std::nullopt},
      {"UO3.QXT", true, 64, std::nullopt},
      {"ZO9.QXT", false, 64, std::nullopt},
  };
  const Watchdog watchdog("reading listed files", kNoBlockLimit);
  for (const Case& c : cases) {
    std::string room(c.room, '\0');
    const std::optional<std::size_t> read =
        directory.Read(c.name, c.followLink, std::span<char>(room.data(), room.size()));
    SCOPED_TRACE(c.name);
    ASSERT_EQ(read.has_value(), c.expected.has_value());
    if (read) {
      EXPECT_EQ(room.substr(0, *read), *c.expected);
    }
  }
  EXPECT_FALSE(watch.Opened());
  std::string room(8, '\0');
  EXPECT_FALSE(HostDirectory((dir.path() / "missing").string())
                   .Read("ZO1.QXT", false, std::span<char>(room.data(), room.size())));
}

}  // namespace
