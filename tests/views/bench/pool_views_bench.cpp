// The new pools' views on a key, through the program's own key table and the
// terminal renderer, for an 18-horse race with every pool:
//
//   BM_TrifectaTopKey   F3 in the trifecta list (the 4,896 values ordered as
//                       far as the top's page needs, and drawn): the key to
//                       the terminal's bytes
//   BM_TrifectaSorts    the sorting F4 does on a trifecta, there and back
//   BM_KeyBytes/...     the bytes one key of a view sends (bytes), against a
//                       minimal cell diff of the same two screens (floor)
//                       and their ratio (goal: at most 1.1), with how many
//                       double-byte characters the floor sends (double_byte)
//
// COARSE=1 has the renderer draw each changed row from its first change to
// its last, as for the four first pools' views, to compare; DUMP=1 writes
// each key's bytes to stderr.
//
// The minimal cell diff sends only the cells that changed: for each run of
// them a cursor move (or the cells between, where fewer bytes), a colour
// sequence where the colours change, and the characters' bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/main_program.h"
#include "app/main_screen.h"
#include "console/console.h"
#include "console/glyphs.h"
#include "console/keys.h"
#include "console/vga.h"
#include "odds/odds.h"
#include "terminal/output_charset.h"
#include "terminal/term_caps.h"
#include "terminal/terminal_colors.h"
#include "terminal/terminal_renderer.h"
#include "tests/support/scripted_keys.h"

namespace Key = console::Key;

namespace {

constexpr int kHorses = 18;
constexpr int kBrackets = 8;
constexpr double kTrifectaReturn = 0.725;
constexpr double kPairReturn = 0.75;
constexpr const char* kTerm = "xterm-256color";

// Each horse's chance to win, falling with its number's place in a fixed
// shuffle, and the chances of the pools' combinations from them by the
// usual ordering model.
double WinChance(int horse) {
  const int strength = (horse * 7) % kHorses + 1;
  double total = 0.0;
  for (int h = 1; h <= kHorses; ++h) total += 1.0 / ((h * 7) % kHorses + 1);
  return (1.0 / strength) / total;
}

double Rounded(double odds) {
  return std::round(odds * 10.0) / 10.0;
}

void Add(cPoolOdds& pool, int a, int b, int c, double chance, double payout) {
  cComboOdds& combo = pool.combos.emplace_back();
  combo.order = static_cast<std::int16_t>(pool.combos.size());
  combo.numbers = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                   static_cast<std::int16_t>(c)};
  combo.odds = Rounded(payout / chance);
}

std::unique_ptr<cOdds> EveryPoolRace() {
  auto race = std::make_unique<cOdds>();
  race->horseCount = kHorses;
  race->bracketCount = kBrackets;
  for (cPoolOdds* pool : {&race->exacta, &race->trio, &race->trifecta, &race->bracketExacta}) {
    pool->headline.Assign("HEADLINE");
    pool->raceName.Assign("RACE NAME");
    pool->loaded = true;
  }
  for (int a = 1; a <= kHorses; ++a) {
    const double pa = WinChance(a);
    for (int b = 1; b <= kHorses; ++b) {
      if (b == a) continue;
      const double pb = WinChance(b) / (1.0 - pa);
      Add(race->exacta, a, b, 0, pa * pb, kPairReturn);
      for (int c = 1; c <= kHorses; ++c) {
        if (c == a || c == b) continue;
        const double pc = WinChance(c) / (1.0 - pa - WinChance(b));
        Add(race->trifecta, a, b, c, pa * pb * pc, kTrifectaReturn);
        if (a < b && b < c) Add(race->trio, a, b, c, 6.0 * pa * pb * pc, kPairReturn);
      }
    }
  }
  for (int a = 1; a <= kHorses; ++a) {
    for (int b = a + 1; b <= kHorses; ++b) {
      cWideOdds& wide = race->wides.emplace_back();
      wide.order = static_cast<std::int16_t>(race->wides.size());
      wide.first = static_cast<std::int16_t>(a);
      wide.second = static_cast<std::int16_t>(b);
      const double chance = 3.0 * (WinChance(a) + WinChance(b)) * (WinChance(a) + WinChance(b));
      wide.low = Rounded(kPairReturn / chance);
      wide.high = Rounded(1.5 * kPairReturn / chance);
    }
  }
  race->wHeadline.Assign("HEADLINE");
  for (int a = 1; a <= kBrackets; ++a) {
    for (int b = 1; b <= kBrackets; ++b) {
      Add(race->bracketExacta, a, b, 0, 1.0 / (kBrackets * kBrackets) * (1.0 + a * 0.1),
          kPairReturn);
    }
  }
  return race;
}

// The program around the race, its screen drawn, and a renderer that has
// sent the whole first frame.
class Session {
 public:
  Session() : renderer_(Caps(), terminal::OutputCharset::Utf8()) {
    console::ClearScreen();
    DrawMainScreen();
    program_.contentArea = std::make_unique<console::cVGA>(
        1, console::kFirstContentRow, console::kScreenColumns, console::kLastContentRow);
    program_.contentArea->Save();
    program_.race = EveryPoolRace();
    renderer_.Frame(console::ConsoleScreen());
  }

  static terminal::TermCaps Caps() {
    terminal::TermCaps caps;
    std::string whyNot;
    terminal::LoadTermCaps(kTerm, -1, caps, whyNot);
    return caps;
  }

  // A view of a pool for horse 1, as F10 and Enter leave it.
  void Open(ViewMode mode) {
    program_.contentArea->Restore();
    program_.race->selected = 1;
    program_.race->SetMode(mode);
    program_.race->ShowView();
    program_.shown = ShownView::View;
    renderer_.Frame(console::ConsoleScreen());
  }
  void Press(std::int16_t key) { RunKeyCommand(program_, key); }
  // As the program's command loop has the terminal draw it.
  std::string Frame() {
    renderer_.SetFineDiff(ShowsAPoolView(program_) && !std::getenv("COARSE"));
    return renderer_.Frame(console::ConsoleScreen());
  }
  const terminal::TermCaps& caps() const { return renderer_.caps(); }

 private:
  ScriptedKeys keys_;
  ScopedTestPresenter presenter_{keys_};
  MainProgram program_;
  terminal::TerminalRenderer renderer_;
};

// The bytes of a minimal cell diff from one screen to the next, and how many
// of its glyphs are double-byte characters (one of ambiguous width costs the
// renderer a cursor move the diff does not count).
std::size_t MinimalDiff(const console::Screen& before, const console::Screen& after,
                        const terminal::TermCaps& caps, int& doubleByte) {
  doubleByte = 0;
  std::size_t bytes = 0;
  int fg = -1;
  int bg = -1;
  for (int row = 1; row <= console::kScreenRows; ++row) {
    const console::GlyphRow glyphs = console::PairRow(after, row);
    int lastColumn = -1;  // where the last changed glyph ended
    std::size_t between = 0;
    for (const console::Glyph& glyph : glyphs) {
      bool changed = false;
      for (int column = glyph.column; column <= glyph.lastColumn(); ++column) {
        changed = changed || !(before.At(column, row) == after.At(column, row));
      }
      if (!changed) {
        if (lastColumn > 0) between += glyph.utf8.size();
        continue;
      }
      const std::size_t move = caps.MoveTo(row, glyph.column).size();
      bytes += lastColumn > 0 ? std::min(move, between) : move;
      between = 0;
      const terminal::TerminalColors colours =
          terminal::MapColors(glyph.fg, glyph.bg, terminal::kFullColorCount);
      if (colours.fg != fg) bytes += caps.Foreground(colours.fg).size();
      if (colours.bg != bg) bytes += caps.Background(colours.bg).size();
      fg = colours.fg;
      bg = colours.bg;
      bytes += glyph.utf8.size();
      if (glyph.width == 2) ++doubleByte;
      lastColumn = glyph.lastColumn();
    }
  }
  return bytes;
}

void BM_TrifectaTopKey(benchmark::State& state) {
  Session session;
  session.Open(ModeTrifecta);
  std::size_t bytes = 0;
  for (auto _ : state) {
    session.Press(Key::F3);
    bytes = session.Frame().size();
    state.PauseTiming();
    session.Press('1');
    session.Frame();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TrifectaTopKey)->Unit(benchmark::kMicrosecond);

// The sorting F3 and F4 do on a trifecta alone: into popularity order and
// back.
void BM_TrifectaSorts(benchmark::State& state) {
  const std::unique_ptr<cOdds> race = EveryPoolRace();
  race->SetMode(ModeTrifecta);
  for (auto _ : state) {
    race->SortByOdds();
    race->SortByOrder();
    benchmark::DoNotOptimize(race->trifecta.combos.data());
  }
}
BENCHMARK(BM_TrifectaSorts)->Unit(benchmark::kMicrosecond);

// One key in a view, from the view as Open leaves it (with a key before it
// where the key needs one).
void KeyBytes(benchmark::State& state, ViewMode mode, std::int16_t before, std::int16_t key) {
  Session session;
  std::size_t sent = 0;
  std::size_t floor = 0;
  int doubleByte = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session.Open(mode);
    if (before != 0) {
      session.Press(before);
      session.Frame();
    }
    const console::Screen shown = console::ConsoleScreen();
    state.ResumeTiming();
    session.Press(key);
    const std::string frame = session.Frame();
    sent = frame.size();
    if (std::getenv("DUMP")) std::fwrite(frame.data(), 1, frame.size(), stderr);
    state.PauseTiming();
    floor = MinimalDiff(shown, console::ConsoleScreen(), session.caps(), doubleByte);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(sent);
  state.counters["floor"] = static_cast<double>(floor);
  state.counters["double_byte"] = doubleByte;
  state.counters["ratio"] = floor > 0 ? static_cast<double>(sent) / static_cast<double>(floor) : 0;
}

struct ViewKey {
  const char* name;
  std::int16_t before;
  std::int16_t key;
};
constexpr ViewKey kKeys[] = {
    {"digit", 0, '5'},
    {"down", 0, Key::Down},
    {"up", 0, Key::Up},
    {"pgdn", 0, Key::PageDown},
    {"pgup", Key::PageDown, Key::PageUp},
    {"f3", 0, Key::F3},
    {"f3_pgdn", Key::F3, Key::PageDown},
    {"f4", 0, Key::F4},
};
constexpr struct {
  const char* name;
  ViewMode mode;
} kViews[] = {{"exacta", ModeExacta},
              {"trio", ModeTrio},
              {"trifecta", ModeTrifecta},
              {"bracket_exacta", ModeBracketExacta},
              {"wide", ModeWide}};

const bool kRegistered = [] {
  for (const auto& view : kViews) {
    for (const ViewKey& key : kKeys) {
      benchmark::RegisterBenchmark(
          (std::string("BM_KeyBytes/") + view.name + "/" + key.name).c_str(),
          [mode = view.mode, key](benchmark::State& state) {
            KeyBytes(state, mode, key.before, key.key);
          })
          ->Iterations(20);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
