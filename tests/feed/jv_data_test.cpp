// The odds records read into races and written back, each held to the
// record maker of tools/, which lays the records out from the published
// table on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "feed/jv_data_input.h"
#include "feed/jv_data_output.h"
#include "forms/race_source.h"
#include "tools/jv_records.h"

namespace {

using jv_records::Entry;
using jv_records::Mark;
using jv_records::Reading;
using oddsfile::OddsStatus;

// What one run of the reader leaves behind: the races in the order they were handed over, the text
// of the diagnostics, and the exit status, which stays 0 when no record was refused.
struct Read {
  std::vector<RaceRecord> races;
  std::string messages;
  int status = 0;
};

// Feeds the text to the reader as if it were a file called day.txt, the name the messages then
// carry. The callback copies the race out of its argument, so the result does not depend on how
// long the reader keeps its own.
Read ReadRecords(const std::string& records) {
  Read read;
  std::ostringstream err;
  odds_io::Diagnostics diagnostics(err);
  std::istringstream in(records);
  feed::ReadJvDataRaces(in, "day.txt", diagnostics, [&read](const odds_io::InputRace& input) {
    read.races.push_back(input.race);
    return true;
  });
  // The messages and the status are taken once the reader has returned, since it goes on writing
  // to the diagnostics until then.
  read.messages = err.str();
  read.status = diagnostics.ExitStatus();
  return read;
}

// A race of `horses` horses, every pool sold, every odds a value of its own.
Reading FullReading(int horses) {
  // Entries are appended in ascending order of their numbers, and the tests lean on it: entries[0]
  // of the wide pool is the pair 1-2, and entries[0] of the trifecta is 1-2-3.
  Reading r;
  r.entered = horses;
  r.starters = horses;
  // Three places are paid from eight horses up and two below, so 10 horses give 3 and 6 horses
  // give 2.
  r.placesPaid = horses >= 8 ? 3 : 2;
  long long tenths = 11;
  // The step is added before the value is returned, so the first odds are 18 tenths, or 1.8, then
  // 25, 32 and so on. As the counter only grows, a field read from the wrong place shows up as a
  // wrong value.
  const auto next = [&tenths] { return tenths += 7; };
  for (int h = 1; h <= horses; ++h) {
    r.win.entries.push_back({{h}, next()});
    const long long low = next();
    // Horse 1 gets win 18 and place 25 to 30. The steps are 7 and the high end is 5 above the low,
    // so a high end never equals a value that next() hands out; the 9 of the wide range below has
    // the same effect.
    r.place.entries.push_back({{h}, low, low + 5});
  }
  for (int a = 1; a <= 8; ++a) {
    for (int b = a; b <= 8; ++b) {
      // A bracket pairs with itself only when there are more than eight horses, for up to eight no
      // bracket need hold two. The loops run over all eight brackets whatever the field, which
      // gives 28 pairs up to eight horses and 36 from nine.
      if (a == b && horses <= 8) continue;
      r.bracketQuinella.entries.push_back({{a, b}, next()});
    }
  }
  for (int a = 1; a <= horses; ++a) {
    for (int b = a + 1; b <= horses; ++b) {
      r.quinella.entries.push_back({{a, b}, next()});
      const long long low = next();
      r.wide.entries.push_back({{a, b}, low, low + 9});
    }
  }
  // The exacta counts order, so 1-2 and 2-1 are separate entries: 10 horses make 90, against 45
  // pairs in the quinella.
  for (int a = 1; a <= horses; ++a) {
    for (int b = 1; b <= horses; ++b) {
      if (a != b) r.exacta.entries.push_back({{a, b}, next()});
    }
  }
  for (int a = 1; a <= horses; ++a) {
    for (int b = a + 1; b <= horses; ++b) {
      for (int c = b + 1; c <= horses; ++c) r.trio.entries.push_back({{a, b, c}, next()});
    }
  }
  for (int a = 1; a <= horses; ++a) {
    for (int b = 1; b <= horses; ++b) {
      for (int c = 1; c <= horses; ++c) {
        if (a != b && b != c && a != c) r.trifecta.entries.push_back({{a, b, c}, next()});
      }
    }
  }
  // Totals are in hundreds of yen and differ in length from pool to pool, from one digit to
  // eleven, so a total read at the wrong width or from another pool's field is noticed. The
  // trifecta's does not fit 32 bits.
  r.win.totalHundreds = 123456;
  r.place.totalHundreds = 23456;
  r.bracketQuinella.totalHundreds = 3456;
  r.quinella.totalHundreds = 456;
  r.wide.totalHundreds = 56;
  r.exacta.totalHundreds = 6;
  r.trio.totalHundreds = 77777;
  r.trifecta.totalHundreds = 99999999999;
  return r;
}

// Where two texts of records first differ: the line and the byte, and the
// bytes about it; empty when they are the same.
std::string FirstDifference(const std::string& got, const std::string& want) {
  // With both ends given, std::mismatch stops at the end of the shorter text. When one text is the
  // start of the other, just one iterator reaches its end, so equality needs both of them there.
  const auto at = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (at.first == got.end() && at.second == want.end()) return "";
  const std::size_t offset = static_cast<std::size_t>(at.first - got.begin());
  // The search begins one byte before the difference, so that a line end which itself differs is
  // counted in the line it closes. With a line end at offset 99 and the difference at 105, the
  // column is 5, shown as byte 6.
  const std::size_t lineStart = got.rfind('\n', offset == 0 ? 0 : offset - 1);
  const std::size_t column = lineStart == std::string::npos ? offset : offset - lineStart - 1;
  // Up to eight bytes before the difference are shown. The offset is never past the end of the
  // shorter text, so neither substr below can throw.
  const std::size_t from = offset < 8 ? 0 : offset - 8;
  return "byte " + std::to_string(column + 1) + " of the line of byte " + std::to_string(offset) +
         ": got \"" + got.substr(from, 24) + "\", want \"" + want.substr(from, 24) + "\"";
}

// EXPECT is used because a gtest ASSERT can't return from a function with a value. Without a race
// the caller gets a default record instead of front() of an empty vector, and fails on its own
// checks for the parts.
RaceRecord OnlyRace(const Read& read) {
  EXPECT_EQ(read.races.size(), 1u) << read.messages;
  return read.races.empty() ? RaceRecord{} : read.races.front();
}

TEST(JvDataRead, HeaderComesFromTheKeyAndTheAnnouncement) {
  Reading r = FullReading(10);
  // An hour and a minute of one digit each, so their padded fields are read too.
  r.hour = 9;
  r.minute = 5;
  const RaceRecord race = OnlyRace(ReadRecords(jv_records::Records(r)));
  EXPECT_EQ(race.race, "O0511.QXT");
  // The assertion comes before the parts are dereferenced below, and ends the test if one is
  // absent.
  ASSERT_TRUE(race.z && race.u && race.w && race.exacta && race.trio && race.trifecta && race.m);
  EXPECT_FALSE(race.bracketExacta);
  RaceHeader expected;
  expected.year = 2024;
  expected.month = 5;
  expected.day = 26;
  expected.place = "東京";
  expected.meeting = 2;
  expected.dayOfMeeting = 12;
  expected.raceNumber = 11;
  expected.hour = 9;
  expected.minute = 5;
  expected.horseCount = 10;
  // The header is compared in each part the race has, since the parts are filled from different
  // records and must still agree.
  ForEachPart(race, [&](oddsfile::FileKind kind, const auto& part) {
    EXPECT_EQ(part.header, expected) << oddsfile::TypeLetter(kind);
  });
  EXPECT_EQ(race.z->horses.size(), 10u);
  // With 10 horses there are 28 pairs of different brackets and 8 of a bracket with itself, so 36;
  // the quinella has 10 * 9 / 2 = 45 and the trifecta 10 * 9 * 8 = 720.
  EXPECT_EQ(race.z->bracketQuinella.size(), 36u);
  EXPECT_EQ(race.u->quinella.size(), 45u);
  EXPECT_EQ(race.trifecta->odds.size(), 720u);
}

TEST(JvDataRead, EveryCourseNamesItsPlaceAndBaseName) {
  const std::vector<std::pair<int, std::string>> courses = {
      {1, "札幌"}, {2, "函館"}, {3, "福島"}, {4, "新潟"}, {5, "東京"},
      {6, "中山"}, {7, "中京"}, {8, "京都"}, {9, "阪神"}, {10, "小倉"}};
  for (const auto& [code, place] : courses) {
    Reading r = FullReading(5);
    r.course = code;
    r.race = 3;
    // A single O2 record is enough for a race: it comes out with its U part, and the header is
    // built from that record alone.
    const RaceRecord race = OnlyRace(ReadRecords(jv_records::Record(r, 2)));
    ASSERT_TRUE(race.u);
    EXPECT_EQ(race.u->header.place, place);
    // The base name is the letter O, the course in two digits and the race in two digits: course 5
    // and race 3 give O0503.QXT, course 10 gives O1003.QXT.
    EXPECT_EQ(race.race, "O" + std::string(code < 10 ? "0" : "") + std::to_string(code) + "03.QXT");
  }
}

TEST(JvDataRead, TotalsAreYen) {
  const RaceRecord race = OnlyRace(ReadRecords(jv_records::Records(FullReading(6))));
  ASSERT_TRUE(race.m);
  // The record counts in hundreds, so 456 becomes 45600 yen. The trifecta's eleven nines become
  // 9999999999900, which needs 64 bits.
  const std::vector<PoolTotal> expected = {{oddsfile::Pool::Win, 12345600},
                                           {oddsfile::Pool::Place, 2345600},
                                           {oddsfile::Pool::BracketQuinella, 345600},
                                           {oddsfile::Pool::Quinella, 45600},
                                           {oddsfile::Pool::Wide, 5600},
                                           {oddsfile::Pool::Exacta, 600},
                                           {oddsfile::Pool::Trio, 7777700},
                                           {oddsfile::Pool::Trifecta, 9999999999900}};
  EXPECT_EQ(race.m->totals, expected);
}

// Every marker of every field: the value or the status it reads as.
TEST(JvDataRead, EveryFieldAndMarker) {
  struct Case {
    const char* what;
    Mark mark;
    long long tenths;
    // -1.0 is no odds but a sign that the value expected is the largest the field can hold, which
    // differs between the pools.
    double odds;
    OddsStatus status;
  };
  const std::vector<Case> cases = {
      {"tenths", Mark::Value, 42, 4.2, OddsStatus::Given},
      {"nines", Mark::Nines, 0, -1.0, OddsStatus::AtLeast},
      {"zeros", Mark::Zeros, 0, 0.0, OddsStatus::NoVotes},
      {"dashes", Mark::Before, 0, 0.0, OddsStatus::ScratchedBefore},
      {"stars", Mark::After, 0, 0.0, OddsStatus::ScratchedAfter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading r = FullReading(4);
    r.placesPaid = 2;
    // The second horse, or the second combination, of every pool.
    for (jv_records::PoolRecord* pool : {&r.win, &r.place, &r.bracketQuinella, &r.quinella, &r.wide,
                                         &r.exacta, &r.trio, &r.trifecta}) {
      // Four horses give at least four entries in each pool, so the second one exists; at() would
      // throw if it did not.
      Entry& entry = pool->entries.at(1);
      entry.mark = c.mark;
      // Both ends of a range get the same mark and value, so one expected number serves for the
      // low and the high end.
      entry.highMark = c.mark;
      entry.tenths = c.tenths;
      entry.highTenths = c.tenths;
    }
    const RaceRecord race = OnlyRace(ReadRecords(jv_records::Records(r)));
    ASSERT_TRUE(race.z && race.u && race.w && race.exacta && race.trio && race.trifecta);
    // Picks the expected odds: 4.2 for the plain value, 0.0 for the marks without odds, and for
    // nines the maximum passed in by the check.
    const auto largest = [&c](double nines) { return c.odds < 0 ? nines : c.odds; };
    // The Z and U files keep no marks: a value, or 0.0.
    const double plain = c.status == OddsStatus::AtLeast || c.status == OddsStatus::Given ? 1 : 0;
    // Multiplying by plain turns a scratched or unsold entry into 0.0 and leaves the others alone:
    // nines give 1 * 999.9 here, dashes 0 * 0.0.
    EXPECT_DOUBLE_EQ(race.z->horses[1].win, plain * largest(999.9));
    EXPECT_DOUBLE_EQ(race.z->horses[1].placeMin, plain * largest(999.9));
    EXPECT_DOUBLE_EQ(race.z->horses[1].placeMax, plain * largest(999.9));
    EXPECT_DOUBLE_EQ(race.z->bracketQuinella[1].odds, plain * largest(9999.9));
    EXPECT_DOUBLE_EQ(race.u->quinella[1].odds, plain * largest(99999.9));
    const WideOdds& wide = race.w->wide[1];
    EXPECT_EQ(wide.status, c.status);
    EXPECT_DOUBLE_EQ(wide.low, largest(9999.9));
    EXPECT_DOUBLE_EQ(wide.high, largest(9999.9));
    // These three parts share one type, so pointers to them can stand in one list, each with the
    // largest odds of its field.
    for (const auto& [part, nines] :
         {std::pair{&race.exacta, 99999.9}, std::pair{&race.trio, 99999.9},
          std::pair{&race.trifecta, 999999.9}}) {
      EXPECT_EQ((*part)->odds[1].status, c.status);
      EXPECT_DOUBLE_EQ((*part)->odds[1].odds, largest(nines));
    }
    // The neighbours stand as given.
    EXPECT_EQ(race.trifecta->odds[0].status, OddsStatus::Given);
    EXPECT_EQ(race.trifecta->odds[0].third, r.trifecta.entries[0].numbers[2]);
  }
}

TEST(JvDataRead, AWideRangeOpenAboveKeepsItsLowEnd) {
  Reading r = FullReading(4);
  // 5432 tenths read as 543.2. Nines at the high end alone are enough to give the whole range the
  // status AtLeast, with 9999.9 as its upper value.
  r.wide.entries[0].tenths = 5432;
  r.wide.entries[0].highMark = Mark::Nines;
  const RaceRecord race = OnlyRace(ReadRecords(jv_records::Record(r, 3)));
  ASSERT_TRUE(race.w);
  EXPECT_EQ(race.w->wide[0], (WideOdds{1, 2, 543.2, 9999.9, OddsStatus::AtLeast}));
}

TEST(JvDataRead, DataKinds) {
  struct Case {
    char kind;
    // Whether a race comes out at all. The data kind goes into the whole reading, so a refused
    // kind leaves no part of the race behind.
    bool read;
    const char* said;
  };
  const std::vector<Case> cases = {
      {'1', true, ""},         {'2', true, ""},
      {'3', true, ""},         {'4', true, ""},
      {'5', true, ""},         {'9', false, "is cancelled (data kind 9)"},
      {'0', false, "deleted"}, {'7', false, "the data kind (bytes 3 to 3) is \"7\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Reading r = FullReading(5);
    r.dataKind = c.kind;
    const Read read = ReadRecords(jv_records::Records(r));
    EXPECT_EQ(read.races.size(), c.read ? 1u : 0u);
    EXPECT_NE(read.messages.find(c.said), std::string::npos) << read.messages;
  }
}

TEST(JvDataRead, SaleFlags) {
  struct Case {
    char flag;
    bool written;
    const char* said;
  };
  const std::vector<Case> cases = {
      {'7', true, ""},
      {'0', false, ""},
      {'1', false, "the sale of exacta in race O0511.QXT of 2024-05-26 was cancelled before"},
      {'3', false, "the sale of exacta in race O0511.QXT of 2024-05-26 was cancelled after"},
      {'5', false, "exacta's sale flag (bytes 40 to 40) is \"5\", not 0, 1, 3 or 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    Reading r = FullReading(5);
    r.exacta.sale = c.flag;
    // The exacta's record itself, sent even for a pool not sold.
    const Read read = ReadRecords(jv_records::Record(r, 1) + jv_records::Record(r, 4));
    EXPECT_NE(read.messages.find(c.said), std::string::npos) << read.messages;
    // An unknown flag refuses the whole race, while 0, 1 and 3 leave out just the pool. There is
    // no race to look at here, and OnlyRace would count that as a failure.
    if (c.flag == '5') {
      EXPECT_TRUE(read.races.empty());
      continue;
    }
    const RaceRecord race = OnlyRace(read);
    EXPECT_EQ(race.exacta.has_value(), c.written);
    ASSERT_TRUE(race.m);
    // The total must go the way of the odds: a pool left out of the race may not leave its total
    // in the M part.
    const bool totalled =
        std::any_of(race.m->totals.begin(), race.m->totals.end(),
                    [](const PoolTotal& t) { return t.pool == oddsfile::Pool::Exacta; });
    EXPECT_EQ(totalled, c.written);
  }
  // No bracket quinella on sale: the Z file has no pairs.
  Reading r = FullReading(7);
  r.bracketQuinella.sale = '0';
  // Unsold, the pool takes nothing else of the record with it: the Z part still comes out with its
  // seven horses.
  r.bracketQuinella.entries.clear();
  const RaceRecord race = OnlyRace(ReadRecords(jv_records::Record(r, 1)));
  ASSERT_TRUE(race.z);
  EXPECT_TRUE(race.z->bracketQuinella.empty());
  EXPECT_EQ(race.z->horses.size(), 7u);
}

// Two races; the eleventh spoiled by each fault, which refuses it alone.
TEST(JvDataRead, HostileRecordsRefuseTheirRaceAlone) {
  struct Case {
    const char* what;
    // Receives the record without its line end, 2040 bytes long, and returns the spoiled one; the
    // CR LF is put back where the text is assembled.
    std::function<std::string(std::string)> spoil;  // of the eleventh's O2 record
    const char* said;
  };
  // Overwrites bytes in place and so keeps the length, which lets the fault be found in its field
  // and not in the record's size. Offsets count from 0 and the messages from 1: offset 44 is byte
  // 45. The captures are by value because the returned lambda outlives this call.
  const auto at = [](std::size_t offset, std::string bytes) {
    return [offset, bytes](std::string line) { return line.replace(offset, bytes.size(), bytes); };
  };
  const std::vector<Case> cases = {
      {"cut", [](std::string line) { return line.substr(0, 1500) + "\r\n"; },
       "line 2: an O2 record is 2040 bytes before its line end; this one is 1500; race O0511.QXT "
       "of 2024-05-26 is not written"},
      {"too long", [](std::string line) { return line.insert(100, "0"); }, "this one is 2041"},
      {"wrong kind", at(0, "O7"),
       "line 2: the record kind (bytes 1 to 2) is \"O7\", not O1 to O6; race O0511.QXT of "
       "2024-05-26 is not written"},
      {"letters in odds", at(44, "12a4"), "quinella entry 1's odds (bytes 45 to 50) is \"12a4"},
      {"Shift-JIS in a horse number", at(40, "\x93\x8c"),
       "quinella entry 1's number 1 (bytes 41 to 42) is \"\\x93\\x8c\", not digits"},
      {"a meeting of its own", at(21, "03"),
       "line 2: the meeting, day of the meeting, horses entered or starters (bytes 22 to 25, 36 "
       "to 39) disagree with line 1's"},
      // A race that cannot be told: the record alone is passed over.
      {"no date", at(15, "1332"),
       "the race's month and day (bytes 16 to 19) \"1332\" is no date; passed over"},
      {"an unknown course", at(19, "11"),
       "the course code (bytes 20 to 21) \"11\" is no JRA course; passed over"},
  };
  Reading eleventh = FullReading(6);
  Reading twelfth = FullReading(6);
  twelfth.race = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string o2 = jv_records::Record(eleventh, 2);
    const std::string records = jv_records::Record(eleventh, 1) +
                                c.spoil(o2.substr(0, o2.size() - 2)) + "\r\n" +
                                jv_records::Records(twelfth);
    const Read read = ReadRecords(records);
    EXPECT_EQ(read.messages.rfind("tarvex-odds: day.txt: line 2: ", 0), 0u) << read.messages;
    EXPECT_NE(read.messages.find(c.said), std::string::npos) << read.messages;
    EXPECT_EQ(read.status, odds_io::kExitBadInput);
    const bool raceKnown = std::string(c.said).find("passed over") == std::string::npos;
    // With the race known, the eleventh is refused and the twelfth is left. With date or course
    // unreadable, the bad record cannot be tied to the eleventh, which then comes out from its O1
    // record without a U part, making two.
    ASSERT_EQ(read.races.size(), raceKnown ? 1u : 2u);
    EXPECT_EQ(read.races.back().race, "O0512.QXT");
    if (!raceKnown) {
      EXPECT_FALSE(read.races.front().u);
    }
  }
}

// A day of readings in any order: each race's latest comes out, whole.
TEST(JvDataRead, TheLatestReadingOfEachRaceWins) {
  std::vector<std::string> records;
  constexpr int kReadings = 5;
  for (int race = 1; race <= 3; ++race) {
    for (int reading = 0; reading < kReadings; ++reading) {
      Reading r = FullReading(5);
      r.race = race;
      r.hour = 10;
      // The readings are at 10:00, 10:07, 10:14, 10:21 and 10:28. Horse 1's win odds go from 10.0
      // to 10.4 with them, so the odds tell which reading was taken.
      r.minute = reading * 7;
      r.win.entries[0].tenths = 100 + reading;
      std::istringstream lines(jv_records::Records(r));
      // getline drops the LF and leaves the CR in the line, so adding the LF restores the record
      // byte for byte.
      for (std::string line; std::getline(lines, line);) records.push_back(line + "\n");
    }
  }
  // The fixed seed gives the same orders on each run of a build, so a failure can be repeated.
  // Later rounds shuffle the order the round before has left.
  std::mt19937 shuffle(19);
  for (int round = 0; round < 3; ++round) {
    std::shuffle(records.begin(), records.end(), shuffle);
    std::string all;
    for (const std::string& record : records) all += record;
    const Read read = ReadRecords(all);
    ASSERT_EQ(read.races.size(), 3u) << read.messages;
    EXPECT_EQ(read.status, 0) << read.messages;
    for (const RaceRecord& race : read.races) {
      ASSERT_TRUE(race.z && race.trifecta);
      // Z and trifecta come from different records; both at minute 28 means that the race was not
      // put together from two readings.
      EXPECT_EQ(race.z->header.minute, (kReadings - 1) * 7);
      EXPECT_EQ(race.trifecta->header.minute, (kReadings - 1) * 7);
      EXPECT_DOUBLE_EQ(race.z->horses[0].win, 10.4);
    }
  }
}

// Records read and written back are the records, field for field, with
// popularity ranked again from the odds.
TEST(JvDataRoundTrip, RecordsComeBackAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void(Reading&)> change;
  };
  // Makes a change that scratches one horse by marking the entries that name it. Horse 3 of 9 is
  // in 8 of the 36 quinella pairs and in 28 of the 84 trios.
  const auto scratch = [](int horse, Mark mark) {
    return [horse, mark](Reading& r) {
      r.starters = r.entered - 1;
      // With 9 entered and one scratched there are 8 starters, so three places are still paid.
      r.placesPaid = r.starters >= 8 ? 3 : 2;
      // The bracket quinella is left out because its numbers are brackets: a 3 there is not horse
      // 3.
      for (jv_records::PoolRecord* pool :
           {&r.win, &r.place, &r.quinella, &r.wide, &r.exacta, &r.trio, &r.trifecta}) {
        for (Entry& entry : pool->entries) {
          if (std::find(entry.numbers.begin(), entry.numbers.end(), horse) == entry.numbers.end())
            continue;
          entry.mark = mark;
          entry.highMark = mark;
        }
      }
    };
  };
  const std::vector<Case> cases = {
      {"every pool", [](Reading&) {}},
      {"a horse scratched before the sale", scratch(3, Mark::Before)},
      {"a horse scratched after it opened", scratch(8, Mark::After)},
      {"no money yet, ties and the largest odds",
       [](Reading& r) {
         r.exacta.entries[4].mark = Mark::Zeros;
         // Two equal odds make a tie, which the writer must rank as the record maker does for the
         // bytes to agree.
         r.trio.entries[2].tenths = r.trio.entries[3].tenths;
         r.trifecta.entries[9].mark = Mark::Nines;
         r.win.entries[0].mark = Mark::Nines;
       }},
      {"no bracket quinella",
       [](Reading& r) {
         r.bracketQuinella.sale = '0';
         r.bracketQuinella.entries.clear();
         // The total of an unsold pool is not kept when read, so any other value here could not
         // come back and the comparison would fail.
         r.bracketQuinella.totalHundreds = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nine horses is the smallest field with same-bracket pairs, and it holds the horses 3 and 8
    // that are scratched above.
    Reading r = FullReading(9);
    c.change(r);
    const std::string records = jv_records::Records(r);
    const RaceRecord race = OnlyRace(ReadRecords(records));
    const feed::JvRecords back = feed::JvDataRecordsOf(race);
    ASSERT_FALSE(back.refusal);
    // Comparing the place of the first difference with no text keeps a failure to one short line
    // in place of two long runs of records.
    EXPECT_EQ(FirstDifference(back.records, records), "");
  }
}

// The demo day, every pool, through the records and back.
TEST(JvDataRoundTrip, TheDemoDay) {
  std::ostringstream err;
  odds_io::Diagnostics diagnostics(err);
  std::size_t races = 0;
  odds_io::ForEachRace(TARVEX_DEMO_DATA, diagnostics, [&](const RaceRecord& demo) {
    ++races;
    const feed::JvRecords records = feed::JvDataRecordsOf(demo);
    // Inside the lambda this leaves just the call for the one race, not the test.
    ASSERT_FALSE(records.refusal);
    const RaceRecord race = OnlyRace(ReadRecords(records.records));
    EXPECT_EQ(feed::JvDataRecordsOf(race).records, records.records) << demo.race;
    RaceRecord expected = demo;
    // What the records cannot carry is taken out of the expected race. This has to come before
    // KindsOf below, so that the bracket exacta's file no longer counts and its total goes as
    // well.
    expected.bracketExacta.reset();
    ForEachPartSlot(expected, [](oddsfile::FileKind, auto& part) {
      if (part) part->header.name = {};
    });
    if (expected.m) {
      // A total travels in its pool's record: none for a pool without its
      // odds file (the bracket exacta, which the racing authority does not
      // sell, or O0512.QXT's quinella).
      const oddsfile::FileKindSet kinds = KindsOf(expected);
      std::erase_if(expected.m->totals, [&kinds](const PoolTotal& total) {
        return !kinds.Has(oddsfile::InfoOf(total.pool).file);
      });
    }
    ForEachPartSlot(race, [&](oddsfile::FileKind kind, const auto& part) {
      using Part = std::decay_t<decltype(part)>;
      const Part* want = nullptr;
      ForEachPartSlot(expected, [&](oddsfile::FileKind other, const auto& slot) {
        // The slots differ in type and only equal types can be compared, so the type is settled at
        // compile time. Exacta, trio and trifecta share one type, and there the kind picks the
        // right slot.
        if constexpr (std::is_same_v<std::decay_t<decltype(slot)>, Part>) {
          if (other == kind) want = &slot;
        }
      });
      // The slots are compared and not their contents, so a part missing on both sides agrees and
      // one missing on a single side fails.
      EXPECT_TRUE(want && part == *want) << demo.race << " " << oddsfile::TypeLetter(kind);
    });
  });
  // Without this the test would pass on a folder that yields no race.
  EXPECT_GT(races, 0u);
}

}  // namespace
