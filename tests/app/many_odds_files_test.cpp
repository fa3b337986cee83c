// A data directory of 100,000 odds files: 50,000 races of two files each.
// List indexes are 16-bit, so the catalogue keeps the first 32,768 races; the
// scan must still complete and the pick list scroll through all of them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "tests/app/odd_files_cases.h"
#include "tests/app/odd_files_session.h"

namespace Key = console::Key;
using console::Screen;

namespace odd_files {

namespace {

constexpr int kRaces = 50000;
constexpr int kListed = 32768;

// The U file of each race the catalogue keeps holds a header whose first
// name part is "R" and the race's number, so every title tells its race: the
// U file comes first in byte order and gives the title. All other files are
// empty, which spares most of the time it takes to make them.
odds_maker::Header HeaderOf(int race) {
  odds_maker::Header header;
  header.name1 = Format("R%05d", race);
  return header;
}

std::string TitleOf(int race) {
  return CatalogueTitle(HeaderOf(race));
}

void WriteRaces(const fs::path& directory) {
  std::string header = odds_maker::HeaderBytes(HeaderOf(0), 0);
  for (int race = 0; race < kRaces; ++race) {
    const std::string number = Format("%05d", race);
    header.replace(49, 5, number);
    const std::string u = (directory / Format("UO%s.QXT", number.c_str())).string();
    const std::string z = (directory / Format("ZO%s.QXT", number.c_str())).string();
    ASSERT_EQ(mknod(z.c_str(), S_IFREG | 0644, 0), 0) << z;
    if (race >= kListed) {
      ASSERT_EQ(mknod(u.c_str(), S_IFREG | 0644, 0), 0) << u;
      continue;
    }
    const int fd = open(u.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << u;
    ASSERT_EQ(write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
    close(fd);
  }
}

// The ten list rows show races `top` to `top` + 9, and the highlight stands in
// list row `highlighted` (5 to 14).
void ExpectList(const Screen& screen, int top, int highlighted) {
  EXPECT_TRUE(PickListShown(screen));
  EXPECT_EQ(HighlightedRow(screen), highlighted);
  for (int row = 5; row <= 14; ++row) {
    EXPECT_EQ(ListTitle(screen, row, 47), TitleOf(top + row - 5)) << "row " << row;
  }
}

}  // namespace

void HundredThousandFiles() {
  Session s;
  s.hashContents = false;
  WriteRaces(s.data);
  if (testing::Test::HasFatalFailure()) return;

  const int opened = s.Press(Key::F9);
  const int down300 = s.Repeat(300, Key::Down);
  const int right = s.Press(Key::Right);
  const int left = s.Press(Key::Left);
  const int up15 = s.Repeat(15, Key::Up);
  // Keys that move nothing: the list is drawn again as it was.
  std::vector<int> still;
  for (const std::int16_t key : {Key::PageDown, Key::PageUp, Key::End, Key::Home}) {
    still.push_back(s.Press(key));
  }
  still.push_back(s.Type('P'));
  still.push_back(s.Type('H'));
  const int toEnd = s.Repeat(kListed - 1 - 285, Key::Down);
  const int pastEnd = s.Repeat(3, Key::Down);
  const int load = s.Enter();
  const int quinella = s.Press(Key::F8);

  std::map<int, Screen> kept;
  for (const int step : {opened, down300, right, left, up15, toEnd, pastEnd, load, quinella}) {
    kept[s.ReadAfter(step)];
  }
  for (const int step : still) kept[s.ReadAfter(step)];
  s.keepScreens = false;
  s.onRead = [&kept](const Screen& screen, int read) {
    if (const auto at = kept.find(read); at != kept.end()) at->second = screen;
  };
  s.Run(std::chrono::seconds(60));
  auto after = [&](int step) -> const Screen& { return kept.at(s.ReadAfter(step)); };

  ExpectList(after(opened), 0, 5);
  ExpectList(after(down300), 291, 14);
  ExpectList(after(right), 292, 14);
  ExpectList(after(left), 292, 13);
  ExpectList(after(up15), 285, 5);
  for (const int step : still) ExpectList(after(step), 285, 5);
  ExpectList(after(toEnd), kListed - 10, 14);
  ExpectList(after(pastEnd), kListed - 10, 14);
  // The last race listed is loaded; its files hold no odds.
  EXPECT_TRUE(ShowsOnly(after(load), kWinPlaceMessage.view()));
  EXPECT_TRUE(ShowsOnly(after(quinella), kQuinellaMessage.view()));

  // The list written holds the races that the catalogue keeps, both files
  // of each found.
  std::istringstream lines(s.DebugList());
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    const std::string expected = Format("%d,UO%05d.QXT,", count, count) + TitleOf(count) + ",1,1\r";
    if (line != expected) {
      ADD_FAILURE() << "line " << count << ": " << line;
      break;
    }
    ++count;
  }
  EXPECT_EQ(count, kListed);
  testing::Test::RecordProperty("seconds", std::to_string(s.seconds));
}

}  // namespace odd_files
