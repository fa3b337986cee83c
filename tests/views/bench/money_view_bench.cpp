// The money view (F11) of an 18-horse race with every pool and its totals,
// through the program's own key table and the terminal renderer, with a
// first reading and one before kept:
//
//   BM_MoneyKey/0   F11 from the win table: the key to the terminal's bytes
//   BM_MoneyKey/1   PgDn, the second page (every exacta, trio and trifecta
//                   combination's new money, the top ten of each)
//   BM_MoneyKey/2   PgUp, back to the first
//   BM_MoneyNewReading  what a new reading adds with the view open: the
//                   reading before kept, the big bets looked for (--bell),
//                   the view drawn again and its bytes; the files' reading
//                   itself is race_load_bench's BM_ReadAgainWithEveryPool
//
// The goal of a key is 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/main_program.h"
#include "app/main_screen.h"
#include "app/race_money.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/vga.h"
#include "odds/odds.h"
#include "settings/settings.h"
#include "terminal/output_charset.h"
#include "terminal/term_caps.h"
#include "terminal/terminal_renderer.h"
#include "tests/support/scripted_keys.h"

namespace Key = console::Key;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHorses = 18;
constexpr const char* kTerm = "xterm-256color";
constexpr std::int64_t kWinTotal = 1'500'000'000;
constexpr std::int64_t kPoolTotal = 3'000'000'000;
// From one reading to the next every pool grows by a hundredth, and every
// seventh combination shortens.
constexpr double kGrowth = 1.01;
constexpr int kShortened = 7;

void AddCombo(cPoolOdds& pool, int a, int b, int c) {
  cComboOdds& combo = pool.combos.emplace_back();
  combo.order = static_cast<std::int16_t>(pool.combos.size());
  combo.numbers = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                   static_cast<std::int16_t>(c)};
  combo.odds = 2.0 + 0.1 * static_cast<double>(pool.combos.size());
}

// A reading of the race: the later one shorter on a few combinations, its
// totals grown.
std::unique_ptr<cOdds> Reading(bool later) {
  auto race = std::make_unique<cOdds>();
  race->horseCount = kHorses;
  race->bracketCount = 8;
  race->zHeadline.Assign("HEADLINE");
  race->zRaceName.Assign("RACE NAME");
  for (int i = 0; i < kHorses; ++i) {
    cOddsType1& horse = *race->horses[static_cast<std::size_t>(i)];
    horse.order = static_cast<std::int16_t>(i + 1);
    horse.number = static_cast<std::int16_t>(i + 1);
    horse.win = 2.0 + 3.0 * i;
  }
  for (int a = 1; a <= kHorses; ++a) {
    for (int b = 1; b <= kHorses; ++b) {
      if (b == a) continue;
      AddCombo(race->exacta, a, b, 0);
      for (int c = 1; c <= kHorses; ++c) {
        if (c == a || c == b) continue;
        AddCombo(race->trifecta, a, b, c);
        if (a < b && b < c) AddCombo(race->trio, a, b, c);
      }
    }
  }
  for (cPoolOdds* pool : {&race->exacta, &race->trio, &race->trifecta}) pool->loaded = true;
  const double growth = later ? kGrowth : 1.0;
  race->totals[static_cast<std::size_t>(oddsfile::Pool::Win)] =
      static_cast<std::int64_t>(kWinTotal * growth);
  for (const oddsfile::Pool pool :
       {oddsfile::Pool::Exacta, oddsfile::Pool::Trio, oddsfile::Pool::Trifecta}) {
    race->totals[static_cast<std::size_t>(pool)] = static_cast<std::int64_t>(kPoolTotal * growth);
  }
  if (later) {
    for (int i = 0; i < kHorses; i += kShortened)
      race->horses[static_cast<std::size_t>(i)]->win *= 0.9;
    for (cPoolOdds* pool : {&race->exacta, &race->trio, &race->trifecta}) {
      for (std::size_t i = 0; i < pool->combos.size(); i += kShortened) pool->combos[i].odds *= 0.9;
    }
  }
  return race;
}

// The program around the race with its win table drawn, and a renderer
// that has sent the whole frame.
class Session {
 public:
  Session() : renderer_(Caps(), terminal::OutputCharset::Utf8()) {
    console::ClearScreen();
    DrawMainScreen();
    program_.contentArea = std::make_unique<console::cVGA>(
        1, console::kFirstContentRow, console::kScreenColumns, console::kLastContentRow);
    program_.contentArea->Save();
    program_.settings = std::make_unique<settings::cEnv>();
    program_.settings->hasM = 1;
    program_.bell = true;
    program_.race = Reading(false);
    spare_ = Reading(true);
    // Two readings seen before the one shown.
    NewReading();
    NewReading();
    Press(Key::F5);
    Frame();
  }

  static terminal::TermCaps Caps() {
    terminal::TermCaps caps;
    std::string whyNot;
    terminal::LoadTermCaps(kTerm, -1, caps, whyNot);
    return caps;
  }

  void Press(std::int16_t key) { RunKeyCommand(program_, key); }
  std::size_t Frame() { return renderer_.Frame(console::ConsoleScreen()).size(); }
  // The other reading in the place of the one shown, as ReadRaceAgain puts
  // it there once read.
  void NewReading() {
    std::swap(program_.race, spare_);
    TakeMoneyReading(program_);
    RedrawShownView(program_);
  }

 private:
  ScriptedKeys keys_;
  ScopedTestPresenter presenter_{keys_};
  MainProgram program_;
  std::unique_ptr<cOdds> spare_;
  terminal::TerminalRenderer renderer_;
};

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void BM_MoneyKey(benchmark::State& state) {
  struct Step {
    std::int16_t before;  // untimed: the screen the key is pressed on
    std::int16_t key;
  };
  constexpr Step kSteps[] = {
      {Key::F5, Key::F11}, {Key::PageUp, Key::PageDown}, {Key::PageDown, Key::PageUp}};
  const Step step = kSteps[state.range(0)];
  Session session;
  session.Press(Key::F11);
  session.Frame();
  std::size_t bytes = 0;
  for (auto _ : state) {
    session.Press(step.before);
    session.Frame();
    const Clock::time_point start = Clock::now();
    session.Press(step.key);
    bytes = session.Frame();
    state.SetIterationTime(Seconds(Clock::now() - start));
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MoneyKey)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MoneyNewReading(benchmark::State& state) {
  Session session;
  session.Press(Key::F11);
  if (state.range(0) == 1) session.Press(Key::PageDown);
  session.Frame();
  std::size_t bytes = 0;
  for (auto _ : state) {
    session.NewReading();
    bytes = session.Frame();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
// 0: the first page shown, 1: the second.
BENCHMARK(BM_MoneyNewReading)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
