/*
 * Checks how file names are matched against DOS patterns and which directory entries a search with
 * such a pattern returns. The pattern test is a plain table of names, while the search tests build
 * a temporary directory, fill it with files, links and other entries, and compare the full ordered
 * list that comes back. Names are stored in mixed case to show that matching ignores case but
 * results keep the spelling on disk.
 */
#include "host/dos_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(DosPattern, MatchesAsDosDoes) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // Base name and extension are matched apart, split at the last dot. For "ZO1.OLD.QXT" the base
  // is "ZO1.OLD": "?" takes Z, O matches itself and "*" takes "1.OLD". "ZO1.QXT.BAK" fails because
  // its extension is BAK.
  const Case cases[] = {
      {"ZO1.QXT", "?O*.QXT", true},
      {"zo1.qxt", "?O*.QXT", true},
      {"uO123.Qxt", "?O*.QXT", true},
      {"ZO.QXT", "?O*.QXT", true},  // "*" takes nothing
      {"O.QXT", "?O*.QXT", false},  // the O must be second
      {"ZX1.QXT", "?O*.QXT", false},
      {"ZO1.QX", "?O*.QXT", false},
      {"ZO1.QXTS", "?O*.QXT", false},
      {"ZO1", "?O*.QXT", false},
      {"ZO1.QXT.BAK", "?O*.QXT", false},
      {"ZO1.OLD.QXT", "?O*.QXT", true},  // the extension is what follows the last dot
      {"AB.TXT", "A?.TXT", true},
      {"A.TXT", "A?.TXT", true},  // a "?" past the end takes a DOS name's blank
      {"ABC.TXT", "A?.TXT", false},
      {"README", "*.*", true},
      {"A.TXT", "*.*", true},
      {"README", "*", true},
      {"A.TXT", "*", false},  // no dot in the pattern: no extension
      {"A1B2", "*1*2", true},
      {"A1B3", "*1*2", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

class DosDirSearch : public testing::Test {
 protected:
  // Joins the directory and the pattern with a backslash, so the host's path is searched in DOS
  // form.
  std::string Search(std::string_view pattern = "?O*.QXT") const {
    return dir.str() + "\\" + std::string(pattern);
  }
  TempDir dir;
};

TEST_F(DosDirSearch, GivesOrdinaryFilesInByteOrderWithoutRegardToCase) {
  for (const char* name : {"zo2.qxt", "UO1.QXT", "ZO1.QXT", "Uo1.qxt", "readme.txt", "ZX1.QXT"}) {
    dir.Write(name, "x");
  }
  // Case is ignored for matching but not for sorting: uppercase letters have lower byte values, so
  // "UO1.QXT" precedes "Uo1.qxt" and "zo2.qxt" comes last.
  EXPECT_EQ(FindDosFiles(Search()), (Names{"UO1.QXT", "Uo1.qxt", "ZO1.QXT", "zo2.qxt"}));
}

TEST_F(DosDirSearch, PassesOverWhatNoDosSearchWouldGive) {
  dir.Write("ZO1.QXT", "x");
  dir.Write(".O1.QXT", "hidden");
  dir.Write("ZO\\1.QXT", "no DOS path reaches it");
  fs::create_directory(dir.path() / "ZO9.QXT");
  ASSERT_EQ(mkfifo((dir.path() / "FO1.QXT").c_str(), 0644), 0);  // opening it would block
  fs::create_symlink("ZO1.QXT", dir.path() / "LO1.QXT");         // a link to a file counts
  fs::create_symlink("ZO9.QXT", dir.path() / "DO1.QXT");         // a link to a directory
  fs::create_symlink("NOWHERE", dir.path() / "NO1.QXT");         // dangling
  fs::create_symlink("PO1.QXT", dir.path() / "PO1.QXT");         // loops on itself
  // The 2 leading characters and the 4 of the extension account for the 6 taken off, so the name
  // is exactly kLongestDosFileName long. The next name swaps "ZO" for "ZOB" and is one longer.
  const std::string longest = "ZO" + std::string(kLongestDosFileName - 6, 'A') + ".QXT";
  dir.Write(longest, "x");
  dir.Write("ZOB" + longest.substr(2), "one byte too long");
  EXPECT_EQ(FindDosFiles(Search()), (Names{"LO1.QXT", "ZO1.QXT", longest}));
}

TEST_F(DosDirSearch, NeverOpensAFile) {
  dir.Write("ZO1.QXT", "x");
  // With no permission bits an ordinary user could not open the file, yet its name must still be
  // listed.
  chmod((dir.path() / "ZO1.QXT").c_str(), 0);
  EXPECT_EQ(FindDosFiles(Search()), (Names{"ZO1.QXT"}));
}

TEST_F(DosDirSearch, FindsTheDirectoryLikeAnyDosPath) {
  dir.Write("Data/ZO1.QXT", "x");
  // The directory on disk is "Data"; it must be found through either separator and in other letter
  // cases.
  EXPECT_EQ(FindDosFiles(dir.str() + "\\DATA\\?O*.QXT"), (Names{"ZO1.QXT"}));
  EXPECT_EQ(FindDosFiles(dir.str() + "/data/?O*.QXT"), (Names{"ZO1.QXT"}));
  // A pattern with no directory part searches the current directory.
  ScopedCurrentDir inside(dir.path() / "Data");
  EXPECT_EQ(FindDosFiles("?O*.QXT"), (Names{"ZO1.QXT"}));
}

TEST_F(DosDirSearch, AMissingEmptyOrUnreadableDirectoryGivesNoMatch) {
  // The directory exists but is still empty here.
  EXPECT_TRUE(FindDosFiles(Search()).empty());
  EXPECT_TRUE(FindDosFiles(dir.str() + "\\MISSING\\?O*.QXT").empty());
  dir.Write("ZO1.QXT", "x");
  EXPECT_TRUE(FindDosFiles(dir.str() + "\\ZO1.QXT\\?O*.QXT").empty());  // a file, not a directory
  if (geteuid() != 0) {  // the superuser reads any directory
    dir.Write("locked/ZO1.QXT", "x");
    chmod((dir.path() / "locked").c_str(), 0);
    EXPECT_TRUE(FindDosFiles(dir.str() + "\\locked\\?O*.QXT").empty());
  }
}

}  // namespace
