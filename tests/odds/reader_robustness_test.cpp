// Every reader on files cut at every length and on random bytes: nothing may
// crash, overflow or leave the tables out of shape (the sanitizer build runs
// these too).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "catalog/odds_file_header.h"
#include "odds/odds.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace {

using namespace odds_fixtures;

// What holds after any read: counts in range, and every table filled from
// slot 0 with its order matching the slot.
void ExpectInShape(const cOdds& odds) {
  EXPECT_GE(odds.horseCount, 0);
  EXPECT_LE(odds.horseCount, 18);
  EXPECT_LE(odds.bracketCount, 8);
  EXPECT_LE(odds.zHeadline.size(), 127u);
  EXPECT_LE(odds.zRaceName.size(), 70u);
  EXPECT_LE(odds.uRaceName.size(), 70u);
  auto ordered = [](const auto& slots) {
    bool ended = false;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i]->order == 0) {
        ended = true;
      } else if (ended || slots[i]->order != static_cast<int>(i + 1)) {
        return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(ordered(odds.horses));
  EXPECT_TRUE(ordered(odds.brackets));
  EXPECT_TRUE(ordered(odds.quinellas));
}

int FilledSlots(const auto& slots) {
  return static_cast<int>(
      std::count_if(slots.begin(), slots.end(), [](const auto& r) { return r->order != 0; }));
}

class ReaderRobustness : public ::testing::Test {
 protected:
  std::string Put(const std::string& bytes) {
    dir_.Write("ZO1.QXT", bytes);
    return dir_.str() + "\\ZO1.QXT";
  }

  void ReadEveryWay(const std::string& bytes) {
    const std::string path = Put(bytes);
    cOdds odds;
    EXPECT_EQ(odds.ReadZFile(path), 1);
    ExpectInShape(odds);
    EXPECT_EQ(odds.ReadUFile(path), 1);
    ExpectInShape(odds);
    TitleText title;
    EXPECT_EQ(ReadOddsFileTitle(dir_.str().c_str(), "ZO1.QXT", title), 1);
    EXPECT_LE(title.size(), 127u);
  }

  TempDir dir_;
};

TEST_F(ReaderRobustness, ZFileCutAtEveryLength) {
  const std::string full = odds_maker::ZFileBytes(SampleZFile(16));
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string path = Put(full.substr(0, length));
    cOdds odds;
    EXPECT_EQ(odds.ReadZFile(path), 1);
    ExpectInShape(odds);
    // Record k is read when its first three bytes are there.
    const int brackets =
        length < 470 ? 0 : std::min<int>(36, static_cast<int>(length - 470) / 10 + 1);
    EXPECT_EQ(FilledSlots(odds.brackets), brackets);
    if (length == full.size()) {
      EXPECT_EQ(odds.brackets[35]->odds, PairOddsOf(35));
    }
  }
}

TEST_F(ReaderRobustness, UFileCutAtEveryLength) {
  const std::string full = odds_maker::UFileBytes(SampleUFile(18, 153));
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string path = Put(full.substr(0, length));
    cOdds odds;
    EXPECT_EQ(odds.ReadUFile(path), 1);
    ExpectInShape(odds);
    const int records = length <= 143 ? 0 : static_cast<int>(length - 143 + 11) / 12;
    EXPECT_EQ(FilledSlots(odds.quinellas), records);
  }
}

TEST_F(ReaderRobustness, AwkwardFilesCutAtEveryLength) {
  std::string z = odds_maker::WithCrLfLineEnds(odds_maker::ZFileBytes(SampleZFile(18)));
  z = odds_maker::InsertBytes(z, 300, "\r\r\n\r");
  z = odds_maker::WithCtrlZAt(z, z.size() - 40);
  std::string u = odds_maker::WithCrLfLineEnds(odds_maker::UFileBytes(SampleUFile(25, 160)));
  for (const std::string* full : {&z, &u}) {
    for (std::size_t length = 0; length <= full->size(); ++length) {
      SCOPED_TRACE(length);
      ReadEveryWay(full->substr(0, length));
    }
  }
}

TEST_F(ReaderRobustness, RandomBytes) {
  // A fixed seed keeps a failure reproducible; the alphabet leans on the
  // bytes the rules treat specially.
  std::mt19937 random(20240526);
  const std::string special =
      std::string("0123456789 +-.eE\r\n\t", 20) + '\x1A' + '\0' + "\x81\x40\x82\x71\xFF";
  for (int round = 0; round < 400; ++round) {
    const std::size_t length = random() % 1200;
    std::string bytes(length, '\0');
    const bool anyByte = round % 4 == 0;
    for (char& c : bytes) {
      c = anyByte ? static_cast<char>(random() & 0xFF) : special[random() % special.size()];
    }
    SCOPED_TRACE(round);
    ReadEveryWay(bytes);
  }
}

TEST_F(ReaderRobustness, AHugeFileCostsNothing) {
  // Only what the reads ask for is taken from the file, so a file of 100 MB
  // reads as fast as a small one.
  const std::string path = Put(odds_maker::ZFileBytes(SampleZFile(16)));
  std::filesystem::resize_file(dir_.path() / "ZO1.QXT", 100u * 1024 * 1024);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    cOdds odds;
    EXPECT_EQ(odds.ReadZFile(path), 1);
    EXPECT_EQ(odds.ReadUFile(path), 1);
    EXPECT_EQ(FilledSlots(odds.brackets), 36);
    TitleText title;
    EXPECT_EQ(ReadOddsFileTitle(dir_.str().c_str(), "ZO1.QXT", title), 1);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
