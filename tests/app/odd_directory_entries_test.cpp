// Odd entries: directories, FIFOs and links named like odds files, files that
// change between the scan and the load, a data directory that is none. Each
// FIFO is watched for opens: the program must never open one (a plain open
// would hang, and even one that does not block wakes the other end).

#include <sys/stat.h>

#include "tests/app/odd_files_cases.h"
#include "tests/app/odd_files_session.h"
#include "tests/support/fifo_watch.h"

namespace Key = console::Key;

namespace odd_files {

namespace {

const odds_maker::ZFile kZFile = odds_fixtures::SampleZFile(18);
const odds_maker::UFile kUFile = odds_fixtures::SampleUFile(18, 153);

void WriteRace(Session& s, const std::string& baseName) {
  s.Write("Z" + baseName, odds_maker::ZFileBytes(kZFile));
  s.Write("U" + baseName, odds_maker::UFileBytes(kUFile));
}

}  // namespace

void EntriesThatAreNoOrdinaryFiles() {
  Session s;
  const fs::path& d = s.data;
  WriteRace(s, "O1.QXT");
  s.Write("ZOHALF.QXT", odds_maker::ZFileBytes(kZFile));
  // A directory with a race inside: the search does not go down into it.
  fs::create_directory(d / "ZODIR.QXT");
  s.Write("ZODIR.QXT/ZO2.QXT", odds_maker::ZFileBytes(kZFile));
  // A FIFO of its own race, a FIFO as the U file of a race, a link to one.
  FifoWatch alone(d / "ZOFIFO.QXT");
  FifoWatch partner(d / "UOHALF.QXT");
  fs::create_symlink("ZOFIFO.QXT", d / "UOTOFIFO.QXT");
  // Links that loop, a link to the directory itself, one to nothing.
  fs::create_symlink("ZOLOOP.QXT", d / "ZOLOOP.QXT");
  fs::create_symlink("ZOLOOPB.QXT", d / "ZOLOOPA.QXT");
  fs::create_symlink("ZOLOOPA.QXT", d / "ZOLOOPB.QXT");
  fs::create_symlink(".", d / "ZOSELF.QXT");
  fs::create_symlink("nowhere", d / "ZOGONE.QXT");
  // A link to an ordinary file counts as one.
  fs::create_symlink("UO1.QXT", d / "UOLINK.QXT");

  const int list = s.Press(Key::F9);
  const int first = s.Enter();
  const int firstQuinella = s.Press(Key::F8);
  s.Press(Key::F9);
  s.Press(Key::Down);
  const int link = s.Enter();
  const int linkQuinella = s.Press(Key::F8);
  s.Press(Key::F9);
  s.Repeat(2, Key::Down);
  const int half = s.Enter();
  const int halfQuinella = s.Press(Key::F8);
  s.Run();

  const std::string title = CatalogueTitle(kZFile.header);
  EXPECT_EQ(s.DebugList(), DebugLine(0, "UO1.QXT", title, 1, 1) +
                               DebugLine(1, "UOLINK.QXT", title, 0, 1) +
                               DebugLine(2, "ZOHALF.QXT", title, 1, 0));
  const console::Screen& pickList = s.After(list);
  EXPECT_TRUE(PickListShown(pickList));
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(ListTitle(pickList, row, 47), title) << row;
  EXPECT_EQ(ListTitle(pickList, 8, 47), std::string(47, ' '));

  EXPECT_TRUE(ShowsWinTable(s.After(first)));
  EXPECT_TRUE(ShowsQuinellaListOfOne(s.After(firstQuinella)));
  EXPECT_TRUE(ShowsOnly(s.After(link), kWinPlaceMessage.view()));
  EXPECT_TRUE(ShowsQuinellaListOfOne(s.After(linkQuinella)));
  EXPECT_TRUE(ShowsWinTable(s.After(half)));
  EXPECT_TRUE(ShowsOnly(s.After(halfQuinella), kQuinellaMessage.view()));
  EXPECT_FALSE(alone.Opened());
  EXPECT_FALSE(partner.Opened());
}

void FileChangesBetweenScanAndLoad() {
  // Each change is made while the pick list is shown, after the scan found
  // both files of the race.
  struct Change {
    const char* name;
    std::function<void(const fs::path& data, std::unique_ptr<FifoWatch>& fifo)> make;
    bool zReadable;
    bool uReadable;
  };
  const auto z = [](const fs::path& data) { return data / "ZO1.QXT"; };
  const auto u = [](const fs::path& data) { return data / "UO1.QXT"; };
  const Change changes[] = {
      {"Z file removed", [&](const fs::path& d, auto&) { fs::remove(z(d)); }, false, true},
      {"U file removed", [&](const fs::path& d, auto&) { fs::remove(u(d)); }, true, false},
      {"Z file emptied", [&](const fs::path& d, auto&) { fs::resize_file(z(d), 0); }, false, true},
      {"Z file turned into a FIFO",
       [&](const fs::path& d, auto& fifo) {
         fs::remove(z(d));
         fifo = std::make_unique<FifoWatch>(z(d));
       },
       false, true},
      {"U file turned into a FIFO",
       [&](const fs::path& d, auto& fifo) {
         fs::remove(u(d));
         fifo = std::make_unique<FifoWatch>(u(d));
       },
       true, false},
      {"Z file turned into a link to a FIFO",
       [&](const fs::path& d, auto& fifo) {
         fs::remove(z(d));
         fifo = std::make_unique<FifoWatch>(d / "elsewhere");
         fs::create_symlink("elsewhere", z(d));
       },
       false, true},
      {"Z file turned into a directory",
       [&](const fs::path& d, auto&) {
         fs::remove(z(d));
         fs::create_directory(z(d));
       },
       false, true},
      {"Z file turned into a link loop",
       [&](const fs::path& d, auto&) {
         fs::remove(z(d));
         fs::create_symlink("ZO1.QXT", z(d));
       },
       false, true},
      {"data directory removed", [](const fs::path& d, auto&) { fs::remove_all(d); }, false, false},
      {"data directory turned into a file",
       [](const fs::path& d, auto&) {
         const std::string bytes = odds_maker::ZFileBytes(kZFile);
         fs::remove_all(d);
         std::FILE* file = std::fopen(d.c_str(), "wb");
         std::fwrite(bytes.data(), 1, bytes.size(), file);
         std::fclose(file);
       },
       false, false},
  };
  for (const Change& change : changes) {
    Session s;
    s.label = change.name;
    WriteRace(s, "O1.QXT");
    std::unique_ptr<FifoWatch> fifo;
    bool changed = false;
    s.onRead = [&](const console::Screen& screen, int) {
      if (changed || !PickListShown(screen)) return;
      change.make(s.data, fifo);
      s.DataChangedOnPurpose();
      changed = true;
    };
    s.Press(Key::F9);
    const int load = s.Enter();
    const int quinella = s.Press(Key::F8);
    s.Run();
    SCOPED_TRACE(change.name);
    EXPECT_TRUE(changed);
    if (change.zReadable) {
      EXPECT_TRUE(ShowsWinTable(s.After(load)));
    } else {
      EXPECT_TRUE(ShowsOnly(s.After(load), kWinPlaceMessage.view()));
    }
    if (change.uReadable) {
      EXPECT_TRUE(ShowsQuinellaListOfOne(s.After(quinella)));
    } else {
      EXPECT_TRUE(ShowsOnly(s.After(quinella), kQuinellaMessage.view()));
    }
    if (fifo) {
      EXPECT_FALSE(fifo->Opened());
    }
  }
}

void DataDirectoryIsNoDirectory() {
  struct Kind {
    const char* name;
    std::function<void(Session&, std::unique_ptr<FifoWatch>&)> make;
  };
  const Kind kinds[] = {
      {"an odds file",
       [](Session& s, auto&) {
         s.Write("ZO1.QXT", odds_maker::ZFileBytes(kZFile));
         s.dataDirSetting = (s.data / "ZO1.QXT").string();
       }},
      {"a FIFO",
       [](Session& s, auto& fifo) {
         fifo = std::make_unique<FifoWatch>(s.data / "ZO1.QXT");
         s.dataDirSetting = (s.data / "ZO1.QXT").string();
       }},
      {"a path through a file",
       [](Session& s, auto&) {
         s.Write("ZO1.QXT", odds_maker::ZFileBytes(kZFile));
         s.dataDirSetting = (s.data / "ZO1.QXT" / "data").string();
       }},
      {"missing", [](Session& s, auto&) { s.dataDirSetting = (s.data / "missing").string(); }},
  };
  for (const Kind& kind : kinds) {
    Session s;
    s.label = std::string("data directory is ") + kind.name;
    std::unique_ptr<FifoWatch> fifo;
    kind.make(s, fifo);
    // No race is found: no pick list, an empty list written, the messages.
    const int load = s.Press(Key::F9);
    const int quinella = s.Press(Key::F8);
    const int bracket = s.Press(Key::F7);
    s.Run();
    SCOPED_TRACE(s.label);
    EXPECT_TRUE(fs::exists(s.work / "debug.txt"));
    EXPECT_EQ(s.DebugList(), "");
    EXPECT_TRUE(ShowsOnly(s.After(load), kWinPlaceMessage.view()));
    EXPECT_TRUE(ShowsOnly(s.After(quinella), kQuinellaMessage.view()));
    EXPECT_TRUE(ShowsOnly(s.After(bracket), kBracketMessage.view()));
    if (fifo) {
      EXPECT_FALSE(fifo->Opened());
    }
  }
}

}  // namespace odd_files
