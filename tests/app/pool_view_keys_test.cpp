#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "tests/app/program_run.h"
#include "tests/support/odds_fixtures.h"

namespace Key = console::Key;

namespace {

// Race O1's trifecta file: 4,896 triples, odds rising with their reading
// order from `lowest`.
void WriteTrifecta(ProgramRun& run, double lowest) {
  odds_maker::CombinationFile file;
  file.pool = oddsfile::Pool::Trifecta;
  file.header.horseCount = 18;
  for (int a = 1; a <= 18; ++a) {
    for (int b = 1; b <= 18; ++b) {
      for (int c = 1; c <= 18; ++c) {
        if (a == b || b == c || a == c) continue;
        const double odds = lowest + 0.1 * static_cast<double>(file.records.size());
        file.records.push_back({a, b, c, odds, 0.0, odds_maker::Status::Given});
      }
    }
  }
  run.dir.Write("data/SO1.QXT", odds_maker::CombinationFileBytes(file));
}

// Race O1 of 18 horses with a whole trifecta file.
void AddTrifectaRace(ProgramRun& run) {
  run.AddZFile("ZO1.QXT", odds_fixtures::SampleZFile(18));
  run.AddUFile("UO1.QXT", odds_fixtures::SampleUFile(18, 153));
  WriteTrifecta(run, 10.0);
}

// Where the page stands, as the key line's end says ("頁   2/8"), and what
// the caption over the left column says.
std::string PageOf(const console::Screen& screen) {
  const std::string row = ProgramRun::Row(screen, 24);
  const std::size_t at = row.rfind("頁");
  return at == std::string::npos ? "" : row.substr(at);
}
std::string CaptionOf(const console::Screen& screen) {
  const std::string row = ProgramRun::Row(screen, 4);
  return row.substr(0, row.find("  ", 5));
}

// The keys of a trifecta view through the program's key table: the list's
// pages and the top's are kept apart, each way into the list starts on its
// first page, and a new reading keeps the page on screen.
TEST(PoolViewKeys, ListAndTopPagesThroughTheKeyTable) {
  ProgramRun run;
  AddTrifectaRace(run);
  // F10 lists 3連単 alone.
  run.keys.Press(Key::F9).Type("\r").Press(Key::F10).Type("\r");
  struct Step {
    const char* what;
    std::int16_t key;
    const char* page;
    const char* caption;
  };
  const Step steps[] = {
      {"PgDn", Key::PageDown, "頁   2/8", "     1着 1番"},
      {"F3", Key::F3, "頁   1/164", "     人気上位組み合わせ"},
      {"PgDn in the top", Key::PageDown, "頁   2/164", "     人気上位組み合わせ"},
      {"a new reading", Key::FilesChanged, "頁   2/164", "     人気上位組み合わせ"},
      {"PgUp", Key::PageUp, "頁   1/164", "     人気上位組み合わせ"},
      {"PgUp on the first", Key::PageUp, "頁   1/164", "     人気上位組み合わせ"},
      {"F4 back to the list", Key::F4, "頁   1/8", "     1着 1番"},
      {"PgDn in popularity order", Key::PageDown, "頁   2/8", "     1着 1番"},
      {"another horse", '5', "頁   1/8", "     1着 5番"},
      {"F3 again", Key::F3, "頁   1/164", "     人気上位組み合わせ"},
      {"PgDn", Key::PageDown, "頁   2/164", "     人気上位組み合わせ"},
      {"Up", Key::Up, "頁   1/8", "     1着 4番"},
  };
  for (const Step& step : steps) run.keys.Value(step.key);
  // The new reading comes once the top's second page is on screen.
  bool changed = false;
  run.beforeRead = [&](std::size_t) {
    if (!changed && PageOf(console::ConsoleScreen()) == "頁   2/164") {
      WriteTrifecta(run, 20.0);
      odds_maker::UFile quinellas = odds_fixtures::SampleUFile(18, 153);
      quinellas.quinellas.front().odds += 1.0;
      run.AddUFile("UO1.QXT", quinellas);
      changed = true;
    }
  };
  run.Run();
  ASSERT_TRUE(changed);
  // The screen before the read after each step's key.
  const std::size_t first = run.reads() - 1 - std::size(steps);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    const console::Screen& shown = run.Before(first + i + 1);
    EXPECT_EQ(PageOf(shown), steps[i].page);
    EXPECT_EQ(CaptionOf(shown), steps[i].caption);
  }
  // The new reading's odds are the ones on screen.
  EXPECT_NE(ProgramRun::Row(run.Before(first + 4), 6), ProgramRun::Row(run.Before(first + 3), 6));
}

}  // namespace
