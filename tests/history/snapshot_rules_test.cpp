/*
 * Runs the recording pass over a scratch directory of odds files and checks what lands in the
 * SQLite store, mostly by counting rows. A test writes Z and U files, opens a store on the
 * workspace's database, calls RecordPass, then changes the files and calls it again on the same
 * store, so later expectations build on the rows already there. A hook in the pass options changes
 * files between the two looks a pass takes at them, which stands in for a feed writing at that
 * moment. The last test reads the stored columns themselves instead of counts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "history/odds_file_reading.h"
#include "history/record_pass.h"
#include "tests/history/history_test_support.h"

namespace history {

namespace {

using history_test::Reading;
using history_test::UBytes;
using history_test::Workspace;
using history_test::ZBytes;

constexpr const char* kZ = "ZO0511.QXT";
constexpr const char* kU = "UO0511.QXT";

// Row totals of the store, or the growth expected in them. Z and U snapshots are counted apart,
// while a Z and a U file of one race share a single race row, so a first pass over such a pair
// gives {1, 1, 1}.
struct Counts {
  std::int64_t z = 0;
  std::int64_t u = 0;
  std::int64_t races = 0;
  friend bool operator==(const Counts&, const Counts&) = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{Z " << c.z << ", U " << c.u << ", races " << c.races << "}";
}

Counts CountsOf(HistoryStore& store) {
  return {history_test::QueryInteger(store, "SELECT count(*) FROM snapshot WHERE file = 'Z'"),
          history_test::QueryInteger(store, "SELECT count(*) FROM snapshot WHERE file = 'U'"),
          history_test::QueryInteger(store, "SELECT count(*) FROM race")};
}

// After a first pass over the race at 15:00, a change to the files (and
// maybe another between the two looks of the next pass); then what the
// next pass adds, and what a pass after that adds once `settle` has run.
struct SnapshotCase {
  const char* name;
  std::function<void(const Workspace&)> change;
  std::function<void(const Workspace&)> betweenLooks;
  Counts added;
  std::function<void(const Workspace&)> settle;
  Counts addedOnceSettled;
};

const Reading kFirst{};
// Differs from kFirst in time and in win odds, so files built from it have new contents under the
// same race.
const Reading kLater{.minute = 5, .winShift = 0.3};

// The fourth column is growth over the first pass, the last one growth over the second, and the
// last is ignored where the settle step is null. A cut file adds nothing until it is finished. In
// the case that changes between looks, the settle step does nothing on purpose: the file merely
// holds still, and the third pass adds one Z row, showing the new contents were put off and not
// lost.
const SnapshotCase kCases[] = {
    {"unchanged contents", [](const Workspace&) {}, nullptr, {0, 0, 0}, nullptr, {}},
    {"the same contents written again",
     [](const Workspace& w) { w.Write(kZ, ZBytes(kFirst)); },
     nullptr,
     {0, 0, 0},
     nullptr,
     {}},
    {"a change in Z only",
     [](const Workspace& w) { w.Write(kZ, ZBytes(kLater)); },
     nullptr,
     {1, 0, 0},
     nullptr,
     {}},
    {"a change in U only",
     [](const Workspace& w) { w.Write(kU, UBytes(kLater)); },
     nullptr,
     {0, 1, 0},
     nullptr,
     {}},
    {"both rewritten in place",
     [](const Workspace& w) {
       w.Overwrite(kZ, ZBytes(kLater));
       w.Overwrite(kU, UBytes(kLater));
     },
     nullptr,
     {1, 1, 0},
     nullptr,
     {}},
    {"a Z file cut mid-write, then finished",
     [](const Workspace& w) { w.Write(kZ, ZBytes(kLater).substr(0, 300)); },
     nullptr,
     {0, 0, 0},
     [](const Workspace& w) { w.Write(kZ, ZBytes(kLater)); },
     {1, 0, 0}},
    {"a Z file cut after its first bracket pairs, then finished",
     [](const Workspace& w) { w.Write(kZ, ZBytes(kLater).substr(0, 500)); },
     nullptr,
     {0, 0, 0},
     [](const Workspace& w) { w.Write(kZ, ZBytes(kLater)); },
     {1, 0, 0}},
    {"a U file cut inside a record",
     [](const Workspace& w) { w.Write(kU, UBytes(kLater).substr(0, 143 + 12 * 40 + 7)); },
     nullptr,
     {0, 0, 0},
     [](const Workspace& w) { w.Write(kU, UBytes(kLater)); },
     {0, 1, 0}},
    {"a file changing between the two looks",
     [](const Workspace& w) { w.Write(kZ, ZBytes(kLater)); },
     [](const Workspace& w) { w.Write(kZ, ZBytes({.minute = 6, .winShift = 0.6})); },
     {0, 0, 0},
     [](const Workspace&) {},
     {1, 0, 0}},
    {"a race of a new date under an old base name",
     [](const Workspace& w) {
       // The file names stay the same and only the day differs, yet a second race row is expected
       // beside the first: the totals go from {1, 1, 1} to {2, 2, 2}.
       w.Write(kZ, ZBytes({.day = 30}));
       w.Write(kU, UBytes({.day = 30}));
     },
     nullptr,
     {1, 1, 1},
     nullptr,
     {}},
};

// Each case with the first look's bytes kept for the second look's
// comparison, and with none kept, each file hashed again.
TEST(SnapshotRules, Table) {
  for (const std::size_t mostBytesKept : {RecordOptions().mostBytesKept, std::size_t{0}}) {
    for (const SnapshotCase& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (mostBytesKept == 0 ? ", no bytes kept" : ""));
      // A fresh workspace and store for each case keep rows of one case out of the counts of the
      // next.
      Workspace w;
      w.Write(kZ, ZBytes(kFirst));
      w.Write(kU, UBytes(kFirst));
      HistoryStore store(w.dbPath(), true);
      RecordOptions options;
      options.settleWait = std::chrono::milliseconds(0);
      options.mostBytesKept = mostBytesKept;
      const PassResult first = RecordPass(store, {w.dataDir()}, options);
      // Asserted, not merely expected, because the sums below are measured from this state and
      // would mean nothing if the first pass had failed.
      ASSERT_EQ(first.recorded, 2);
      const Counts before = CountsOf(store);
      ASSERT_EQ(before, (Counts{1, 1, 1}));

      c.change(w);
      // The hook is set only when the case has one: a lambda around an empty std::function would
      // itself look set and throw std::bad_function_call when run. It captures by reference, which
      // holds because c and w outlive the pass.
      if (c.betweenLooks) options.betweenLooks = [&] { c.betweenLooks(w); };
      RecordPass(store, {w.dataDir()}, options);
      const Counts after = CountsOf(store);
      EXPECT_EQ(after,
                (Counts{before.z + c.added.z, before.u + c.added.u, before.races + c.added.races}));
      if (!c.settle) continue;

      c.settle(w);
      // Cleared so that the files hold still during the third pass.
      options.betweenLooks = nullptr;
      RecordPass(store, {w.dataDir()}, options);
      const Counts settled = CountsOf(store);
      // Measured from the second pass, not the first. For the file changing between looks the
      // totals run {1, 1, 1}, {1, 1, 1}, {2, 1, 1}.
      EXPECT_EQ(settled, (Counts{after.z + c.addedOnceSettled.z, after.u + c.addedOnceSettled.u,
                                 after.races + c.addedOnceSettled.races}));
    }
  }
}

// A file larger than any odds file is passed over, named, at either look;
// every other file of the pass is recorded.
TEST(SnapshotRules, AFileTooLargeIsPassedOverAndTheRestRecorded) {
  // 1,048,576 characters, appended to valid contents, so the oversized file still begins like a
  // proper one.
  const std::string tooLarge(std::size_t{1} << 20, '0');
  constexpr const char* kOther = "ZO0512.QXT";
  Workspace w;
  w.Write(kZ, ZBytes(kFirst) + tooLarge);
  w.Write(kU, UBytes(kFirst));
  w.Write(kOther, ZBytes(kFirst));
  HistoryStore store(w.dbPath(), true);
  RecordOptions options;
  options.settleWait = std::chrono::milliseconds(0);
  // Requires exactly one problem, so a second complaint about another file fails the check as
  // well.
  const auto namesTooLarge = [](const PassResult& result, const std::string& name) {
    return result.problems.size() == 1 &&
           result.problems[0].find(name + ": not an odds file (larger than any Z file can be") !=
               std::string::npos;
  };

  const PassResult first = RecordPass(store, {w.dataDir()}, options);
  // The U file and the other Z file; the oversized one is left out.
  EXPECT_EQ(first.recorded, 2);
  EXPECT_TRUE(namesTooLarge(first, kZ)) << testing::PrintToString(first.problems);

  // Now the first race's Z file is whole, and the other one grows between
  // the looks.
  w.Write(kZ, ZBytes(kFirst));
  w.Write(kOther, ZBytes(kLater));
  // The first look finds changed contents of ordinary size and the second finds the file grown, so
  // the limit has to be applied at the second look too.
  options.betweenLooks = [&] { w.Write(kOther, ZBytes(kLater) + tooLarge); };
  const PassResult second = RecordPass(store, {w.dataDir()}, options);
  EXPECT_EQ(second.recorded, 1);
  EXPECT_TRUE(namesTooLarge(second, kOther)) << testing::PrintToString(second.problems);
  // The first pass stored U of one race and Z of the other, making two races though both were
  // built from the same reading. The second pass adds only the first race's Z file, which joins
  // the race row its U file made: {1, 1, 2} becomes {2, 1, 2}.
  EXPECT_EQ(CountsOf(store), (Counts{2, 1, 2}));
}

// A feed that replaces its files, or a directory taken away, removes files
// the pass has listed: they are not there, which is no fault of reading.
TEST(SnapshotRules, AFileRemovedDuringAPassIsNoProblem) {
  const auto remove = [](const Workspace& w, const char* name) {
    std::filesystem::remove(w.dataDir() + "/" + name);
  };
  Workspace w;
  w.Write(kZ, ZBytes(kFirst));
  w.Write(kU, UBytes(kFirst));
  HistoryStore store(w.dbPath(), true);
  RecordOptions options;
  options.settleWait = std::chrono::milliseconds(0);
  options.betweenLooks = [&] { remove(w, kZ); };
  const PassResult first = RecordPass(store, {w.dataDir()}, options);
  EXPECT_EQ(first.recorded, 1);
  EXPECT_TRUE(first.problems.empty()) << testing::PrintToString(first.problems);
  // The U file alone is enough to create the race row.
  EXPECT_EQ(CountsOf(store), (Counts{0, 1, 1}));

  // An unreadable file that is still there is named, as before.
  w.Write(kZ, ZBytes(kFirst));
  std::filesystem::permissions(w.dataDir() + "/" + kZ, std::filesystem::perms::none);
  // Without this the hook would delete the file again, and the pass would find it gone instead of
  // unreadable.
  options.betweenLooks = nullptr;
  const PassResult second = RecordPass(store, {w.dataDir()}, options);
  // The superuser reads files whatever their permission bits, so no problem would be reported
  // there.
  if (geteuid() != 0) {
    ASSERT_EQ(second.problems.size(), 1u);
    EXPECT_NE(second.problems[0].find(std::string(kZ) + ": cannot be read"), std::string::npos);
  }
}

TEST(SnapshotRules, ASnapshotHoldsTheFileAsTheReadersReadIt) {
  Workspace w;
  w.Write(kZ, ZBytes({.hour = 14, .minute = 52}));
  HistoryStore store(w.dbPath(), true);
  RecordPass(store, {w.dataDir()},
             {.settleWait = std::chrono::milliseconds(0), .betweenLooks = nullptr});
  SqliteStatement snapshot = store.db().Prepare(
      "SELECT s.hour, s.minute, s.horse_count, length(s.sha256), r.year, r.month, r.day, "
      "r.place, r.race_number, r.name1 FROM snapshot s JOIN race r ON r.id = s.race_id");
  ASSERT_TRUE(snapshot.Step());
  EXPECT_EQ(snapshot.Int(0), 14);
  EXPECT_EQ(snapshot.Int(1), 52);
  EXPECT_EQ(snapshot.Int(2), history_test::kHorses);
  // A SHA-256 digest is 32 bytes, which makes 64 characters in hexadecimal.
  EXPECT_EQ(snapshot.Int(3), 64);
  EXPECT_EQ(snapshot.Int(4), 2024);
  EXPECT_EQ(snapshot.Int(5), 11);
  EXPECT_EQ(snapshot.Int(6), 24);
  EXPECT_EQ(snapshot.Text(7), "東京");
  EXPECT_EQ(snapshot.Int(8), 11);
  EXPECT_EQ(snapshot.Text(9), "ジャパンカップ");

  // Horse 3: win 3.5, place 1.3 to 2.3; the 28 bracket pairs from 1-1.
  SqliteStatement rows = store.db().Prepare(
      "SELECT bet, count(*), sum(first = 3 AND bet = 'win' AND odds = 3.5), "
      "sum(first = 3 AND bet = 'place' AND odds = 1.3 AND odds_max = 2.3), "
      "sum(second IS NULL), sum(odds_max IS NULL) FROM odds GROUP BY bet ORDER BY bet");
  // Groups come in alphabetical order of bet, so the steps below must stay in the order
  // bracket_quinella, place, win. SQLite comparisons yield 0 or 1, so each sum counts the rows
  // that meet its condition.
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Text(0), "bracket_quinella");
  EXPECT_EQ(rows.Int(1), 28);
  // A pair has its second number in every row, and a single odds value leaves odds_max null in all
  // 28.
  EXPECT_EQ(rows.Int(4), 0);
  EXPECT_EQ(rows.Int(5), 28);
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Text(0), "place");
  EXPECT_EQ(rows.Int(1), history_test::kHorses);
  EXPECT_EQ(rows.Int(3), 1);
  // Place bets name one horse, so second is null throughout, while odds_max is filled because the
  // odds are a range.
  EXPECT_EQ(rows.Int(4), history_test::kHorses);
  EXPECT_EQ(rows.Int(5), 0);
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Text(0), "win");
  EXPECT_EQ(rows.Int(1), history_test::kHorses);
  EXPECT_EQ(rows.Int(2), 1);
  // No fourth kind of bet was stored.
  EXPECT_FALSE(rows.Step());
}

}  // namespace

}  // namespace history
