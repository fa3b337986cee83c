// The set of file kinds a race's files have, and how messages list them.

#include "oddsfile/file_kind_set.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using oddsfile::FileKind;
using oddsfile::FileKindSet;

// Only the first character of a name counts, and a kind named twice is held once, so Size counts
// kinds and not names.
TEST(FileKindSet, TakesTheKindOfEachNameByItsTypeLetter) {
  struct Case {
    std::vector<std::string_view> names;
    bool z, u;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"ZO1.QXT"}, true, false},
      {{"uO1.QXT"}, false, true},  // either case, as the catalogue pairs them
      {{"UO1.QXT", "ZO1.QXT", "UO1.QXT"}, true, true},
      {{"", "1O1.QXT", "~O1.QXT"}, false, false},  // no type letter adds nothing
  };
  for (const Case& c : cases) {
    const FileKindSet set = FileKindSet::OfNames(c.names);
    // The first case has no names, and front() on an empty vector is undefined, so it gets a label
    // of its own.
    SCOPED_TRACE(c.names.empty() ? "none" : std::string(c.names.front()));
    EXPECT_EQ(set.Has(FileKind::Z), c.z);
    EXPECT_EQ(set.Has(FileKind::U), c.u);
    EXPECT_EQ(set.Empty(), !c.z && !c.u);
    EXPECT_EQ(set.Size(), (c.z ? 1u : 0u) + (c.u ? 1u : 0u));
  }
}

TEST(FileKindSet, KeepsOnlyTheKindsBothSetsHold) {
  const FileKindSet z{FileKind::Z};
  const FileKindSet both{FileKind::Z, FileKind::U};
  EXPECT_EQ(z.And(both), z);
  EXPECT_EQ(both.And(z), z);
  // Sets with no kind in common give the empty set.
  EXPECT_TRUE(z.And(FileKindSet{FileKind::U}).Empty());
  EXPECT_TRUE(FileKindSet{}.And(oddsfile::EveryFileKind()).Empty());
  // Looping over the list of kinds, not naming Z and U, covers a kind added later as well.
  for (const FileKind kind : oddsfile::kEveryFileKind) {
    EXPECT_TRUE(oddsfile::EveryFileKind().Has(kind)) << oddsfile::TypeLetter(kind);
  }
}

TEST(FileKindSet, MessagesListTheLettersInTheKindsOrder) {
  EXPECT_EQ(oddsfile::TypeLettersInWords({}), "");
  EXPECT_EQ(oddsfile::TypeLettersInWords({FileKind::U}), "U");
  // The kinds are given as U, Z but listed as Z, U: the order of the kinds decides, not the order
  // of insertion.
  EXPECT_EQ(oddsfile::TypeLettersInWords({FileKind::U, FileKind::Z}), "Z or U");
  EXPECT_EQ(oddsfile::TypeLettersInWords({FileKind::Z, FileKind::U}, "and"), "Z and U");

  // However many kinds there are: every letter once, commas between them and
  // "or" before the last.
  std::string expected;
  for (std::size_t i = 0; i < oddsfile::kFileKindCount; ++i) {
    // The separator goes before each letter but the first, and the last takes " or " with no
    // comma, so three letters would read "A, B or C".
    if (i > 0) expected += i + 1 == oddsfile::kFileKindCount ? " or " : ", ";
    expected += oddsfile::TypeLetter(oddsfile::kEveryFileKind[i]);
  }
  EXPECT_EQ(oddsfile::TypeLettersInWords(oddsfile::EveryFileKind()), expected);
}

TEST(PerFileKind, HoldsOneValueForEachKind) {
  oddsfile::PerFileKind<int> lines;
  // A new PerFileKind starts with every value at 0, though nothing has been assigned.
  for (const FileKind kind : oddsfile::kEveryFileKind) EXPECT_EQ(lines[kind], 0);
  lines[FileKind::U] = 7;
  // Setting U's value must leave Z's alone, which shows that each kind has its own place.
  EXPECT_EQ(lines[FileKind::Z], 0);
  EXPECT_EQ(lines[FileKind::U], 7);
}

}  // namespace
