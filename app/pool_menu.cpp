#include "app/pool_menu.h"

#include <array>
#include <memory>
#include <string>

#include "app/dialog.h"
#include "app/main_program.h"
#include "app/viewer_files.h"
#include "catalog/odds_file_entry.h"
#include "console/console.h"
#include "console/keys.h"
#include "oddsfile/pool_table.h"
#include "text/cp932_text.h"
#include "text/sjis_literal.h"

namespace {

struct MenuPool {
  oddsfile::Pool pool;
  ViewMode mode;
};

// In the order the menu lists them.
constexpr std::array kMenuPools = {
    MenuPool{oddsfile::Pool::Exacta, ModeExacta},
    MenuPool{oddsfile::Pool::Wide, ModeWide},
    MenuPool{oddsfile::Pool::Trio, ModeTrio},
    MenuPool{oddsfile::Pool::Trifecta, ModeTrifecta},
    MenuPool{oddsfile::Pool::BracketExacta, ModeBracketExacta},
};

// From where the pick list stands, as wide as the views' keys need and as
// high as its pools. The keys are named as the help panel names them.
constexpr std::int16_t kMenuLeft = 5;
constexpr std::int16_t kMenuTop = 4;
constexpr std::int16_t kMenuRight = 69;

constexpr auto kMenuKeys = text::ToSjis("{Enter}:表示 {Esc}:戻る");
constexpr auto kViewKeys =
    text::ToSjis("0-9 {UP}{DOWN}:馬番 {PgUp}{PgDn}:頁 {F3}:人気30 {F4}:人気順");

bool RaceHasFileOf(const settings::cEnv& settings, oddsfile::Pool pool) {
  const oddsfile::FileKind kind = oddsfile::InfoOf(pool).file;
  for (const ViewerFile& file : kViewerFiles) {
    if (file.kind == kind) return settings.*file.chosen == 1;
  }
  return false;
}

}  // namespace

void ShowPoolMenu(MainProgram& program) {
  cOdds* race = program.race.get();
  if (race == nullptr || !program.settings) return;

  // The menu's rows are entries of the pick list's kind, so that it draws
  // and moves through them as it does through races.
  std::unique_ptr<OddsFileEntry> rows;
  std::array<ViewMode, kMenuPools.size()> modes{};
  std::int16_t count = 0;
  for (const MenuPool& menuPool : kMenuPools) {
    if (!RaceHasFileOf(*program.settings, menuPool.pool)) continue;
    auto row = NewOddsFileEntry();
    std::string label;
    std::string problem;
    // The table's labels are all code page 932 characters.
    text::EncodeCp932(oddsfile::InfoOf(menuPool.pool).label, label, problem);
    row->title.Assign(label);
    rows = AppendOddsFileEntry(std::move(rows), std::move(row));
    modes[static_cast<std::size_t>(count++)] = menuPool.mode;
  }
  if (count == 0) return;

  cDialog menu(kMenuLeft, kMenuTop, kMenuRight, static_cast<std::int16_t>(kMenuTop + count + 1));
  menu.topEdgeText = kMenuKeys.view();
  menu.bottomEdgeText = kViewKeys.view();
  // Only a race with a pool beyond the four first ones has the menu, so its
  // frames may leave out unchanged cells as those pools' views do.
  console::SetFineDiff(true);
  const std::int16_t chosen = menu.Select(rows.get());
  menu.Restore();
  FreeOddsFileEntries(std::move(rows));
  if (menu.closingKey != console::Key::Enter || chosen < 0 || chosen >= count) return;

  program.contentArea->Restore();
  const ViewMode mode = modes[static_cast<std::size_t>(chosen)];
  race->SetMode(mode);
  race->page = 0;
  // The bracket exacta's axis is a bracket: a horse beyond the race's
  // brackets starts it at bracket 1, as F7 starts the bracket views.
  if (mode == ModeBracketExacta && race->selected > race->bracketCount) race->selected = 1;
  race->ShowView();
  program.shown = ShownView::View;
}
