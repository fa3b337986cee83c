#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/dos_dir.h"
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
