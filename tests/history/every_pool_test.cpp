/*
 * Checks the packed form of pool odds from the bottom up. The first tests take the combination
 * order, the encoding of a reading as a whole blob or as a change, and the conversion of rows,
 * records and raw file bytes into packed readings. The later ones write made files into a
 * workspace, run the record pass over them and load the history back from the database. A reading
 * is three parallel lists indexed by the pool's order, so the order must agree between packing and
 * reading back. Input that does not fit the order must end up as plain rows, and a damaged blob
 * must raise HistoryError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "history/history_query.h"
#include "history/odds_file_reading.h"
#include "history/packed_odds.h"
#include "history/record_pass.h"
#include "oddsfile/odds_file_parts.h"
#include "tests/history/history_test_support.h"
#include "tools/odds_maker.h"

namespace history {

namespace {

using history_test::Reading;
using history_test::Workspace;
using oddsfile::OddsStatus;
using oddsfile::Pool;

// Pools whose readings are tested in packed form. The loops below run each of their cases once per
// pool listed here.
constexpr Pool kPackedPools[] = {Pool::Wide, Pool::Exacta, Pool::Trio, Pool::Trifecta,
                                 Pool::BracketExacta};

TEST(CombinationOrder, EveryCombinationThePoolSellsOnceInTheFilesOrder) {
  for (const Pool pool : kPackedPools) {
    // The small counts cover the edges: a trio needs three different horses, so with 0, 1 or 2
    // there is nothing to sell and the order has to be empty.
    for (const int horses : {0, 1, 2, 3, 8, 12, 18}) {
      SCOPED_TRACE(std::string(oddsfile::NameOf(pool)) + " of " + std::to_string(horses));
      const CombinationOrder order(pool, horses);
      ASSERT_EQ(order.size(), static_cast<std::size_t>(oddsfile::CombinationCount(pool, horses)));
      for (std::size_t i = 0; i < order.size(); ++i) {
        // IndexOf must undo At. With the strictly rising order checked next, no combination can
        // appear twice, so a matching size means none is left out either.
        EXPECT_EQ(order.IndexOf(order.At(i)), i);
        if (i > 0) {
          EXPECT_LT(order.At(i - 1), order.At(i));
        }
      }
    }
  }
  // What each pool does not sell.
  const std::pair<Pool, CombinationOrder::Numbers> unsold[] = {
      {Pool::Exacta, {3, 3, 0}}, {Pool::Wide, {7, 3, 0}},          {Pool::Trio, {1, 3, 2}},
      {Pool::Trio, {1, 2, 0}},   {Pool::Trifecta, {1, 2, 1}},      {Pool::Trifecta, {1, 2, 13}},
      {Pool::Exacta, {0, 1, 0}}, {Pool::BracketExacta, {9, 1, 0}}, {Pool::Wide, {-1, 2, 0}},
      {Pool::Wide, {1, 99, 0}},
  };
  // The made race has 12 horses, so 13 is the first number past the end. The list also holds
  // numbers out of ascending order, a third number left at 0, a zero, a negative and a far too
  // large one: IndexOf must answer with no index for them instead of computing a wrong one.
  for (const auto& [pool, numbers] : unsold) {
    EXPECT_FALSE(CombinationOrder(pool, history_test::kHorses).IndexOf(numbers))
        << oddsfile::NameOf(pool) << ' ' << numbers[0] << ' ' << numbers[1] << ' ' << numbers[2];
  }
  // Brackets do not shrink with the field: with five horses 8-8 still has an index, and the same
  // number twice is allowed here, unlike 3-3 in the exacta above.
  EXPECT_TRUE(CombinationOrder(Pool::BracketExacta, 5).IndexOf({8, 8, 0}));
}

// A trio of five horses: ten triples; the third scratched, the fifth absent,
// the last at the largest value.
PackedReading SmallTrio(std::int64_t shift) {
  // Units, status and present are parallel, one entry per triple. With a shift of 0 the units
  // start 1000, 1037, 0, 1111; the entries at 2, 4 and 9 are fixed afterwards, so the shift moves
  // only the other seven.
  PackedReading reading;
  for (std::int64_t i = 0; i < 10; ++i) reading.units.push_back(1000 + 37 * i + shift);
  reading.status.assign(10, OddsStatus::Given);
  reading.present.assign(10, 1);
  reading.units[2] = 0;
  reading.status[2] = OddsStatus::ScratchedAfter;
  reading.units[4] = 0;
  reading.present[4] = 0;
  // These two keep the nonzero units given above, so a round trip also shows that a status other
  // than Given does not cost an entry its number.
  reading.status[6] = OddsStatus::NoVotes;
  reading.status[7] = OddsStatus::ScratchedBefore;
  reading.units[9] = 999999;
  reading.status[9] = OddsStatus::AtLeast;
  return reading;
}

TEST(PackedReading, EachStatusAndAbsenceComeBackWholeOrAsAChange) {
  const CombinationOrder order(Pool::Trio, 5);
  const PackedReading first = SmallTrio(0);
  // A null base asks for a whole blob, which can be decoded without any other reading.
  const std::string whole = EncodeReading(order, first, nullptr);
  EXPECT_FALSE(IsChangeBlob(whole));
  EXPECT_EQ(DecodeReading(order, whole, nullptr), first);

  // Values that move a little either way, and one far.
  PackedReading second = SmallTrio(-3);
  // A jump from 1000 to 9,999,999 beside neighbours that move by 3: large and small differences
  // must survive in the same blob.
  second.units[0] = 9'999'999;
  const std::string change = EncodeReading(order, second, &first);
  EXPECT_TRUE(IsChangeBlob(change));
  EXPECT_EQ(DecodeReading(order, change, &first), second);
  // Here seven entries move by one unit and three stay, the case a change is meant for, so it has
  // to take fewer bytes than the whole reading.
  EXPECT_LT(EncodeReading(order, SmallTrio(1), &first).size(), whole.size());
}

TEST(PackedReading, ADamagedBlobIsRefusedNotRead) {
  const CombinationOrder order(Pool::Trio, 5);
  const PackedReading first = SmallTrio(0);
  const std::string whole = EncodeReading(order, first, nullptr);
  const std::string change = EncodeReading(order, SmallTrio(2), &first);
  // Each entry spoils a blob in one way. The extra byte is added as a char, since a string literal
  // holding only a zero byte would add nothing.
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"cut short", whole.substr(0, whole.size() - 1)},
      {"a byte too many", whole + '\0'},
      {"of another horse count", EncodeReading(order, SmallTrio(0), nullptr).replace(1, 1, "\x04")},
      {"an unending number", std::string(whole.size(), '\xff')},
      {"an exception past the end", whole.substr(0, whole.size() - 5) + "\x01\x7f"},
  };
  for (const auto& [what, blob] : damaged) {
    // The base is passed even though these blobs derive from a whole one, so a refusal cannot be
    // put down to a missing base.
    EXPECT_THROW(DecodeReading(order, blob, &first), HistoryError) << what;
  }
  EXPECT_THROW(DecodeReading(order, change, nullptr), HistoryError) << "a change with no base";
  // An intact blob is refused too when the order is for another field: five horses make 10
  // triples, six make 20, and the entries would land on the wrong combinations.
  EXPECT_THROW(DecodeReading(CombinationOrder(Pool::Trio, 6), whole, nullptr), HistoryError);
}

// Four horses give 12 ordered pairs. The untouched rows must pack and come back equal, which shows
// that each misfit below fails through its own edit and not through the rows it starts from.
TEST(PackRows, RowsThatDoNotFitTheOrderAreLeftAsRows) {
  const CombinationOrder order(Pool::Exacta, 4);
  std::vector<OddsRow> rows;
  for (std::size_t i = 0; i < order.size(); ++i) {
    rows.push_back({Pool::Exacta, order.At(i)[0], order.At(i)[1], 10.0 + 0.1 * i, {}, {}, {}});
  }
  ASSERT_TRUE(PackRows(order, rows));
  EXPECT_EQ(UnpackRows(order, *PackRows(order, rows)), rows);
  // Edits a copy, so that the misfits do not build on one another.
  const auto changed = [&rows](auto edit) {
    std::vector<OddsRow> copy = rows;
    edit(copy);
    return copy;
  };
  const std::pair<const char*, std::vector<OddsRow>> misfits[] = {
      {"a combination twice", changed([](auto& r) { r[3] = r[2]; })},
      {"a horse twice", changed([](auto& r) { r[0].second = r[0].first; })},
      {"a horse past the count", changed([](auto& r) { r[0].second = 5; })},
      {"a value of two decimals", changed([](auto& r) { r[1].odds = 12.25; })},
      {"a value of no number", changed([](auto& r) { r[1].odds = std::nan(""); })},
      {"a range in a pool of one value", changed([](auto& r) { r[1].oddsMax = 20.0; })},
      {"a row of another pool", changed([](auto& r) { r[1].pool = Pool::Quinella; })},
  };
  for (const auto& [what, misfit] : misfits) EXPECT_FALSE(PackRows(order, misfit)) << what;
}

// A value's units are its value times the scale rounded half away from
// zero, as llround rounds, kept only where they give the value back: at
// the halves and either side of them, at the largest units taken, for
// values of every field's texts and for values of no field's.
TEST(UnitsOf, RoundsAsLlroundAndKeepsOnlyWhatGivesTheValueBack) {
  // A plain model to compare with. Non-finite and too large values are turned away before llround,
  // whose result would be unspecified for them, and up to 1e15 a whole number is exact in a
  // double. At scale 10, 0.25 becomes 2.5, rounds to 3 and gives 0.3 back, so it has no units; at
  // scale 100 it becomes 25 and is kept.
  const auto expected = [](double odds, double scale) -> std::optional<std::int64_t> {
    const double scaled = odds * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15) return std::nullopt;
    const auto units = static_cast<std::int64_t>(std::llround(scaled));
    if (static_cast<double>(units) / scale != odds) return std::nullopt;
    return units;
  };
  // The large values sit around the limit: 1e14 at scale 10 is exactly 1e15 and still taken, while
  // 1.0000000000000002e14 at the same scale lies just past it. Minus zero compares equal to zero
  // and so keeps units of 0.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.05,
                                0.15,
                                0.25,
                                -0.05,
                                -0.25,
                                1e14,
                                1e14 + 0.5,
                                99999999999999.9,
                                -99999999999999.9,
                                1e15,
                                1.0000000000000002e14,
                                std::numeric_limits<double>::infinity(),
                                std::nan("")};
  for (double half = 0.5; half < 1e15; half = half * 2 + 1) {
    for (const double v : {half, -half}) {
      values.push_back(v);
      values.push_back(std::nextafter(v, 0.0));
      // Twice v has v's own sign, so this steps away from zero for positive and negative values
      // alike; the line before steps towards it.
      values.push_back(std::nextafter(v, v * 2));
    }
  }
  // A fixed seed, so that a failing value turns up again on the next run.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> tenths(-99999999, 99999999);
  for (int i = 0; i < 100000; ++i) {
    const double value = static_cast<double>(tenths(random)) / 10.0;
    values.push_back(value);
    values.push_back(std::nextafter(value, 1e9));
    values.push_back(value + 0.05);
  }
  for (const double value : values) {
    for (const double scale : {1.0, 10.0, 100.0}) {
      const double scaled = value / scale;
      // Dividing by the scale first makes the product inside UnitsOf land on or beside the chosen
      // value: 0.5 at scale 10 is also tried as odds of 0.05, which scale back to about 0.5.
      for (const double odds : {value, scaled}) {
        ASSERT_EQ(UnitsOf(odds, scale), expected(odds, scale)) << odds << " at " << scale;
      }
    }
  }
}

// The reading the record pass stores, packed straight from a file's records,
// is what packing the rows the readers give would store; records that do
// not fit the order leave the rows to be stored instead, as they read.
TEST(StoredReadingOf, PacksTheRecordsAsTheirRowsWouldBePacked) {
  using Records = std::vector<oddsfile::OddsRecord>;
  struct Edit {
    const char* what;
    void (*edit)(Records&);
    bool packs;
  };
  // A combination that is empty or missing still packs, because a packed reading can mark it as
  // not present. A duplicate, a number the pool does not sell or a value without exact units has
  // no place in the packed form.
  const Edit edits[] = {
      {"as made", [](Records&) {}, true},
      {"a record left empty", [](Records& r) { r[1].numbers[0] = 0; }, true},
      {"a record missing", [](Records& r) { r.erase(r.begin() + 2); }, true},
      {"a combination twice", [](Records& r) { r[3] = r[2]; }, false},
      {"a horse twice", [](Records& r) { r[1].numbers[1] = r[1].numbers[0]; }, false},
      {"a horse past the count", [](Records& r) { r[0].numbers[1] = history_test::kHorses + 1; },
       false},
      {"a value of two decimals", [](Records& r) { r[1].values[0] = 12.25; }, false},
      {"an infinite value",
       [](Records& r) { r[1].values[0] = std::numeric_limits<double>::infinity(); }, false},
  };
  for (const Pool pool : kPackedPools) {
    for (const auto& [what, edit, packs] : edits) {
      SCOPED_TRACE(std::string(oddsfile::NameOf(pool)) + ", " + what);
      const oddsfile::FileKind kind = oddsfile::InfoOf(pool).file;
      oddsfile::OddsFileParts parts =
          oddsfile::OddsFilePartsOf(history_test::CombinationBytes(pool, Reading{}), kind);
      edit(parts.sections[oddsfile::kCombinationSection]);
      const FileReading rows = ReadingOf(parts);
      const FileReading stored = StoredReadingOf(parts);
      EXPECT_EQ(stored.kind, rows.kind);
      EXPECT_EQ(stored.header, rows.header);
      // The expected result goes the long way round, through the rows, to check the direct path
      // from the records.
      const std::optional<PackedReading> packed =
          PackRows(CombinationOrder::Of(pool, rows.header.horseCount), rows.rows);
      EXPECT_EQ(packed.has_value(), packs);
      EXPECT_EQ(stored.packed, packed);
      // Only one of the two forms is filled: the rows are empty when the reading packed and
      // complete when it did not.
      EXPECT_EQ(stored.rows, packed ? std::vector<OddsRow>() : rows.rows);
    }
  }
}

// A file of a packed pool packed straight from its bytes is packed as its
// parts would be: the usual texts and every other the readers read (a sign,
// no point, more decimals, leading zeros, an exponent), records left empty,
// twice, out of order or past the count, each status byte, and the files'
// line ends and end marks; where the bytes are not read plainly (a carriage
// return or a zero byte in them) the parts are read instead.
TEST(StoredReadingOf, TheBytesPackAsTheirPartsWould) {
  // Records follow the header without gaps, so record r starts at 143 + r * recordWidth: in the
  // trio file, with records of 17 bytes, record 2 starts at byte 177.
  constexpr std::size_t kHeaderBytes = 143;
  struct Edit {
    const char* what;
    // A std::function, because the edits made by the helpers below carry captured values, which a
    // plain function pointer cannot.
    std::function<void(std::string&, const oddsfile::SectionLayout&)> edit;
    bool straight;
  };
  // The odds text of record r, right-aligned in its field.
  const auto odds = [](std::size_t r, std::string text) {
    // Captures by value, as the edit runs long after this call has returned. The text must not be
    // longer than the field, or the padding length would wrap around; the replacement has the
    // field's own width, so later records stay where they are.
    return [r, text](std::string& bytes, const oddsfile::SectionLayout& section) {
      const oddsfile::FieldLayout& field = section.fields[section.fields.size() - 2];
      const std::string padded = std::string(field.width - text.size(), ' ') + text;
      bytes.replace(kHeaderBytes + r * section.recordWidth + field.offset, field.width, padded);
    };
  };
  const auto record = [](std::size_t r, std::size_t offset, std::string text) {
    return [r, offset, text](std::string& bytes, const oddsfile::SectionLayout& section) {
      bytes.replace(kHeaderBytes + r * section.recordWidth + offset, text.size(), text);
    };
  };
  const auto copy = [](std::size_t from, std::size_t to) {
    return [from, to](std::string& bytes, const oddsfile::SectionLayout& section) {
      const std::size_t w = section.recordWidth;
      bytes.replace(kHeaderBytes + to * w, w, bytes.substr(kHeaderBytes + from * w, w));
    };
  };
  // The last column says only whether the bytes can be read plainly, not whether they pack. Odds
  // of 1.25 are read plainly but have no exact units, so no packed reading comes of them, while
  // 12.50 is the same value as 12.5 and packs.
  const Edit edits[] = {
      {"as made", [](std::string&, const oddsfile::SectionLayout&) {}, true},
      {"a sign", odds(3, "+12.5"), true},
      {"a minus", odds(3, "-12.5"), true},
      {"no point", odds(3, "125"), true},
      {"a point and no decimal", odds(3, "125."), true},
      {"two decimals", odds(3, "1.25"), true},
      {"two decimals, the last 0", odds(3, "12.50"), true},
      {"leading zeros", odds(3, "0012.5"), true},
      {"an exponent", odds(3, "1.5e1"), true},
      {"no number", odds(3, "x"), true},
      {"a space inside", odds(3, "12 .5"), true},
      {"a record left empty", record(1, 0, " 0"), true},
      {"a combination twice", copy(2, 3), true},
      {"two records swapped",
       [&copy](std::string& bytes, const oddsfile::SectionLayout& section) {
         // Record 2 is saved first, because the copy that follows overwrites it.
         const std::string two =
             bytes.substr(kHeaderBytes + 2 * section.recordWidth, section.recordWidth);
         copy(3, 2)(bytes, section);
         bytes.replace(kHeaderBytes + 3 * section.recordWidth, section.recordWidth, two);
       },
       true},
      {"a horse past the count", record(0, 3, std::to_string(history_test::kHorses + 1)), true},
      {"a status of each byte and of none",
       [](std::string& bytes, const oddsfile::SectionLayout& section) {
         const char statuses[] = {' ', '-', '*', '+', '?', '@'};
         for (std::size_t r = 0; r < std::size(statuses); ++r) {
           // The status is the last byte of a record, one before the next record's start: for
           // record 0 of a trio file that is 143 + 17 - 1 = 159.
           bytes[kHeaderBytes + (r + 1) * section.recordWidth - 1] = statuses[r];
         }
       },
       true},
      {"a line end and a Ctrl-Z end mark",
       [](std::string& bytes, const oddsfile::SectionLayout&) { bytes += "\r\n\x1a"; }, true},
      {"CR LF line ends",
       [](std::string& bytes, const oddsfile::SectionLayout&) {
         bytes = odds_maker::WithCrLfLineEnds(bytes);
       },
       false},
      {"a zero byte in a record", record(4, 1, std::string(1, '\0')), false},
  };
  for (const Pool pool : kPackedPools) {
    const oddsfile::FileKind kind = oddsfile::InfoOf(pool).file;
    const oddsfile::SectionLayout& section =
        oddsfile::LayoutOf(kind).sections[oddsfile::kCombinationSection];
    for (const auto& [what, edit, straight] : edits) {
      SCOPED_TRACE(std::string(oddsfile::NameOf(pool)) + ", " + what);
      std::string bytes = history_test::CombinationBytes(pool, Reading{});
      edit(bytes, section);
      // Taken after the edit, since some edits change the length of the file.
      const oddsfile::OddsFileShape shape = oddsfile::ShapeOfOddsFile(kind, bytes);
      const FileReading parts = StoredReadingOf(oddsfile::OddsFilePartsOf(bytes, kind));
      const std::optional<FileReading> fromBytes = StoredReadingOfBytes(bytes, kind, shape);
      // Straight from the bytes wherever they are read plainly and fit the
      // order: where they do not, the parts are read.
      EXPECT_EQ(fromBytes.has_value(), straight && parts.packed.has_value());
      if (!fromBytes) continue;
      EXPECT_EQ(fromBytes->kind, parts.kind);
      EXPECT_EQ(fromBytes->header, parts.header);
      EXPECT_EQ(fromBytes->packed, parts.packed);
      EXPECT_TRUE(fromBytes->rows.empty());
    }
  }
}

struct PoolFile {
  Pool pool;
  oddsfile::Pool maker;
  char letter;
};
// The tests below pick entries by position (0 wide, 1 exacta, 2 trio, 3 trifecta), so a new pool
// belongs at the end.
constexpr PoolFile kPoolFiles[] = {
    {Pool::Wide, oddsfile::Pool::Wide, 'W'},
    {Pool::Exacta, oddsfile::Pool::Exacta, 'E'},
    {Pool::Trio, oddsfile::Pool::Trio, 'T'},
    {Pool::Trifecta, oddsfile::Pool::Trifecta, 'S'},
    {Pool::BracketExacta, oddsfile::Pool::BracketExacta, 'B'},
};

std::string NameOf(const PoolFile& file) {
  return file.letter + std::string(history_test::kBaseName);
}

// One recording pass without the settle wait. Its result is dropped: the tests judge a pass by
// what the database holds afterwards.
void Pass(HistoryStore& store, const Workspace& w) {
  RecordPass(store, {w.dataDir()},
             {.settleWait = std::chrono::milliseconds(0), .betweenLooks = nullptr});
}

// What the history must give of a file's bytes: its rows as the readers
// read them.
void ExpectSnapshotHolds(const OddsHistory& history, std::size_t snapshot, const std::string& bytes,
                         oddsfile::FileKind kind) {
  // The expected rows are read afresh from the file's bytes, independent of anything packed. A
  // failed ASSERT here leaves only this helper, and the calling test goes on.
  const FileReading reading = ReadingOf(oddsfile::OddsFilePartsOf(bytes, kind));
  ASSERT_LT(snapshot, history.rows.size());
  const HistoryRow& row = history.rows[snapshot];
  ASSERT_EQ(history.columns.size(), reading.rows.size());
  for (std::size_t i = 0; i < reading.rows.size(); ++i) {
    const OddsRow& read = reading.rows[i];
    SCOPED_TRACE(ColumnLabel(history.columns[i]) + " at snapshot " + std::to_string(snapshot));
    ASSERT_EQ(history.columns[i], (OddsColumn{read.first, read.second, read.third}));
    EXPECT_EQ(row.status[i], read.status);
    // A number counts as odds only under these two statuses; under the others the history must
    // give none, whatever the reader found in the field.
    const bool hasOdds = read.status == OddsStatus::Given || read.status == OddsStatus::AtLeast;
    EXPECT_EQ(row.odds[i], hasOdds ? std::optional<double>(read.odds) : std::nullopt);
    EXPECT_EQ(row.oddsMax[i], hasOdds ? read.oddsMax : std::nullopt);
  }
}

// Three readings of every pool, the second stored by another recorder: each
// packed as its change from the one before, and each read back as the
// readers read its file, whoever stored it and whatever the recorder knew.
TEST(EveryPool, EachReadingReadsBackAsTheReadersReadItsFile) {
  Workspace w;
  const Reading readings[] = {{}, {.minute = 2, .winShift = 0.3}, {.minute = 4, .winShift = -0.2}};
  HistoryStore first(w.dbPath(), true);
  std::optional<HistoryStore> second;
  for (std::size_t r = 0; r < std::size(readings); ++r) {
    for (const PoolFile& file : kPoolFiles) {
      w.Write(NameOf(file), history_test::CombinationBytes(file.maker, readings[r]));
    }
    if (r == 1) {
      // Opened only now, so the second recorder starts on a database that already holds the first
      // reading, which it did not store itself.
      second.emplace(w.dbPath(), true);
      Pass(*second, w);
    } else {
      // In the third round this store has not itself recorded the second reading. Its change must
      // still be based on that one, or the reading would come back wrong below.
      Pass(first, w);
    }
  }
  // Three readings of five files, all packed; the empty odds table shows that none fell back to
  // rows.
  EXPECT_EQ(history_test::QueryInteger(first, "SELECT count(*) FROM packed_odds"), 15);
  EXPECT_EQ(history_test::QueryInteger(first, "SELECT count(*) FROM odds"), 0);
  const auto race = FindRecordedRace(first, history_test::kBaseName, std::nullopt);
  ASSERT_TRUE(race);
  for (const PoolFile& file : kPoolFiles) {
    SCOPED_TRACE(oddsfile::NameOf(file.pool));
    const oddsfile::FileKind kind = *oddsfile::FileKindOfLetter(file.letter);
    SqliteStatement blobs = first.db().Prepare(
        "SELECT p.data FROM packed_odds p JOIN snapshot s ON s.id = p.snapshot_id "
        "WHERE s.file = '" +
        std::string(1, file.letter) + "' ORDER BY s.id");
    // The first blob of a file has nothing before it and is whole; the two after it are changes.
    for (const bool change : {false, true, true}) {
      ASSERT_TRUE(blobs.Step());
      EXPECT_EQ(IsChangeBlob(blobs.Blob(0)), change);
    }
    // Both recorders read all three snapshots, including those the other one stored.
    for (HistoryStore* store : {&first, &*second}) {
      const OddsHistory history = LoadOddsHistory(*store, *race, file.pool);
      ASSERT_EQ(history.rows.size(), std::size(readings));
      for (std::size_t r = 0; r < std::size(readings); ++r) {
        ExpectSnapshotHolds(history, r, history_test::CombinationBytes(file.maker, readings[r]),
                            kind);
      }
    }
  }
}

TEST(EveryPool, AFileThatDoesNotFitTheOrderIsKeptAsItsRows) {
  Workspace w;
  HistoryStore store(w.dbPath(), true);
  const std::string name = NameOf(kPoolFiles[2]);
  // The trio file with its second record given again in place of its third.
  const std::string good = history_test::CombinationBytes(oddsfile::Pool::Trio, {});
  constexpr std::size_t kHeader = 143;
  constexpr std::size_t kTrioRecord = 17;
  std::string twice = good;
  // Bytes 177 to 193 are replaced by bytes 160 to 176. The file keeps its length, but 1-2-4 now
  // appears twice and 1-2-5 not at all.
  twice.replace(kHeader + 2 * kTrioRecord, kTrioRecord,
                good.substr(kHeader + kTrioRecord, kTrioRecord));
  w.Write(name, twice);
  Pass(store, w);
  const Reading later{.minute = 3, .winShift = 0.5};
  w.Write(name, history_test::CombinationBytes(oddsfile::Pool::Trio, later));
  Pass(store, w);

  // Twelve horses make 12 * 11 * 10 / 6 = 220 triples, and the repeated record counts as one of
  // the 220 rows. The second file is packed and adds no rows, so both counts come from the first
  // alone.
  EXPECT_EQ(history_test::QueryInteger(
                store, "SELECT count(*) FROM odds WHERE bet = 'trio' AND third IS NOT NULL"),
            220);
  EXPECT_EQ(
      history_test::QueryInteger(store, "SELECT count(*) FROM odds WHERE status = 'scratched'"),
      54);
  SqliteStatement blob = store.db().Prepare("SELECT data FROM packed_odds");
  ASSERT_TRUE(blob.Step());
  EXPECT_FALSE(IsChangeBlob(blob.Blob(0)));  // nothing packed to change from

  const auto race = FindRecordedRace(store, history_test::kBaseName, std::nullopt);
  const OddsHistory history = LoadOddsHistory(store, *race, Pool::Trio);
  ASSERT_EQ(history.rows.size(), 2u);
  ExpectSnapshotHolds(history, 1, history_test::CombinationBytes(oddsfile::Pool::Trio, later),
                      oddsfile::FileKind::T);
  // The third triple's column has no odds in the first reading: the file
  // did not give it.
  EXPECT_EQ(ColumnLabel(history.columns[2], Pool::Trio), "1-2-5");
  EXPECT_EQ(history.rows[0].odds[2], std::nullopt);
}

// A reading whose blob was damaged since (a disk's fault, a hand's edit) is
// said plainly when read, and the next reading is stored whole.
TEST(EveryPool, AfterADamagedReadingTheNextIsStoredWhole) {
  Workspace w;
  const std::string name = NameOf(kPoolFiles[1]);
  w.Write(name, history_test::CombinationBytes(oddsfile::Pool::Exacta, {}));
  {
    // The block closes this store before the database is opened again, so the next one has no
    // memory of the good reading and has to face the damaged blob.
    HistoryStore store(w.dbPath(), true);
    Pass(store, w);
    store.db().Exec("UPDATE packed_odds SET data = x'0105'");
  }
  HistoryStore store(w.dbPath(), false);
  const auto race = FindRecordedRace(store, history_test::kBaseName, std::nullopt);
  EXPECT_THROW(LoadOddsHistory(store, *race, Pool::Exacta), HistoryError);
  w.Write(name, history_test::CombinationBytes(oddsfile::Pool::Exacta, {.winShift = 0.1}));
  // Loading the damaged history throws, but recording must go on: a base that cannot be decoded
  // leads to a whole blob, not to a failed pass.
  Pass(store, w);
  SqliteStatement last = store.db().Prepare("SELECT data FROM packed_odds ORDER BY snapshot_id");
  ASSERT_TRUE(last.Step());
  // The second step reaches the newer row; the first row is still the damaged one.
  ASSERT_TRUE(last.Step());
  EXPECT_FALSE(IsChangeBlob(last.Blob(0)));
  // Decoding with no base shows that the blob stands alone; 132 is 12 * 11 ordered pairs.
  EXPECT_EQ(DecodeReading(CombinationOrder::Of(Pool::Exacta, history_test::kHorses), last.Blob(0),
                          nullptr)
                .units.size(),
            132u);
}

TEST(EveryPool, SalesAreKeptByTheirCode) {
  Workspace w;
  HistoryStore store(w.dbPath(), true);
  w.Write(std::string("M") + history_test::kBaseName, history_test::TotalsBytes({}));
  Pass(store, w);
  SqliteStatement sales = store.db().Prepare("SELECT code, bet, yen FROM sales ORDER BY seq");
  // Expects one row per pool, in the order EveryPool gives them and with nothing after. The yen
  // are the code times a million, so a sum stored under another pool's code would show.
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    ASSERT_TRUE(sales.Step());
    EXPECT_EQ(sales.Int(0), oddsfile::TotalsCodeOf(info.pool));
    EXPECT_EQ(sales.Text(1), info.name);
    EXPECT_EQ(sales.Int(2), sales.Int(0) * 1'000'000);
  }
  EXPECT_FALSE(sales.Step());
}

TEST(EveryPool, TheMostPopularTriplesAreNamedInTheirOrder) {
  Workspace w;
  HistoryStore store(w.dbPath(), true);
  w.Write(NameOf(kPoolFiles[3]), history_test::CombinationBytes(oddsfile::Pool::Trifecta, {}));
  w.Write(NameOf(kPoolFiles[0]), history_test::CombinationBytes(oddsfile::Pool::Wide, {}));
  Pass(store, w);
  const auto race = FindRecordedRace(store, history_test::kBaseName, std::nullopt);
  const OddsHistory trifecta = LoadOddsHistory(store, *race, Pool::Trifecta);
  std::vector<std::string> top;
  // The indexes returned are columns of the loaded history, most popular first, and need the
  // history's own column list to be named.
  for (const std::size_t c : MostPopularColumns(trifecta, 3)) {
    top.push_back(ColumnLabel(trifecta.columns[c], Pool::Trifecta));
  }
  // 1>3>4 onwards in order; 1>2>3 onwards scratched, and the first at the
  // largest value is the least popular.
  EXPECT_EQ(top, (std::vector<std::string>{"1>3>4", "1>3>5", "1>3>6"}));
  EXPECT_EQ(trifecta.rows[0].odds[0], 999999.9);
  EXPECT_EQ(trifecta.rows[0].status[0], OddsStatus::AtLeast);
  const OddsHistory wide = LoadOddsHistory(store, *race, Pool::Wide);
  // With 12 horses the pairs 1-2 to 1-12 fill columns 0 to 10, so column 11 is the first that
  // starts with 2.
  EXPECT_EQ(ColumnLabel(wide.columns[11], Pool::Wide), "2-3");
  // 1-3, the second pair, the first not scratched nor at the largest value.
  EXPECT_EQ(wide.rows[0].oddsMax[MostPopularColumns(wide, 1)[0]], 20.2);
}

}  // namespace

}  // namespace history
