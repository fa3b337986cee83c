/*
 * Checks the catalogue's scan of a directory, which turns matching file names into a linked list
 * with one entry per race, and the debug list written from it. Tests write small files with valid
 * headers into a temporary directory, scan it and compare the entries as lines of text. File names
 * come in byte order and files with the same name after the first letter share an entry, so
 * expected names and indexes follow from the names alone. One test also rebuilds the list by a
 * slow, plain walk and compares the two.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalog/odds_file_entry.h"
#include "catalog/odds_file_header.h"
#include "catalog/odds_file_races.h"
#include "host/dos_dir.h"
#include "oddsfile/file_kind.h"
#include "tests/support/temp_dir.h"
#include "text/sjis_literal.h"

namespace {

constexpr std::string_view kPattern = "?O*.QXT";

// Also cuts a text longer than the width, so the result has exactly that many bytes.
std::string Pad(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

// Numbers from -9 to 99 give two bytes; others would shift every field behind them in a header.
std::string Two(int n) {
  text::FixedText<8> text;
  text.Format("%2d", n);
  return std::string(text.view());
}

// A 143-byte header as the outside program writes it: 3 March 2024 at TKYO,
// race `race`, named `raceName`.
std::string OddsHeader(std::string_view raceName, int race = 11) {
  // Month 3 and day 2 give the " 3月 2日" of the titles. The place ends at byte 32, the race number
  // at 42, the time at 48 and the name area at 140, before count and LF.
  std::string header = "2024" + Two(3) + Two(2) + std::string(20, ' ') + "TKYO" +
                       std::string(4, ' ') + " 1" + " 2" + Two(race) + "  " + "10" + "30" +
                       Pad(raceName, 92) + "16" + "\n";
  // A wrong length, such as from a race over 99, is reported here and not as a puzzling title
  // later.
  EXPECT_EQ(header.size(), 143u);
  return header;
}

// One line per entry: "index name flags race-name", the race name being the
// title's name part without its blanks ("-" for an empty title).
std::vector<std::string> Summary(const OddsFileEntry* list) {
  std::vector<std::string> lines;
  for (const OddsFileEntry* e = list; e != nullptr; e = e->next.get()) {
    std::string name = "-";
    // The name is the last 28 bytes of a title, so it can be taken from the end without reading
    // the parts before it.
    if (e->title.size() >= 28) {
      name = std::string(e->title.view().substr(e->title.size() - 28));
      // For a name of blanks alone the search gives npos, and npos + 1 is 0, so the whole name is
      // erased.
      name.erase(name.find_last_not_of(' ') + 1);
    }
    lines.push_back(std::to_string(e->index) + " " + std::string(e->name.view()) + " " +
                    std::to_string(e->hasZ) + std::to_string(e->hasU) + " " + name);
  }
  return lines;
}

using Lines = std::vector<std::string>;

// Each test gets its own fixture and so its own empty directory.
class Catalogue : public testing::Test {
 protected:
  // Writes an odds file whose header names it `raceName`.
  void File(std::string_view name, std::string_view raceName) const {
    dir.Write(name, OddsHeader(raceName));
  }
  std::unique_ptr<OddsFileEntry> Scan() const { return ScanOddsFiles(dir.str().c_str(), kPattern); }
  TempDir dir;
};

// As every header carries its own file's name, the last word of a line tells which file gave the
// title. It is the first found, even when that is neither a Z nor a U file, and files found later
// only set flags.
TEST_F(Catalogue, PairsFilesByBaseNameAndTakesTheFirstFound) {
  struct Case {
    const char* what;
    std::vector<const char*> files;  // the header of each names its file
    Lines expected;
  };
  // The search gives names in byte order, so "ZO1" comes before "uO1" and
  // "UO1" before "ZO1".
  const Case cases[] = {
      {"Z file first", {"ZO1.QXT", "uO1.QXT"}, {"0 ZO1.QXT 11 ZO1.QXT"}},
      {"U file first", {"UO1.QXT", "ZO1.QXT"}, {"0 UO1.QXT 11 UO1.QXT"}},
      {"U file alone", {"UO5.QXT"}, {"0 UO5.QXT 01 UO5.QXT"}},
      {"Z file alone", {"zO5.QXT"}, {"0 zO5.QXT 10 zO5.QXT"}},
      {"third type letter first", {"AO1.QXT", "UO1.QXT", "ZO1.QXT"}, {"0 AO1.QXT 11 AO1.QXT"}},
      {"third type letter later", {"UO1.QXT", "XO1.QXT", "ZO1.QXT"}, {"0 UO1.QXT 11 UO1.QXT"}},
      {"third type letter alone", {"XO2.QXT"}, {"0 XO2.QXT 00 XO2.QXT"}},
      {"base names differing in case",
       {"UOA.QXT", "ZO1.QXT", "ZOa.QXT", "Zo1.QXT"},
       {"0 UOA.QXT 01 UOA.QXT", "1 ZO1.QXT 10 ZO1.QXT", "2 ZOa.QXT 10 ZOa.QXT",
        "3 Zo1.QXT 10 Zo1.QXT"}},
      {"lower-case names match and pair", {"uo7.qxt", "zo7.qxt"}, {"0 uo7.qxt 11 uo7.qxt"}},
  };
  for (const Case& c : cases) {
    // A directory for each case keeps the files of one from pairing with those of the next.
    TempDir here;
    for (const char* name : c.files) here.Write(name, OddsHeader(name));
    EXPECT_EQ(Summary(ScanOddsFiles(here.str().c_str(), kPattern).get()), c.expected) << c.what;
  }
}

// The kinds of file found of a race, by their letters in the kinds' order.
std::string KindLetters(const oddsfile::FileKindSet& files) {
  std::string letters;
  for (const oddsfile::FileKind kind : oddsfile::kEveryFileKind) {
    if (files.Has(kind)) letters += oddsfile::TypeLetter(kind);
  }
  return letters;
}

TEST_F(Catalogue, TheNewPoolsFilesJoinTheirRaceOrMakeOneOfTheirOwn) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    // "index name hasZhasU kinds": the pick list's entries, and the tools'
    // races the same.
    Lines expected;
  };
  // A race is named by its first file in byte order, the new pools' files
  // (B, E, M, S, T, W) taken after every other so that they never rename or
  // move a race; only its Z and U files set hasZ and hasU.
  const Case cases[] = {
      {"every kind of one race",
       {"BO1.QXT", "EO1.QXT", "MO1.QXT", "SO1.QXT", "TO1.QXT", "UO1.QXT", "WO1.QXT", "ZO1.QXT"},
       {"0 UO1.QXT 11 ZUWETSBM"}},
      {"a wide file after the U file", {"UO1.QXT", "WO1.QXT", "ZO1.QXT"}, {"0 UO1.QXT 11 ZUW"}},
      {"new kinds alone", {"SO2.QXT", "WO2.QXT"}, {"0 SO2.QXT 00 WS"}},
      {"a sales file alone", {"MO3.QXT"}, {"0 MO3.QXT 00 M"}},
      {"new kinds alone beside a race of Z and U",
       {"TO2.QXT", "UO1.QXT", "ZO1.QXT", "wO2.QXT"},
       {"0 UO1.QXT 11 ZU", "1 TO2.QXT 00 WT"}},
      {"a letter of the other case pairs, a base name of the other case does not",
       {"UO1.QXT", "bO1.QXT", "eo1.qxt", "zO1.QXT"},
       {"0 UO1.QXT 11 ZUB", "1 eo1.qxt 00 E"}},
      {"a race's order is its Z or U file's",
       {"BO1.QXT", "UO2.QXT", "ZO1.QXT", "ZO2.QXT"},
       {"0 UO2.QXT 11 ZU", "1 ZO1.QXT 10 ZB"}},
      {"beside a letter of no kind", {"SO4.QXT", "XO4.QXT", "ZO4.QXT"}, {"0 XO4.QXT 10 ZS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    for (const char* name : c.files) here.Write(name, OddsHeader("RACE"));
    Lines scanned;
    const auto list = ScanOddsFiles(here.str().c_str(), kPattern);
    for (const OddsFileEntry* e = list.get(); e != nullptr; e = e->next.get()) {
      scanned.push_back(std::to_string(e->index) + " " + std::string(e->name.view()) + " " +
                        std::to_string(e->hasZ) + std::to_string(e->hasU) + " " +
                        KindLetters(e->files));
      // The title is the race's, whichever of its files gave it.
      EXPECT_EQ(e->title.view().substr(e->title.size() - 28), Pad("RACE", 28));
    }
    EXPECT_EQ(scanned, c.expected);
    Lines listed;
    int index = 0;
    // The tools' list has no index of its own, so its position is counted to compare it with the
    // same expected lines.
    for (const OddsFileRace& race : ListOddsFileRaces(here.str(), kPattern).races) {
      listed.push_back(std::to_string(index++) + " " + race.name + " " +
                       (race.files.Has(oddsfile::FileKind::Z) ? "1" : "0") +
                       (race.files.Has(oddsfile::FileKind::U) ? "1" : "0") + " " +
                       KindLetters(race.files));
    }
    EXPECT_EQ(listed, c.expected);
  }
}

TEST_F(Catalogue, DebugListOfRacesWithTheNewPoolsIsAsEver) {
  // Race 1 with every kind, race 2 with new kinds alone, race 3 with its Z
  // file alone: one line each, races 1 and 3 as without the new files and
  // race 2 after them, the flags of the Z and U files only.
  for (const char* name :
       {"BO1.QXT", "EO1.QXT", "MO1.QXT", "SO1.QXT", "TO1.QXT", "UO1.QXT", "WO1.QXT", "ZO1.QXT"}) {
    File(name, "FIRST");
  }
  File("TO2.QXT", "SECOND");
  File("WO2.QXT", "SECOND");
  File("ZO3.QXT", "THIRD");
  // The debug list goes to the current directory, so it must be changed before writing; the old
  // one comes back when this object goes.
  ScopedCurrentDir inside(dir.path());
  WriteDebugList(Scan().get());
  const std::string title = std::string("TKYO ") + std::string(text::ToSjis(" 3月 2日").view()) +
                            " 11" + std::string(text::ToSjis("Ｒ").view()) + " ";
  EXPECT_EQ(dir.Read("debug.txt"), "0,UO1.QXT," + title + Pad("FIRST", 28) + ",1,1\r\n" +
                                       "1,ZO3.QXT," + title + Pad("THIRD", 28) + ",1,0\r\n" +
                                       "2,TO2.QXT," + title + Pad("SECOND", 28) + ",0,0\r\n");
}

// ".O2.QXT" does match the pattern, its dot standing for the '?', so only the rule on hidden files
// keeps it out. The directory UO1.QXT would turn the flags from 10 into 11 if it were taken for a
// file.
TEST_F(Catalogue, ListsOnlyVisibleOrdinaryMatchingFiles) {
  File("ZO1.QXT", "RACE ONE");
  File(".O2.QXT", "HIDDEN");
  File("ZO3.TXT", "OTHER EXTENSION");
  File("ZX4.QXT", "NO O");
  std::filesystem::create_directory(dir.path() / "UO1.QXT");
  EXPECT_EQ(Summary(Scan().get()), (Lines{"0 ZO1.QXT 10 RACE ONE"}));
}

// Both cases give a null list, so callers cannot tell a missing directory from an empty one.
TEST_F(Catalogue, AnEmptyOrMissingDirectoryGivesNoList) {
  EXPECT_EQ(Scan(), nullptr);
  EXPECT_EQ(ScanOddsFiles((dir.str() + "\\MISSING").c_str(), kPattern), nullptr);
}

TEST_F(Catalogue, ASearchPathThatWouldNotFitIsNotCut) {
  // Cut to 255 bytes, "<directory>\?O*.QXT" would end in "?O*" and find ZO1.
  std::string directory = dir.str() + "/" + std::string(200, 'a');
  // Brings the directory to 251 bytes, so with the backslash and the 7 bytes of the pattern the
  // search path has 259. The temporary path must be under 49 bytes to leave at least one 'b'.
  directory += "/" + std::string(251 - directory.size() - 1, 'b');
  ASSERT_EQ(directory.size(), 251u);
  std::filesystem::create_directories(directory);
  // "ZO1" would be found by the cut pattern and "ZO1.QXT" by the whole one, so a null list shows
  // that neither search was made.
  for (const char* name : {"ZO1", "ZO1.QXT"}) {
    dir.Write(directory.substr(dir.str().size() + 1) + "/" + name, OddsHeader(name));
  }
  EXPECT_EQ(ScanOddsFiles(directory.c_str(), kPattern), nullptr);
  // Drops the last part of the directory, 201 being the slash and the 200 letters, to show that a
  // long path which fits is still searched.
  const std::string shorter = directory.substr(0, dir.str().size() + 201);
  dir.Write(shorter.substr(dir.str().size() + 1) + "/ZO2.QXT", OddsHeader("ZO2.QXT"));
  EXPECT_EQ(Summary(ScanOddsFiles(shorter.c_str(), kPattern).get()),
            (Lines{"0 ZO2.QXT 10 ZO2.QXT"}));
}

TEST_F(Catalogue, WithoutADirectorySearchesTheCurrentOne) {
  File("ZO1.QXT", "RACE ONE");
  ScopedCurrentDir inside(dir.path());
  EXPECT_EQ(Summary(ScanOddsFiles(nullptr, kPattern).get()), (Lines{"0 ZO1.QXT 10 RACE ONE"}));
}

TEST_F(Catalogue, NumbersRacesInTheOrderFound) {
  // The files are written out of order, so the order of the list cannot come from that of their
  // making. ZO2 joins UO2, which leaves four races from five files.
  for (const char* name : {"ZO4.QXT", "UO2.QXT", "ZO1.QXT", "ZO3.QXT", "ZO2.QXT"}) File(name, name);
  auto list = Scan();
  EXPECT_EQ(Summary(list.get()), (Lines{"0 UO2.QXT 11 UO2.QXT", "1 ZO1.QXT 10 ZO1.QXT",
                                        "2 ZO3.QXT 10 ZO3.QXT", "3 ZO4.QXT 10 ZO4.QXT"}));
  const OddsFileEntry* fourth = OddsFileEntryAt(list.get(), 3);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->name, "ZO4.QXT");
  EXPECT_EQ(fourth->next, nullptr);
  // Entries are linked both ways: the last has no next, the first no prev, and an index past the
  // end gives null.
  EXPECT_EQ(fourth->prev, OddsFileEntryAt(list.get(), 2));
  EXPECT_EQ(OddsFileEntryAt(list.get(), 4), nullptr);
  EXPECT_EQ(list->prev, nullptr);
}

TEST_F(Catalogue, AFileThatCannotBeReadIsListedWithoutATitle) {
  // Taking away the permissions does not stop the superuser, so the file would be read and the
  // test fail for no reason.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser opens any file";
  File("ZO1.QXT", "RACE ONE");
  chmod((dir.path() / "ZO1.QXT").c_str(), 0);
  // The flags come from the file name, so they are set even though the header gave no title.
  EXPECT_EQ(Summary(Scan().get()), (Lines{"0 ZO1.QXT 10 -"}));
}

// The list of the plain walks: every file compared with every entry, every
// append walking the whole list.
std::unique_ptr<OddsFileEntry> WalkedScan(const std::string& directory) {
  std::unique_ptr<OddsFileEntry> list;
  for (const std::string& name : FindDosFiles(directory + "\\" + std::string(kPattern))) {
    // Has to come before an entry is made: 1 means the file was marked in the entry of its race
    // and needs none.
    if (MarkPairedEntry(list.get(), name) == 1) continue;
    auto entry = NewOddsFileEntry();
    entry->name.Assign(name);
    ReadOddsFileTitle(directory.c_str(), name, entry->title);
    entry->hasZ = (name[0] == 'Z' || name[0] == 'z') ? 1 : 0;
    entry->hasU = (name[0] == 'U' || name[0] == 'u') ? 1 : 0;
    // Append takes over both lists and gives back the head, which for the first entry is the entry
    // itself. No index is set in this loop, yet the comparison includes it.
    list = AppendOddsFileEntry(std::move(list), std::move(entry));
  }
  return list;
}

TEST_F(Catalogue, GivesTheSameListAsThePlainWalks) {
  std::mt19937 random(4);
  // None of the new pools' letters may be added here: the plain walk takes files in one turn as
  // found, so it would let a B file name and place a race, which the scan does not.
  const std::string letters = "ZzUuXA";
  const std::string bases = "oO";
  for (int i = 0; i < 400; ++i) {
    std::string name(1, letters[random() % letters.size()]);
    name += bases[random() % 2];
    name += std::to_string(random() % 60);
    name += (random() % 4 == 0) ? ".qxt" : ".QXT";
    File(name, name);
  }
  const auto fast = Scan();
  const auto walked = WalkedScan(dir.str());
  // Without this, two empty lists would compare equal.
  ASSERT_NE(fast, nullptr);
  EXPECT_EQ(Summary(fast.get()), Summary(walked.get()));
}

TEST_F(Catalogue, DebugListHasOneCrLfLinePerRace) {
  File("UO1.QXT", "FIRST");
  File("ZO1.QXT", "FIRST TOO");
  File("XO2.QXT", "SECOND, WITH A COMMA");
  File("ZO3.QXT", "THIRD");
  ScopedCurrentDir inside(dir.path());
  WriteDebugList(Scan().get());
  const std::string title = std::string("TKYO ") + std::string(text::ToSjis(" 3月 2日").view()) +
                            " 11" + std::string(text::ToSjis("Ｒ").view()) + " ";
  // The comma inside a race name is written as it is, without quotes, so a line cannot simply be
  // split at its commas.
  EXPECT_EQ(dir.Read("debug.txt"), "0,UO1.QXT," + title + Pad("FIRST", 28) + ",1,1\r\n" +
                                       "1,XO2.QXT," + title + Pad("SECOND, WITH A COMMA", 28) +
                                       ",0,0\r\n" + "2,ZO3.QXT," + title + Pad("THIRD", 28) +
                                       ",1,0\r\n");
}

TEST_F(Catalogue, DebugListIsRewrittenEvenWhenEmpty) {
  ScopedCurrentDir inside(dir.path());
  // The older file is named in capitals; had the list gone to a second file in small letters, the
  // old text would still be read here.
  dir.Write("DEBUG.TXT", "an older list, longer than the new one\r\n");
  WriteDebugList(nullptr);
  EXPECT_EQ(dir.Read("DEBUG.TXT"), "");
}

TEST_F(Catalogue, DebugListThatCannotBeMadeChangesNothing) {
  ScopedCurrentDir inside(dir.path());
  // A directory of that name keeps the file from being made; the call must simply return and leave
  // both the directory and the list as they were.
  std::filesystem::create_directory(dir.path() / "debug.txt");
  File("ZO1.QXT", "RACE ONE");
  auto list = Scan();
  WriteDebugList(list.get());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "debug.txt"));
  EXPECT_EQ(Summary(list.get()), (Lines{"0 ZO1.QXT 10 RACE ONE"}));
}

}  // namespace
