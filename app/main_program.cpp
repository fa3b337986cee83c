#include "app/main_program.h"

#include "app/dialog.h"
#include "app/main_screen.h"
#include "app/no_race_notice.h"
#include "app/pool_menu.h"
#include "app/race_loading.h"
#include "app/race_money.h"
#include "app/race_rereading.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/pc_colors.h"
#include "console/print_at.h"
#include "views/view_support.h"

namespace Key = console::Key;
namespace PcColor = console::PcColor;
using console::ReadKey;

namespace {

void ClearContentArea(MainProgram& program) {
  program.contentArea->Restore();
}

void ShowHelp(MainProgram& program) {
  // Only the region part of a dialog is used: it keeps the view under the panel.
  auto underPanel = std::make_unique<cDialog>(1, console::kFirstContentRow, console::kScreenColumns,
                                              console::kLastContentRow);
  underPanel->Save();
  ClearContentArea(program);
  DrawHelpPanel();
  ReadKey();
  underPanel->Restore();
}

void ShowTopCombinations(cOdds& race, MainProgram& program) {
  const ViewMode mode = race.GetMode();
  // A pool's top has pages of its own, which PgDn turns until the list is
  // back; it puts in order only what its page needs.
  if (mode >= ModeWide && mode <= ModeBracketExacta) race.SetTopShown(true);
  race.SortByOdds();
  ClearContentArea(program);
  switch (mode) {
    case ModeWin:
    case ModePlace:
      race.ShowView();
      break;
    case ModeBracket:
      race.ShowBracketTop();
      break;
    case ModeQuinella:
      race.ShowQuinellaTop();
      break;
    case ModeWide:
    case ModeExacta:
    case ModeTrio:
    case ModeTrifecta:
    case ModeBracketExacta:
      race.ShowPoolTop();
      break;
  }
  race.SortByOrder();
}

void ShowSorted(cOdds& race, MainProgram& program) {
  race.SetTopShown(false);
  race.SortByOdds();
  ClearContentArea(program);
  race.ShowView();
  race.SortByOrder();
}

void ShowWinOrPlace(MainProgram& program, ViewMode mode) {
  ClearContentArea(program);
  if (program.settings->hasZ == 1 && program.race) {
    program.race->SetMode(mode);
    program.race->ShowWinPlace();
    program.shown = ShownView::WinPlace;
  } else {
    views::WriteNotLoaded(views::kWinPlaceNotLoaded.view());
    program.shown = ShownView::Message;
  }
}

void ShowBracketQuinella(MainProgram& program) {
  ClearContentArea(program);
  if (program.settings->hasZ == 1 && program.race) {
    program.race->SelectDigit(1);
    program.race->SetMode(ModeBracket);
    program.race->ShowBracketMatrix();
    program.shown = ShownView::BracketMatrix;
  } else {
    views::WriteNotLoaded(views::kBracketNotLoaded.view());
    program.shown = ShownView::Message;
  }
}

void ShowQuinella(MainProgram& program) {
  ClearContentArea(program);
  if (program.settings->hasU == 1 && program.race) {
    program.race->SetMode(ModeQuinella);
    program.race->ShowQuinellaList();
    program.shown = ShownView::View;
  } else {
    views::WriteNotLoaded(views::kQuinellaNotLoaded.view());
    program.shown = ShownView::Message;
  }
}

// F2: only a race with a W file has a wide list; in any other the key does
// nothing at all.
void ShowWide(MainProgram& program) {
  if (program.settings->hasW != 1 || !program.race) return;
  ClearContentArea(program);
  program.race->SetMode(ModeWide);
  program.race->ShowWideList();
  program.shown = ShownView::View;
}

bool IsPoolView(ViewMode mode) {
  return mode >= ModeWide && mode <= ModeBracketExacta;
}

// PgDn and PgUp turn the page of a pool's view as it is drawn (its list, in
// popularity order or its top thirty) and of the money view; in any other
// view they do nothing.
void TurnPage(MainProgram& program, bool forward) {
  if (program.shown == ShownView::Money) {
    TurnMoneyPage(program, forward);
    return;
  }
  cOdds* race = program.race.get();
  if (race == nullptr || !IsPoolView(race->GetMode())) return;
  if (program.shown != ShownView::View && program.shown != ShownView::Sorted &&
      program.shown != ShownView::Top) {
    return;
  }
  if (forward ? race->NextPage() : race->PreviousPage()) RedrawShownView(program);
}

// Up and Down draw the list over what is shown; a pool's top is not laid
// out as its list (the wide pairs' least of all), nor is the money view, so
// they go first.
void ClearPoolTop(MainProgram& program) {
  if ((program.shown == ShownView::Top && IsPoolView(program.race->GetMode())) ||
      program.shown == ShownView::Money) {
    ClearContentArea(program);
  }
}

// Commands that act on the loaded race and do nothing before the first load.
void RunRaceCommand(MainProgram& program, std::int16_t key) {
  cOdds* race = program.race.get();
  if (race == nullptr) return;
  // Another horse's combinations, and the top thirty, begin on their first
  // page (the views that have pages).
  switch (key) {
    case '0':
      if (race->SelectZero() > 0) {
        race->page = 0;
        ClearContentArea(program);
        race->ShowView();
        program.shown = ShownView::View;
      }
      break;
    case Key::Up:  // and 'H'
      race->SelectPrevious();
      race->page = 0;
      ClearPoolTop(program);
      race->ShowView();
      program.shown = ShownView::View;
      break;
    case Key::Down:  // and 'P'
      race->SelectNext();
      race->page = 0;
      ClearPoolTop(program);
      race->ShowView();
      program.shown = ShownView::View;
      break;
    case Key::F3:
    case 'J':
    case 'j':
      race->page = 0;
      ShowTopCombinations(*race, program);
      program.shown = ShownView::Top;
      break;
    case Key::F4:
    case Key::Delete:  // and 'S'
    case 's':
      ShowSorted(*race, program);
      program.shown = ShownView::Sorted;
      break;
    default:
      if (key >= '1' && key <= '9' && race->SelectDigit(static_cast<std::int16_t>(key - '0')) > 0) {
        race->page = 0;
        ClearContentArea(program);
        race->ShowView();
        program.shown = ShownView::View;
      }
      break;
  }
}

}  // namespace

void RedrawShownView(MainProgram& program) {
  cOdds* race = program.race.get();
  if (race == nullptr) return;
  switch (program.shown) {
    case ShownView::Nothing:
    case ShownView::Message:
      return;
    case ShownView::WinPlace:
      ClearContentArea(program);
      race->ShowWinPlace();
      return;
    case ShownView::BracketMatrix:
      ClearContentArea(program);
      race->ShowBracketMatrix();
      return;
    case ShownView::View:
      // A selection that has fallen off the table drew nothing: what is on
      // the screen stays.
      if (race->GetMode() != ModeWin && race->GetMode() != ModePlace && race->selected <= 0) return;
      ClearContentArea(program);
      race->ShowView();
      return;
    case ShownView::Sorted:
      ShowSorted(*race, program);
      return;
    case ShownView::Top:
      ShowTopCombinations(*race, program);
      return;
    case ShownView::Money:
      RedrawMoneyView(program);
      return;
  }
}

bool ShowsAPoolView(const MainProgram& program) {
  return program.race && IsPoolView(program.race->GetMode()) &&
         (program.shown == ShownView::View || program.shown == ShownView::Sorted ||
          program.shown == ShownView::Top);
}

// The key table. Keys are told apart by their value alone, the extended
// prefix having been read past, so a typed character whose code equals a
// scan code acts as that key and the other way round: ';' is F1, '<' F2,
// '=' F3, '>' F4, '?' F5, '@' F6, 'A' F7, 'B' F8, 'C' F9, 'D' F10, 'H' Up,
// 'I' PgUp, 'P' Down, 'Q' PgDn; 'S' is Delete, 'T' Shift+F1, 'U' Shift+F2,
// 'W' Shift+F4 and 'R' Insert.
void RunKeyCommand(MainProgram& program, std::int16_t key) {
  switch (key) {
    case Key::Esc:
    case Key::F12:
      program.quitRequested = true;
      break;
    case Key::F1:
      ShowHelp(program);
      break;
    case Key::F5:
    case 'T':  // and Shift+F1
    case 't':
      ShowWinOrPlace(program, ModeWin);
      break;
    case Key::F6:
    case 'F':
    case 'f':
      ShowWinOrPlace(program, ModePlace);
      break;
    case Key::F7:
    case 'W':  // and Shift+F4
    case 'w':
      ShowBracketQuinella(program);
      break;
    case Key::F8:
    case 'U':  // and Shift+F2
    case 'u':
      ShowQuinella(program);
      break;
    case Key::F2:  // and '<'
      ShowWide(program);
      break;
    case Key::F10:  // and 'D'
      ShowPoolMenu(program);
      break;
    case Key::F11:
      ShowMoneyView(program);
      break;
    case Key::PageDown:  // and 'Q'
      TurnPage(program, true);
      break;
    case Key::PageUp:  // and 'I'
      TurnPage(program, false);
      break;
    case Key::F9:
    case 'R':  // and Insert
    case 'r':
      LoadRace(program);
      program.shown = ShownView::WinPlace;
      break;
    case Key::FilesChanged:
      ReadRaceAgain(program);
      break;
    default:
      RunRaceCommand(program, key);
      break;
  }
}

int RunTarvex(const CommandLine& commandLine, std::string* noRaceNotice) {
  MainProgram program;
  program.bell = commandLine.bell;
  if (commandLine.follow) {
    program.follower = std::make_unique<RaceFollower>();
    console::SetWakeSource(program.follower.get());
  }
  program.settings = std::make_unique<settings::cEnv>();
  program.settings->ReadSettings(settings::kCurrentDirectory);
  if (!commandLine.dataDir.empty()) {
    program.settings->dataDir.Assign(commandLine.dataDir);
    program.settings->dataDirSource = settings::DataDirSource::CommandLine;
  }
  program.savedScreen = std::make_unique<console::cVGA>();
  program.savedScreen->Save();
  console::ClearScreen();
  DrawMainScreen();
  program.contentArea = std::make_unique<console::cVGA>(
      1, console::kFirstContentRow, console::kScreenColumns, console::kLastContentRow);
  program.contentArea->Save();
  console::PrintAt(27, 8, "Odds File Viewer for DOS/V", PcColor::White, PcColor::Black);
  console::PrintAt(27, 9, "    [ Tarvex Ver 1.00 ]   ", PcColor::White, PcColor::Black);

  while (!program.quitRequested) {
    std::int16_t key = Key::Extended;
    {
      // Only the wait for a command takes news of the files: the pick list
      // and the help panel never see it, and it shows once they close.
      const RaceFollower::Armed armed(program.follower.get());
      console::SetFineDiff(ShowsAPoolView(program));
      key = ReadKey();
    }
    if (key == Key::Extended) key = ReadKey();
    RunKeyCommand(program, key);
  }

  if (program.follower) console::SetWakeSource(nullptr);
  program.follower.reset();
  program.race.reset();
  program.savedScreen->Restore();
  program.contentArea.reset();
  program.savedScreen.reset();
  if (noRaceNotice != nullptr && program.scanned && !program.raceFound) {
    *noRaceNotice = NoRaceNotice(*program.settings, DataDirectoryExists(*program.settings));
  }
  program.settings.reset();
  console::SetTextColor(PcColor::White);
  console::SetBackgroundColor(PcColor::Black);
  return 0;
}
