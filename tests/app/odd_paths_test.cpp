// Long paths and odd names. Paths are built in 256-byte buffers: a path that
// would not fit must count as a file that cannot be opened, never be cut, since
// a cut path names another file. Each such case keeps a decoy under the name
// the cut would give, so reading the wrong file shows.

#include "tests/app/odd_files_cases.h"
#include "tests/app/odd_files_session.h"

namespace Key = console::Key;

namespace odd_files {

namespace {

const odds_maker::ZFile kZFile = odds_fixtures::SampleZFile(18);
const odds_maker::UFile kUFile = odds_fixtures::SampleUFile(18, 153);

// A race that shows other odds than the fixture's, with another title.
odds_maker::ZFile DecoyZFile() {
  odds_maker::ZFile file = odds_fixtures::SampleZFile(3);
  file.header.place = "中山";
  file.header.name1 = "おとり";
  for (auto& horse : file.horses) horse.win += 100;
  return file;
}
odds_maker::UFile DecoyUFile() {
  odds_maker::UFile file = odds_fixtures::SampleUFile(3, 3);
  file.header.place = "中山";
  for (auto& pair : file.quinellas) pair.odds += 100;
  return file;
}

// A directory under `base` whose path is exactly `length` bytes, made of
// several levels since one name holds at most 255 bytes.
fs::path DirectoryOfLength(const fs::path& base, std::size_t length) {
  std::string path = base.string();
  char letter = 'a';
  while (path.size() < length) {
    // Levels of 60 bytes, then one that takes the rest (at least 20).
    const std::size_t room = length - path.size() - 1;
    const std::size_t name = room > 80 ? 60 : room;
    path += "/" + std::string(name, letter++);
  }
  fs::create_directories(path);
  return path;
}

}  // namespace

void LongestDataDirectoryAndPathsPast255Bytes() {
  // The longest directory the settings line can give. With it, "ZO1.QXT"
  // makes a path of exactly 255 bytes; "ZO12.QXT" one of 256, which would be
  // cut to the decoy "ZO12.QX". The search path stays within the limit.
  Session s;
  const fs::path deep = DirectoryOfLength(s.data, 247);
  ASSERT_EQ(deep.string().size(), 247u);
  s.dataDirSetting = deep.string();
  const fs::path inDeep = fs::relative(deep, s.data);
  s.Write(inDeep / "ZO1.QXT", odds_maker::ZFileBytes(kZFile));
  s.Write(inDeep / "UO1.QXT", odds_maker::UFileBytes(kUFile));
  s.Write(inDeep / "ZO12.QXT", odds_maker::ZFileBytes(kZFile));
  s.Write(inDeep / "UO12.QXT", odds_maker::UFileBytes(kUFile));
  s.Write(inDeep / "ZO12.QX", odds_maker::ZFileBytes(DecoyZFile()));
  s.Write(inDeep / "UO12.QX", odds_maker::UFileBytes(DecoyUFile()));

  const int list = s.Press(Key::F9);
  const int fits = s.Enter();
  const int fitsQuinella = s.Press(Key::F8);
  s.Press(Key::F9);
  const int longer = s.Press(Key::Down);
  const int tooLong = s.Enter();
  const int tooLongQuinella = s.Press(Key::F8);
  const int tooLongBracket = s.Press(Key::F7);
  s.Run();

  // The 255-byte path is read; the 256-byte one is a file that cannot be
  // opened: listed, with an empty title, and loading it loads nothing.
  const std::string title = CatalogueTitle(kZFile.header);
  EXPECT_EQ(s.DebugList(),
            DebugLine(0, "UO1.QXT", title, 1, 1) + DebugLine(1, "UO12.QXT", "", 1, 1));
  EXPECT_EQ(ListTitle(s.After(list), 5, 47), title);
  EXPECT_EQ(Bytes(s.After(longer), 7, 6, 48), ">" + std::string(47, ' '));
  EXPECT_TRUE(ShowsWinTable(s.After(fits)));
  EXPECT_TRUE(ShowsQuinellaListOfOne(s.After(fitsQuinella)));
  EXPECT_TRUE(ShowsOnly(s.After(tooLong), kWinPlaceMessage.view()));
  EXPECT_TRUE(ShowsOnly(s.After(tooLongQuinella), kQuinellaMessage.view()));
  EXPECT_TRUE(ShowsOnly(s.After(tooLongBracket), kBracketMessage.view()));
}

void NamesThatAreNotUtf8OrHoldABackslash() {
  // Names of Shift-JIS bytes, bytes that are no text at all, and a backslash,
  // which no DOS path can address: "ZO1\A.QXT" joined to the directory names
  // the decoy "A.QXT" in a directory "ZO1". "ZOソ.QXT" has a backslash as the
  // trail byte of its one character and is passed over for the same reason.
  const std::string sjisName = "O\x83\x65\x83\x58.QXT";  // "Oテス.QXT"
  const std::string binaryName = "ZO\xff\xfe\x01.QXT";
  // The data directory's own name is in Shift-JIS ("データ") or in UTF-8.
  for (const std::string directory : {"\x83\x66\x81\x5b\x83\x5e", "データ"}) {
    Session s;
    s.label = "data directory " + directory;
    fs::create_directory(s.data / directory);
    s.dataDirSetting = (s.data / directory).string();
    const fs::path d = directory;
    s.Write(d / ("Z" + sjisName), odds_maker::ZFileBytes(kZFile));
    s.Write(d / ("U" + sjisName), odds_maker::UFileBytes(kUFile));
    s.Write(d / binaryName, odds_maker::ZFileBytes(kZFile));
    s.Write(d / "ZO1\\A.QXT", odds_maker::ZFileBytes(kZFile));
    s.Write(d / "UO1\\A.QXT", odds_maker::UFileBytes(kUFile));
    s.Write(d / "ZO1" / "A.QXT", odds_maker::ZFileBytes(DecoyZFile()));
    s.Write(d / "UO1" / "A.QXT", odds_maker::UFileBytes(DecoyUFile()));
    s.Write(d / "ZO\x83\x5c.QXT", odds_maker::ZFileBytes(kZFile));

    const int list = s.Press(Key::F9);
    const int sjis = s.Enter();
    const int sjisQuinella = s.Press(Key::F8);
    s.Press(Key::F9);
    s.Press(Key::Down);
    const int binary = s.Enter();
    const int binaryQuinella = s.Press(Key::F8);
    s.Run();

    SCOPED_TRACE(s.label);
    const std::string title = CatalogueTitle(kZFile.header);
    EXPECT_EQ(s.DebugList(),
              DebugLine(0, "U" + sjisName, title, 1, 1) + DebugLine(1, binaryName, title, 1, 0));
    EXPECT_EQ(ListTitle(s.After(list), 6, 47), title);
    EXPECT_EQ(ListTitle(s.After(list), 7, 47), std::string(47, ' '));
    EXPECT_TRUE(ShowsWinTable(s.After(sjis)));
    EXPECT_TRUE(ShowsQuinellaListOfOne(s.After(sjisQuinella)));
    EXPECT_TRUE(ShowsWinTable(s.After(binary)));
    EXPECT_TRUE(ShowsOnly(s.After(binaryQuinella), kQuinellaMessage.view()));
  }
}

}  // namespace odd_files
