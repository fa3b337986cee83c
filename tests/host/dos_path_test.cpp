/*
 * Checks on real directories how a DOS path is turned into the name a file has on a case-sensitive
 * host, and how opening, searching and replacing build on that. The tests lay out files in
 * temporary directories, and several enter theirs so that relative paths resolve there. An empty
 * result means that nothing on the host answers to the path.
 */
#include "host/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dos_dir.h"
#include "host/host_file.h"
#include "tests/support/temp_dir.h"

#include <sys/stat.h>

namespace {

TEST(DosPath, BackslashesSeparateAndCaseIsFolded) {
  TempDir dir;
  dir.Write("Data/ZO1.QXT", "z");
  ScopedCurrentDir inside(dir.path());
  EXPECT_EQ(ResolveDosPath("Data\\ZO1.QXT"), "Data/ZO1.QXT");
  EXPECT_EQ(ResolveDosPath("DATA\\zo1.qxt"), "Data/ZO1.QXT");
  EXPECT_EQ(ResolveDosPath("data/Zo1.Qxt"), "Data/ZO1.QXT");
  // Two backslashes in a row (four in the source) count as one separator.
  EXPECT_EQ(ResolveDosPath("data\\\\ZO1.QXT"), "Data/ZO1.QXT");
  EXPECT_FALSE(ResolveDosPath("data\\ZO2.QXT"));
  EXPECT_FALSE(ResolveDosPath("C:\\PROGRA~1\\TOSKA"));
}

TEST(DosPath, ExactMatchWinsAndCaseVariantsChooseTheLowest) {
  TempDir dir;
  dir.Write("abc", "1");
  dir.Write("ABC", "2");
  dir.Write("Abc", "3");
  ScopedCurrentDir inside(dir.path());
  EXPECT_EQ(ResolveDosPath("Abc"), "Abc");
  // No file is named aBC, so the three variants compete by byte value: B is 0x42 and b is 0x62,
  // which puts ABC before Abc and abc.
  EXPECT_EQ(ResolveDosPath("aBC"), "ABC");
}

TEST(DosPath, AbsolutePaths) {
  EXPECT_EQ(ResolveDosPath("\\"), "/");
  EXPECT_EQ(ResolveDosPath("\\TMP"), "/tmp");
}

// A relative DOS path from a host directory: the directory is taken as the
// host names it (a backslash in it is no separator), the DOS path's own
// components as ever; an absolute DOS path starts at the root all the same.
TEST(DosPath, StartsFromTheHostDirectoryGiven) {
  TempDir dir;
  // On a POSIX host a backslash is an ordinary character in a name, so this makes one directory
  // called odds\2025.
  dir.Write("odds\\2025/Data/ZO1.QXT", "z");
  dir.Write("odds\\2025/UO1.QXT", "u");
  const std::string base = (dir.path() / "odds\\2025").string();
  EXPECT_EQ(ResolveDosPath(DosPathIn(base, "data\\zo1.qxt")), base + "/Data/ZO1.QXT");
  EXPECT_EQ(ResolveDosPath(DosPathIn(base, "\\TMP")), "/tmp");
  EXPECT_FALSE(ResolveDosPath(DosPathIn(base, "")));
  // The file lies in Data, and a lookup does not go down into subdirectories.
  EXPECT_FALSE(ResolveDosPath(DosPathIn(base, "ZO1.QXT")));
  EXPECT_TRUE(OpenDosFileForReading(DosPathIn(base, "DATA\\ZO1.QXT")).IsOpen());
  EXPECT_EQ(FindDosFiles(DosPathIn(base, "?O*.QXT")), std::vector<std::string>{"UO1.QXT"});
  EXPECT_EQ(FindDosFiles(DosPathIn(base, "data\\?O*.QXT")), std::vector<std::string>{"ZO1.QXT"});
  EXPECT_TRUE(FindDosFiles(DosPathIn(base + "/missing", "?O*.QXT")).empty());
}

TEST(DosPath, CreateKeepsTheNewNameAndReusesAnExistingOne) {
  TempDir dir;
  ScopedCurrentDir inside(dir.path());
  EXPECT_EQ(ResolveDosPathForCreate("debug.txt"), "debug.txt");
  dir.Write("DEBUG.TXT", "");
  EXPECT_EQ(ResolveDosPathForCreate("debug.txt"), "DEBUG.TXT");
  // Just the last component may be new; the directory before it has to exist.
  EXPECT_FALSE(ResolveDosPathForCreate("missing\\debug.txt"));
}

TEST(HostFile, OpensOnlyOrdinaryFiles) {
  TempDir dir;
  dir.Write("file", "abc");
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "sub");
  ScopedCurrentDir inside(dir.path());

  HostFile file = OpenDosFileForReading("FILE");
  ASSERT_TRUE(file.IsOpen());
  char bytes[8] = {};
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 3u);
  EXPECT_FALSE(OpenDosFileForReading("fifo").IsOpen());  // must not block either
  EXPECT_FALSE(OpenDosFileForReading("sub").IsOpen());
  EXPECT_FALSE(OpenDosFileForReading("none").IsOpen());
  EXPECT_FALSE(ReplaceDosFile("fifo", "abc"));
}

}  // namespace
