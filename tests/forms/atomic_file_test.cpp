// A race's files go into place whole or not at all: when any of them cannot
// be prepared, the old files stay byte for byte and no temporary file is
// left. Names are found in any case; a replaced file keeps its mode and
// owner; temporary files a killed writer left are removed, held ones kept.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forms/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace {

using odds_io::FileToWrite;
using odds_io::RaceFileWriter;
using odds_io::WriteFailure;
namespace fs = std::filesystem;

// AnyTemporary compares names with this prefix, while the leftovers test spells it out in its file
// names; all of them have to match the prefix the writer uses.
constexpr std::string_view kTempPrefix = ".tarvex-odds-";
const std::string kOldZ = "old Z file";
// Must not be empty: the first test takes an empty string to mean that there was no regular U file
// to compare afterwards.
const std::string kOldU = "old U file, a little longer";
const std::string kNewZ = "new Z";
// Longer than the file size limit the full-disk case sets, the Z file not.
const std::string kNewU(4096, 'u');
// In bytes. The 5 bytes of kNewZ fit and the 4096 of kNewU do not, so the limit stops the race at
// its second file and not at its first.
constexpr rlim_t kFileSizeLimit = 1024;

// The Z file stands first, so a case that spoils only the U file fails on the second entry, with
// the Z file there to be wrongly replaced.
std::vector<FileToWrite> NewRace() {
  return {{"ZO0511.QXT", kNewZ}, {"UO0511.QXT", kNewU}};
}

// Every name in the directory.
std::set<std::string> Names(const TempDir& dir) {
  // A set, because directory_iterator gives entries in no fixed order. Hidden names and
  // subdirectories are included; "." and ".." are not.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Looks at names alone, so a directory with the prefix counts as well as a file.
bool AnyTemporary(const TempDir& dir) {
  for (const std::string& name : Names(dir)) {
    if (name.starts_with(kTempPrefix)) return true;
  }
  return false;
}

struct StatInfo {
  mode_t mode;
  uid_t uid;
  gid_t gid;
};

// Describes the entry itself and not what a link points to. The mask drops the file type and keeps
// the permission, set-id and sticky bits, so the mode compares directly with values such as 0600.
// A failed lstat is reported but does not stop the caller, which then gets zeros.
StatInfo StatOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return {static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
}

// The test calls these in the order arrange, write, restore, and looks at the directory only after
// restore. A case that arrange turns down still has its restore run.
struct UnpreparableCase {
  const char* what;
  // Sets the directory up after the old Z file is written; false to skip
  // (the case cannot be made here).
  std::function<bool(const TempDir&)> arrange;
  // Runs the write, under whatever the case needs.
  std::function<std::optional<WriteFailure>(RaceFileWriter&)> write;
  // Puts things back before the directory is looked at.
  std::function<void(const TempDir&)> restore;
};

// Replacing is allowed, so the old files are no ground for a kExists refusal and the failure has
// to come from preparing the new ones.
std::optional<WriteFailure> PlainWrite(RaceFileWriter& writer) {
  std::vector<std::string> notes;
  return writer.Write(NewRace(), true, notes);
}

TEST(RaceFileWriterTest, ARaceWhoseSecondFileCannotBePreparedLeavesEveryOldFileAsItWas) {
  const std::vector<UnpreparableCase> cases = {
      {"a directory in the U file's place",
       [](const TempDir& dir) {
         // With no regular U file here the test has no old U bytes to compare; the unchanged set
         // of names then shows that the directory is still there.
         fs::create_directory(dir.path() / "UO0511.QXT");
         return true;
       },
       PlainWrite, [](const TempDir&) {}},
      {"a directory in the U file's place under another case",
       [](const TempDir& dir) {
         dir.Write("UO0511.QXT", kOldU);
         // Needs a file system that tells case apart, as the regular file and the directory must
         // be two entries.
         fs::create_directory(dir.path() / "uo0511.qxt");
         return true;
       },
       PlainWrite, [](const TempDir&) {}},
      {"the U file's write fails as on a full disk",
       [](const TempDir& dir) {
         dir.Write("UO0511.QXT", kOldU);
         return true;
       },
       [](RaceFileWriter& writer) {
         rlimit saved{};
         getrlimit(RLIMIT_FSIZE, &saved);
         // The copy keeps the hard limit and only the soft one is lowered. An unprivileged process
         // may raise its soft limit again up to the hard one, which is what makes the later
         // restore possible.
         rlimit small = saved;
         small.rlim_cur = kFileSizeLimit;
         // By default this signal ends the process; ignored, the write past the limit returns an
         // error that the writer can report. It is ignored before the limit drops and put back
         // after the limit is lifted, so no oversized write meets the default action.
         const auto previous = std::signal(SIGXFSZ, SIG_IGN);
         setrlimit(RLIMIT_FSIZE, &small);
         std::optional<WriteFailure> failure = PlainWrite(writer);
         // The limit holds for the whole process, so it is lifted before the checks run and the
         // test program writes anything to files of its own.
         setrlimit(RLIMIT_FSIZE, &saved);
         std::signal(SIGXFSZ, previous);
         return failure;
       },
       [](const TempDir&) {}},
      {"a read-only directory",
       [](const TempDir& dir) {
         dir.Write("UO0511.QXT", kOldU);
         // Without the write permission no entry can be created or renamed here, while read and
         // execute still let the old files be listed and opened. When access finds the directory
         // writable even so, the lambda returns false and the case is skipped.
         fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
         // Root writes there all the same.
         return access(dir.str().c_str(), W_OK) != 0;
       },
       PlainWrite, [](const TempDir& dir) { fs::permissions(dir.path(), fs::perms::owner_all); }},
  };
  for (const UnpreparableCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    dir.Write("ZO0511.QXT", kOldZ);
    if (!c.arrange(dir)) {
      // A skipped case may already have changed the directory's mode, so it is put back on this
      // path too.
      c.restore(dir);
      std::cout << "skipped (cannot be made as this user): " << c.what << '\n';
      continue;
    }
    // Taken before the writer is built, so the comparison below covers what its constructor does
    // as well as the write.
    const std::set<std::string> before = Names(dir);
    const std::string oldU =
        fs::is_regular_file(dir.path() / "UO0511.QXT") ? dir.Read("UO0511.QXT") : std::string();
    RaceFileWriter writer(dir.str());
    const std::optional<WriteFailure> failure = c.write(writer);
    // Comes before the first ASSERT, which leaves the test at once when it fails and would
    // otherwise leave the directory read-only.
    c.restore(dir);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, WriteFailure::Kind::kCannotWrite);
    EXPECT_FALSE(failure->changed);
    EXPECT_EQ(dir.Read("ZO0511.QXT"), kOldZ);
    if (!oldU.empty()) {
      EXPECT_EQ(dir.Read("UO0511.QXT"), oldU);
    }
    // Catches more than temporary files: a U file newly made or an entry gone would show here too.
    EXPECT_EQ(Names(dir), before);
    EXPECT_FALSE(AnyTemporary(dir));
  }
}

TEST(RaceFileWriterTest, ANameInAnotherCaseIsTheRacesFile) {
  // One taken name refuses the whole race: in the first case the U name is free, yet the directory
  // afterwards holds no U file.
  struct Case {
    const char* what;
    std::vector<std::string> existing;  // each holds "old"
    bool replace;
    bool refused;
    // The directory afterwards: name -> bytes.
    std::map<std::string, std::string> after;
  };
  const std::vector<Case> cases = {
      {"lower case, without --force: refused",
       {"zo0511.qxt"},
       false,
       true,
       {{"zo0511.qxt", "old"}}},
      {"mixed case, without --force: refused",
       {"Zo0511.Qxt", "UO0511.QXT"},
       false,
       true,
       {{"Zo0511.Qxt", "old"}, {"UO0511.QXT", "old"}}},
      {"lower case, with --force: replaced, under the race's name",
       {"zo0511.qxt"},
       true,
       false,
       {{"ZO0511.QXT", kNewZ}, {"UO0511.QXT", kNewU}}},
      {"the race's own name and two in other cases, with --force: one file of each kind",
       {"ZO0511.QXT", "zo0511.qxt", "Zo0511.qXt", "uo0511.QXT"},
       true,
       false,
       {{"ZO0511.QXT", kNewZ}, {"UO0511.QXT", kNewU}}},
      {"another race's file is no one's variant",
       {"zo0512.qxt"},
       false,
       false,
       {{"zo0512.qxt", "old"}, {"ZO0511.QXT", kNewZ}, {"UO0511.QXT", kNewU}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    for (const std::string& name : c.existing) dir.Write(name, "old");
    RaceFileWriter writer(dir.str());
    std::vector<std::string> notes;
    const std::optional<WriteFailure> failure = writer.Write(NewRace(), c.replace, notes);
    EXPECT_EQ(failure.has_value(), c.refused);
    if (failure) {
      EXPECT_EQ(failure->kind, WriteFailure::Kind::kExists);
    }
    EXPECT_TRUE(notes.empty());
    // Names and bytes are compared in one go, so a variant left beside the new file fails the case
    // just as wrong contents do.
    std::map<std::string, std::string> after;
    for (const std::string& name : Names(dir)) after[name] = dir.Read(name);
    EXPECT_EQ(after, c.after);
  }
}

TEST(RaceFileWriterTest, ARaceNamedTwiceInOneRunInAnotherCaseIsFoundToo) {
  // The second race's names differ only in case from files this writer made
  // itself, after its look at the directory.
  const TempDir dir;
  // Built while the directory is empty and used for all five writes, so what it knows of the first
  // two files can't come from its construction.
  RaceFileWriter writer(dir.str());
  std::vector<std::string> notes;
  ASSERT_FALSE(writer.Write({{"Zo0511.qxt", "first"}}, false, notes));
  ASSERT_FALSE(writer.Write({{"ZO0512.QXT", "first"}}, false, notes));
  EXPECT_TRUE(writer.Write({{"ZO0511.QXT", "second"}}, false, notes));
  EXPECT_TRUE(writer.Write({{"zo0512.qxt", "second"}}, false, notes));
  // Two earlier writes put Zo0511.qxt in place and were refused over it; this one removes that
  // spelling and leaves its own.
  ASSERT_FALSE(writer.Write({{"zO0511.QXT", "third"}}, true, notes));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"zO0511.QXT", "ZO0512.QXT"}));
  EXPECT_EQ(dir.Read("zO0511.QXT"), "third");
}

TEST(RaceFileWriterTest, AReplacedFileKeepsItsModeAndOwnerAndANewOneIsReadable) {
  // Another user's file where the process may give files away (root).
  constexpr uid_t kOtherUser = 1234;
  // Both ids are plain numbers to chown, so no such user or group has to exist.
  constexpr gid_t kOtherGroup = 1234;
  const bool root = geteuid() == 0;
  for (const std::string name : {"ZO0511.QXT", "zo0511.qxt"}) {
    SCOPED_TRACE(name);
    const TempDir dir;
    dir.Write(name, kOldZ);
    const fs::path old = dir.path() / name;
    // 0600 differs from the 0644 a new file gets below, so a mode carried over can be told from a
    // default one.
    chmod(old.c_str(), 0600);
    if (root) {
      ASSERT_EQ(chown(old.c_str(), kOtherUser, kOtherGroup), 0);
    }
    const StatInfo before = StatOf(old);

    // The mask belongs to the process and varies with the environment. Fixed at 022 it turns 0666
    // into the 0644 expected of the new U file, and it is put back right after the write.
    const mode_t mask = umask(022);
    RaceFileWriter writer(dir.str());
    std::vector<std::string> notes;
    EXPECT_FALSE(writer.Write(NewRace(), true, notes));
    umask(mask);

    // Looked up under the race's own name in both rounds; in the second the mode and owner have to
    // come over from zo0511.qxt.
    const StatInfo after = StatOf(dir.path() / "ZO0511.QXT");
    EXPECT_EQ(dir.Read("ZO0511.QXT"), kNewZ);
    EXPECT_EQ(after.mode, 0600u);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.gid, before.gid);
    EXPECT_EQ(StatOf(dir.path() / "UO0511.QXT").mode, 0644u);
  }
}

TEST(RaceFileWriterTest, AReplacedLinkIsReplacedItsTargetUntouched) {
  const TempDir dir;
  const TempDir elsewhere;
  elsewhere.Write("target", kOldZ);
  fs::create_symlink(elsewhere.path() / "target", dir.path() / "ZO0511.QXT");
  RaceFileWriter writer(dir.str());
  std::vector<std::string> notes;
  EXPECT_FALSE(writer.Write(NewRace(), true, notes));
  // Reading ZO0511.QXT would give the new bytes even if they had been written through the link, so
  // the entry's type and the target's bytes are checked as well.
  EXPECT_FALSE(fs::is_symlink(dir.path() / "ZO0511.QXT"));
  EXPECT_EQ(dir.Read("ZO0511.QXT"), kNewZ);
  EXPECT_EQ(elsewhere.Read("target"), kOldZ);
}

TEST(RaceFileWriterTest, TemporaryFilesNoOneHoldsAreRemovedHeldOnesKept) {
  const TempDir dir;
  dir.Write(".tarvex-odds-left01", "from an import that was killed");
  dir.Write(".tarvex-odds-left02", "another");
  dir.Write(".tarvex-odds-held01", "from an import that runs");
  dir.Write(".hidden", "someone else's");
  dir.Write("ZO0501.QXT", kOldZ);
  // Carries the prefix but is a directory, so it has to stay and not be counted.
  fs::create_directory(dir.path() / ".tarvex-odds-adir01");
  // Held by another open file description, as another process would.
  const int held = open((dir.path() / ".tarvex-odds-held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  // Construction alone does the removing; no race is written in this test.
  const RaceFileWriter writer(dir.str());
  // Closing gives up the lock, so it must not happen before the writer has been built.
  close(held);

  EXPECT_EQ(writer.removedLeftovers(), 2u);
  EXPECT_EQ(Names(dir), (std::set<std::string>{".tarvex-odds-held01", ".tarvex-odds-adir01",
                                               ".hidden", "ZO0501.QXT"}));
}

}  // namespace
