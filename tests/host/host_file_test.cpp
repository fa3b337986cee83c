#include "host/host_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/fifo_watch.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Even an open that cannot block wakes whoever waits at a FIFO's other end,
// so a FIFO is refused before it is opened, by name or through a link.
TEST(HostFile, NeverOpensAFifo) {
  TempDir dir;
  FifoWatch fifo(dir.path() / "ZO1.QXT");
  std::filesystem::create_symlink("ZO1.QXT", dir.path() / "UO1.QXT");
  ScopedCurrentDir inside(dir.path());

  EXPECT_FALSE(OpenDosFileForReading("ZO1.QXT").IsOpen());
  EXPECT_FALSE(OpenDosFileForReading("zo1.qxt").IsOpen());
  EXPECT_FALSE(OpenDosFileForReading("UO1.QXT").IsOpen());
  EXPECT_FALSE(ReplaceDosFile("ZO1.QXT", "odds"));
  EXPECT_FALSE(fifo.Opened());
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "ZO1.QXT"));
}

std::set<std::string> Names(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0);
  return info.st_mode;
}

// A link at the name is replaced by the file and the file it led to stays as
// it was, whoever's it is and wherever it is.
TEST(FileReplacement, ReplacesALinkAndLeavesItsTarget) {
  TempDir dir;
  TempDir elsewhere;
  elsewhere.Write("secret", "not to be touched\n");
  fs::permissions(elsewhere.path() / "secret", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(elsewhere.path() / "secret", dir.path() / "debug.txt");
  fs::create_symlink(elsewhere.path() / "missing", dir.path() / "dangling.txt");
  ScopedCurrentDir inside(dir.path());

  EXPECT_TRUE(ReplaceDosFile("debug.txt", "list\r\n"));
  EXPECT_TRUE(ReplaceDosFile("DANGLING.TXT", "list\r\n"));  // found whatever the case

  for (const char* name : {"debug.txt", "dangling.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / name))) << name;
    EXPECT_EQ(dir.Read(name), "list\r\n") << name;
  }
  EXPECT_EQ(elsewhere.Read("secret"), "not to be touched\n");
  EXPECT_EQ(ModeOf(elsewhere.path() / "secret") & 0777, 0600u);
  EXPECT_FALSE(fs::exists(elsewhere.path() / "missing"));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"dangling.txt", "debug.txt"}));
}

TEST(FileReplacement, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  struct Case {
    const char* name;
    mode_t mode;
    mode_t kept;
  };
  // A set-id bit is never kept: the new file may have another owner.
  const Case cases[] = {{"private", 0600, 0600}, {"group", 0640, 0640},   {"shared", 0664, 0664},
                        {"run", 0755, 0755},     {"setuid", 04755, 0755}, {"setgid", 02750, 0750}};
  for (const Case& c : cases) {
    dir.Write(c.name, "old");
    ASSERT_EQ(chmod((dir.path() / c.name).c_str(), c.mode), 0);
    FileReplacement file((dir.path() / c.name).string());
    ASSERT_TRUE(file.IsOpen()) << c.name;
    EXPECT_TRUE(file.Write("new"));
    EXPECT_TRUE(file.Commit()) << file.error();
    EXPECT_EQ(dir.Read(c.name), "new");
    EXPECT_EQ(ModeOf(dir.path() / c.name) & 07777, c.kept) << c.name;
  }
  // A new file is made as any other, by the umask.
  const mode_t mask = umask(022);
  {
    FileReplacement file((dir.path() / "new").string());
    EXPECT_TRUE(file.Write("x") && file.Commit());
  }
  umask(mask);
  EXPECT_EQ(ModeOf(dir.path() / "new") & 07777, 0644u);
}

// A file cut short by the disk (here by the size limit), a replacement never
// committed and a name that is a directory: each leaves the old state and no
// temporary file.
TEST(FileReplacement, AFailureChangesNothing) {
  TempDir dir;
  dir.Write("out.csv", "the old output\n");
  fs::create_directory(dir.path() / "sub");
  {
    FileReplacement dropped((dir.path() / "out.csv").string());
    ASSERT_TRUE(dropped.IsOpen());
    EXPECT_TRUE(dropped.Write("never committed"));
  }
  {
    FileReplacement onDirectory((dir.path() / "sub").string());
    EXPECT_FALSE(onDirectory.IsOpen());
    EXPECT_FALSE(onDirectory.Write("x"));
    EXPECT_FALSE(onDirectory.Commit());
    EXPECT_NE(onDirectory.error(), "");
  }
  {
    constexpr rlim_t kLimit = 16;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = kLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    FileReplacement full((dir.path() / "out.csv").string());
    const bool wrote = full.Write(std::string(kLimit * 4, 'x'));
    const bool committed = full.Commit();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(committed);
    EXPECT_NE(full.error().find("cannot be written"), std::string::npos) << full.error();
  }
  EXPECT_EQ(dir.Read("out.csv"), "the old output\n");
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"out.csv", "sub"}));
}

}  // namespace
