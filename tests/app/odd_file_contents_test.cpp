// Odd contents: files cut short, noise, a huge file. The layout the cuts are
// checked against: a 143-byte header, 18 horse slots of 18 bytes from offset
// 143, bracket records of 10 bytes from 467; quinella records of 12 bytes
// from 143.

#include <random>

#include "tests/app/odd_files_cases.h"
#include "tests/app/odd_files_session.h"

namespace Key = console::Key;
using console::Screen;

namespace odd_files {

namespace {

constexpr std::size_t kHeader = odds_maker::kHeaderSize;
constexpr std::size_t kSlot = odds_maker::kHorseSlotSize;
constexpr std::size_t kBracket = odds_maker::kBracketRecordSize;
constexpr std::size_t kQuinella = odds_maker::kQuinellaRecordSize;
constexpr std::size_t kBrackets = odds_maker::kZBodyOffset;

// The first horse's number is whole two bytes into the first slot, the first
// pair's two bytes into its record; before that a table holds nothing.
constexpr std::size_t kFirstHorse = kHeader + 2;
constexpr std::size_t kFirstQuinella = kHeader + 2;
constexpr std::size_t kFirstBracket = kBrackets + 3;

// The win table of the fixture race: the horses whose slots the file holds
// whole show their odds; without a first horse the message stands alone.
void ExpectWinTable(const Screen& screen, std::size_t length, int horses) {
  if (length < kFirstHorse) {
    EXPECT_TRUE(ShowsOnly(screen, kWinPlaceMessage.view()));
    return;
  }
  EXPECT_EQ(Bytes(screen, 20, 5, 4), text::ToSjis("馬番").view());
  for (int k = 0; k < horses; ++k) {
    if (kHeader + kSlot * (k + 1) > length) break;
    const std::string row = WinRow(k + 1);
    EXPECT_EQ(Bytes(screen, 20, 6 + k, static_cast<int>(row.size())), row) << "horse " << k + 1;
  }
}

// The bracket list of bracket 1: pairs 1-1 to 1-8 are the first 8 records.
void ExpectBracketListOfOne(const Screen& screen, std::size_t length) {
  if (length < kFirstBracket) {
    EXPECT_TRUE(ShowsOnly(screen, kBracketMessage.view()));
    return;
  }
  for (int k = 0; k < 8; ++k) {
    if (kBrackets + kBracket * (k + 1) > length) break;
    const std::string row = BracketRow(1, k + 1, odds_fixtures::PairOddsOf(k));
    EXPECT_EQ(Bytes(screen, 25, 11 + k, static_cast<int>(row.size())), row) << "pair 1-" << k + 1;
  }
}

// The quinella list of horse 1: pairs 1-2 to 1-18 are the first 17 records.
void ExpectQuinellaListOfOne(const Screen& screen, std::size_t length) {
  if (length < kFirstQuinella) {
    EXPECT_TRUE(ShowsOnly(screen, kQuinellaMessage.view()));
    return;
  }
  for (int k = 0; k < 17; ++k) {
    if (kHeader + kQuinella * (k + 1) > length) break;
    const std::string row = QuinellaRow(1, k + 2, odds_fixtures::PairOddsOf(k));
    EXPECT_EQ(Bytes(screen, 15, 6 + k, static_cast<int>(row.size())), row) << "pair 1-" << k + 2;
  }
}

// Every view key, digits and arrows, once the race is loaded: only the
// session's own checks look at what they draw.
void PressEveryViewKey(Session& s) {
  for (const std::int16_t key : {Key::F6, Key::F3, Key::F4, Key::Up, Key::Down, Key::F7, Key::F3,
                                 Key::F4, Key::F8, Key::F3, Key::F4, Key::Down}) {
    s.Press(key);
  }
  for (const char c : std::string_view("0718092")) s.Type(c);
  s.Press(Key::F1);
  s.Type('x');
  s.Press(Key::F5);
}

// A few of them, for the loops over thousands of cut files: a top view and
// a sort (over whatever the cut left in the tables), an arrow, the tens key.
void PressSomeViewKeys(Session& s) {
  s.Press(Key::F3);
  s.Press(Key::F4);
  s.Press(Key::Up);
  s.Type('0');
  s.Type('9');
}

}  // namespace

void ZFileCutAtEveryLength() {
  const std::string full = odds_maker::ZFileBytes(odds_fixtures::SampleZFile(18));
  ASSERT_EQ(full.size(), kBrackets + 36 * kBracket);
  Session s;
  for (std::size_t length = 0; length <= full.size(); ++length) {
    s.ClearScript();
    s.label = "Z file cut at " + std::to_string(length);
    s.Write("ZOCUT.QXT", full.substr(0, length));
    s.Press(Key::F9);
    const int load = s.Enter();
    s.Press(Key::F7);
    const int bracketList = s.Type('1');
    const int quinella = s.Press(Key::F8);
    PressSomeViewKeys(s);
    s.Run();
    SCOPED_TRACE(s.label);
    ExpectWinTable(s.After(load), length, 18);
    ExpectBracketListOfOne(s.After(bracketList), length);
    EXPECT_TRUE(ShowsOnly(s.After(quinella), kQuinellaMessage.view()));
    if (testing::Test::HasFailure()) return;
  }
}

void UFileCutAtEveryLength() {
  const std::string full = odds_maker::UFileBytes(odds_fixtures::SampleUFile(18, 153));
  ASSERT_EQ(full.size(), kHeader + 153 * kQuinella);
  Session s;
  for (std::size_t length = 0; length <= full.size(); ++length) {
    s.ClearScript();
    s.label = "U file cut at " + std::to_string(length);
    s.Write("UOCUT.QXT", full.substr(0, length));
    s.Press(Key::F9);
    const int load = s.Enter();
    const int quinella = s.Press(Key::F8);
    const int bracket = s.Press(Key::F7);
    s.Press(Key::F8);
    PressSomeViewKeys(s);
    s.Run();
    SCOPED_TRACE(s.label);
    EXPECT_TRUE(ShowsOnly(s.After(load), kWinPlaceMessage.view()));
    ExpectQuinellaListOfOne(s.After(quinella), length);
    EXPECT_TRUE(ShowsOnly(s.After(bracket), kBracketMessage.view()));
    if (testing::Test::HasFailure()) return;
  }
}

void BinaryNoise() {
  // Half the rounds draw from every byte, half from the bytes the fields are
  // made of and the ones the reading rules treat apart (CR, LF, Ctrl-Z, NUL),
  // which get further into the conversions.
  static constexpr char kFieldByteList[] = " 0123456789.-+eE\r\n\x1a\0\xff\x81";
  static constexpr std::string_view kFieldBytes(kFieldByteList, sizeof kFieldByteList - 1);
  std::mt19937 random(20240526);
  auto noise = [&random](bool fieldBytes) {
    std::string bytes(std::uniform_int_distribution<std::size_t>(0, 2500)(random), '\0');
    for (char& c : bytes) {
      c = fieldBytes ? kFieldBytes[random() % kFieldBytes.size()]
                     : static_cast<char>(random() & 0xFF);
    }
    return bytes;
  };
  for (int round = 0; round < 40; ++round) {
    Session s;
    s.label = "noise round " + std::to_string(round);
    s.Write("ZONOISE.QXT", noise(round % 2 == 1));
    s.Write("UONOISE.QXT", noise(round % 2 == 1));
    s.Press(Key::F9);
    s.Enter();
    s.Press(Key::F8);
    PressEveryViewKey(s);
    s.Run();
    // One race of two files, whatever its title holds.
    const std::string list = s.DebugList();
    EXPECT_TRUE(list.starts_with("0,UONOISE.QXT,")) << s.label;
    EXPECT_TRUE(list.ends_with(",1,1\r\n")) << s.label;
    if (testing::Test::HasFailure()) return;
  }
}

void HundredMegabyteFiles() {
  // The odds at the start, then a hole of zero bytes up to 100 MB: the
  // readers take what the layout needs and never the rest.
  constexpr std::uintmax_t kSize = 100u << 20;
  Session s;
  s.Write("ZOBIG.QXT", odds_maker::ZFileBytes(odds_fixtures::SampleZFile(18)));
  s.Write("UOBIG.QXT", odds_maker::UFileBytes(odds_fixtures::SampleUFile(18, 153)));
  fs::resize_file(s.data / "ZOBIG.QXT", kSize);
  fs::resize_file(s.data / "UOBIG.QXT", kSize);
  s.Press(Key::F9);
  const int load = s.Enter();
  s.Press(Key::F7);
  const int bracketList = s.Type('1');
  const int quinella = s.Press(Key::F8);
  PressEveryViewKey(s);
  s.Run();
  EXPECT_LT(s.seconds, 2.0);
  EXPECT_LT(s.bytesRead, 64 * 1024);
  ExpectWinTable(s.After(load), kSize, 18);
  ExpectBracketListOfOne(s.After(bracketList), kSize);
  ExpectQuinellaListOfOne(s.After(quinella), kSize);
}

}  // namespace odd_files
