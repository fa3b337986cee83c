#include "host/host_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fifo_watch.h"
#include "tests/support/temp_dir.h"

namespace {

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
  EXPECT_FALSE(CreateDosFile("ZO1.QXT").IsOpen());
  EXPECT_FALSE(fifo.Opened());
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "ZO1.QXT"));
}

}  // namespace
