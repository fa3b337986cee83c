/*
 * Compares the tools' list of races with the catalogue's scan over the same directories. Both are
 * brought to lines of name and two flags, so names, pairing and order are checked in one
 * comparison. The tests then cover where the two differ: the list has no limit on races, searches
 * directories too deep for a DOS path and tells which names it left out.
 */
#include "catalog/odds_file_races.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalog/odds_file_entry.h"
#include "host/dos_dir.h"
#include "oddsfile/file_kind_set.h"
#include "tests/support/temp_dir.h"
#include "text/fixed_text.h"

namespace {

using oddsfile::FileKind;

constexpr std::string_view kPattern = "?O*.QXT";

// "name flags", flags as hasZ and hasU: one line per race.
using Lines = std::vector<std::string>;

// The flags are written Z first: "UO1.QXT 10" would be a race with a Z file and no U file.
std::string Line(std::string_view name, bool hasZ, bool hasU) {
  return std::string(name) + " " + (hasZ ? "1" : "0") + (hasU ? "1" : "0");
}

// Drops the names left out; tests that need them call ListOddsFileRaces themselves.
Lines Listed(const std::string& directory) {
  Lines lines;
  for (const OddsFileRace& race : ListOddsFileRaces(directory, kPattern).races) {
    lines.push_back(Line(race.name, race.files.Has(FileKind::Z), race.files.Has(FileKind::U)));
  }
  return lines;
}

// The flags are compared with 1, so another value in an entry would show as 0.
Lines Scanned(const std::string& directory) {
  Lines lines;
  const auto list = ScanOddsFiles(directory.c_str(), kPattern);
  for (const OddsFileEntry* e = list.get(); e != nullptr; e = e->next.get()) {
    lines.push_back(Line(e->name.view(), e->hasZ == 1, e->hasU == 1));
  }
  return lines;
}

// An existing file is emptied and written again, so a name drawn twice does no harm.
void Touch(const std::filesystem::path& file) {
  std::ofstream(file).put('\n');
}

TEST(OddsFileRaces, TheCatalogueScansNamesPairingAndOrder) {
  TempDir dir;
  // The seed is fixed and the numbers are used through remainders alone, so every run makes the
  // same names.
  std::mt19937 random(16);
  const std::string letters = "ZzUuXA";
  for (int i = 0; i < 400; ++i) {
    std::string name(1, letters[random() % letters.size()]);
    name += (random() % 2 == 0) ? 'O' : 'o';
    name += std::to_string(random() % 60);
    name += (random() % 4 == 0) ? ".qxt" : ".QXT";
    Touch(dir.path() / name);
  }
  // What the catalogue passes over, the list passes over too.
  Touch(dir.path() / ".ZO1.QXT");
  // This name is 46 bytes long, over the 31 an entry can be named by.
  Touch(dir.path() / ("ZO" + std::string(40, '1') + ".QXT"));
  // The files above are numbered 0 to 59, so the directory's name cannot meet one of them.
  std::filesystem::create_directory(dir.path() / "UO99.QXT");
  const Lines scanned = Scanned(dir.str());
  // Guards against two empty lists passing as equal.
  ASSERT_GT(scanned.size(), 100u);
  EXPECT_EQ(Listed(dir.str()), scanned);
}

TEST(OddsFileRaces, EveryRaceBeyondThePickListsLimit) {
  TempDir dir;
  const std::size_t races = kMostOddsFileEntries + 2;
  // Links to one file: making them costs far less than making files.
  Touch(dir.path() / "one");
  text::FixedText<16> name;
  for (std::size_t n = 0; n < races; ++n) {
    // Five digits throughout make byte order the same as number order.
    name.Format("ZO%05zu.QXT", n);
    std::filesystem::create_hard_link(dir.path() / "one", dir.path() / name.c_str());
  }
  // The race found last by its Z file is the first by its U file.
  name.Format("UO%05zu.QXT", races - 1);
  Touch(dir.path() / name.c_str());
  // The count stays at the number of Z files, since the one U file joins race 32769. That race
  // moves to the front, as 'U' sorts before 'Z', which leaves 32768 as the last.
  const std::vector<OddsFileRace> listed = ListOddsFileRaces(dir.str(), kPattern).races;
  ASSERT_EQ(listed.size(), races);
  EXPECT_EQ(Line(listed.front().name, listed.front().files.Has(FileKind::Z),
                 listed.front().files.Has(FileKind::U)),
            "UO32769.QXT 11");
  EXPECT_EQ(Line(listed.back().name, listed.back().files.Has(FileKind::Z),
                 listed.back().files.Has(FileKind::U)),
            "ZO32768.QXT 10");
  // The pick list keeps its own limit.
  EXPECT_EQ(Scanned(dir.str()).size(), kMostOddsFileEntries);
}

TEST(OddsFileRaces, ADirectoryLongerThanADosSearchPath) {
  TempDir dir;
  // Each part is 150 bytes, within the usual limit of 255 for one name, while the whole path grows
  // to 600 or more.
  std::filesystem::path deep = dir.path();
  while (deep.string().size() < 600) deep /= std::string(150, 'd');
  std::filesystem::create_directories(deep);
  Touch(deep / "ZO1.QXT");
  Touch(deep / "UO1.QXT");
  EXPECT_EQ(Listed(deep.string()), (Lines{"UO1.QXT 11"}));
  // The scan searches by a DOS path, which this directory does not fit, so it finds nothing.
  EXPECT_EQ(Scanned(deep.string()), Lines{});
}

TEST(OddsFileRaces, NamesTheCatalogueCannotNameAreLeftOutAndTold) {
  TempDir dir;
  // These come to 2 + 26 + 4 = 32 bytes and 2 + 25 + 4 = 31, one on each side of the limit.
  const std::string tooLong = "ZO" + std::string(kLongestDosFileName - 5, '1') + ".QXT";
  const std::string longest = "UO" + std::string(kLongestDosFileName - 6, '1') + ".QXT";
  ASSERT_EQ(longest.size(), kLongestDosFileName);
  for (const std::string& name :
       {tooLong, longest, std::string("ZO\\2.QXT"), std::string("ZO3.QXT"), "." + tooLong,
        "XX" + tooLong.substr(2) + ".TXT"}) {
    Touch(dir.path() / name);
  }
  std::filesystem::create_directory(dir.path() / ("U" + tooLong.substr(1)));
  const OddsFileRaces list = ListOddsFileRaces(dir.str(), kPattern);
  // Only names that match the pattern and belong to files are told: the name with a leading dot,
  // the one ending in ".TXT" and the directory, though too long as well, are not. '1' sorts before
  // the backslash.
  EXPECT_EQ(list.leftOut, (Lines{tooLong, "ZO\\2.QXT"}));  // in byte order
  ASSERT_EQ(list.races.size(), 2u);
  EXPECT_EQ(list.races[0].name, longest);
  EXPECT_EQ(LeftOutBecause(tooLong),
            "left out: its name is 32 bytes long, more than the 31 of an odds file name the "
            "viewer lists");
  EXPECT_EQ(LeftOutBecause("ZO\\2.QXT"),
            "left out: its name holds a backslash, which the viewer's paths take as a separator");
}

// Each race tells how its files of the kinds' own letters were found, for a
// reader to open them by those names; a file of the other case is left to
// the lookup by DOS path.
TEST(OddsFileRaces, TellHowEachFileOfTheRaceWasFound) {
  TempDir dir;
  Touch(dir.path() / "ZO1.QXT");
  Touch(dir.path() / "target");
  std::filesystem::create_symlink("target", dir.path() / "UO1.QXT");
  Touch(dir.path() / "zO2.QXT");
  Touch(dir.path() / "UO2.QXT");
  Touch(dir.path() / "XO3.QXT");
  // Z and U; the other kinds' files are none of these races'.
  using Listed = std::array<ListedAs, 2>;
  struct Expected {
    std::string name;
    Listed listed;
  };
  const Expected expected[] = {
      {"UO1.QXT", {ListedAs::kOrdinaryFile, ListedAs::kThroughStat}},
      {"UO2.QXT", {ListedAs::kNotListed, ListedAs::kOrdinaryFile}},
      {"XO3.QXT", {ListedAs::kNotListed, ListedAs::kNotListed}},
  };
  const std::vector<OddsFileRace> races = ListOddsFileRaces(dir.str(), kPattern).races;
  ASSERT_EQ(races.size(), std::size(expected));
  for (std::size_t i = 0; i < races.size(); ++i) {
    EXPECT_EQ(races[i].name, expected[i].name);
    const Listed zAndU = {races[i].listed[0], races[i].listed[1]};
    EXPECT_EQ(zAndU, expected[i].listed) << races[i].name;
    for (std::size_t k = zAndU.size(); k < races[i].listed.size(); ++k) {
      EXPECT_EQ(races[i].listed[k], ListedAs::kNotListed) << races[i].name;
    }
  }
}

// A missing directory is no error to the caller: it gives the same empty lists as one without
// files.
TEST(OddsFileRaces, AMissingOrEmptyDirectoryGivesNone) {
  TempDir dir;
  EXPECT_EQ(Listed(dir.str()), Lines{});
  EXPECT_EQ(Listed(dir.str() + "/missing"), Lines{});
  EXPECT_EQ(ListOddsFileRaces(dir.str() + "/missing", kPattern).leftOut, Lines{});
}

}  // namespace
