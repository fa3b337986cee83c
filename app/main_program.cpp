#include "app/main_program.h"

#include "app/dialog.h"
#include "app/main_screen.h"
#include "app/race_loading.h"
#include "console/console.h"
#include "console/print_at.h"
#include "views/view_support.h"

namespace {

constexpr auto kWinPlaceNotLoaded = ToSjis("単勝・複勝 オッズ が読み込まれていません");
constexpr auto kBracketNotLoaded = ToSjis("枠連 オッズ が読み込まれていません");
constexpr auto kQuinellaNotLoaded = ToSjis("馬連 オッズ が読み込まれていません");

void ShowMessage(std::string_view text) {
  PrintAt(20, 10, text, 15, 0);
}

void ClearContentArea(MainProgram& program) {
  program.contentArea->Restore();
}

void ShowHelp(MainProgram& program) {
  // Only the region part of a dialog is used: it keeps the view under the panel.
  auto underPanel = std::make_unique<cDialog>(1, 2, 80, 24);
  underPanel->Save();
  ClearContentArea(program);
  DrawHelpPanel();
  ReadKey();
  underPanel->Restore();
}

void ShowTopCombinations(cOdds& race, MainProgram& program) {
  const ViewMode mode = race.GetMode();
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
  }
  race.SortByOrder();
}

void ShowSorted(cOdds& race, MainProgram& program) {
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
  } else {
    ShowMessage(kWinPlaceNotLoaded.view());
  }
}

void ShowBracketQuinella(MainProgram& program) {
  ClearContentArea(program);
  if (program.settings->hasZ == 1 && program.race) {
    program.race->SelectDigit(1);
    program.race->SetMode(ModeBracket);
    program.race->ShowBracketMatrix();
  } else {
    ShowMessage(kBracketNotLoaded.view());
  }
}

void ShowQuinella(MainProgram& program) {
  ClearContentArea(program);
  if (program.settings->hasU == 1 && program.race) {
    program.race->SetMode(ModeQuinella);
    program.race->ShowQuinellaList();
  } else {
    ShowMessage(kQuinellaNotLoaded.view());
  }
}

// Commands that act on the loaded race and do nothing before the first load.
void RunRaceCommand(MainProgram& program, std::int16_t key) {
  cOdds* race = program.race.get();
  if (race == nullptr) return;
  switch (key) {
    case 48:
      if (race->SelectZero() > 0) {
        ClearContentArea(program);
        race->ShowView();
      }
      break;
    case 72:
      race->SelectPrevious();
      race->ShowView();
      break;
    case 80:
      race->SelectNext();
      race->ShowView();
      break;
    case 61:
    case 74:
    case 106:
      ShowTopCombinations(*race, program);
      break;
    case 62:
    case 83:
    case 115:
      ShowSorted(*race, program);
      break;
    default:
      if (key >= 49 && key <= 57 && race->SelectDigit(static_cast<std::int16_t>(key - 48)) > 0) {
        ClearContentArea(program);
        race->ShowView();
      }
      break;
  }
}

}  // namespace

// Keys are told apart by their value alone: a typed character whose code
// equals a scan code acts as that key (";" as F1, "S" and Delete as F4).
void RunCommand(MainProgram& program, std::int16_t key) {
  switch (key) {
    case 27:
    case 134:
      program.key = 27;
      break;
    case 59:
      ShowHelp(program);
      break;
    case 63:
    case 84:
    case 116:
      ShowWinOrPlace(program, ModeWin);
      break;
    case 64:
    case 70:
    case 102:
      ShowWinOrPlace(program, ModePlace);
      break;
    case 65:
    case 87:
    case 119:
      ShowBracketQuinella(program);
      break;
    case 66:
    case 85:
    case 117:
      ShowQuinella(program);
      break;
    case 67:
    case 82:
    case 114:
      LoadRace(program);
      break;
    default:
      RunRaceCommand(program, key);
      break;
  }
}

int RunTarvex() {
  MainProgram program;
  program.settings = std::make_unique<cEnv>();
  program.settings->ReadSettings();
  program.savedScreen = std::make_unique<cVGA>();
  program.savedScreen->Save();
  ClearScreen();
  DrawMainScreen();
  program.contentArea = std::make_unique<cVGA>(1, 2, 80, 24);
  program.contentArea->Save();
  PrintAt(27, 8, "Odds File Viewer for DOS/V", 15, 0);
  PrintAt(27, 9, "    [ Tarvex Ver 1.00 ]   ", 15, 0);

  while (program.key != 27) {
    std::int16_t key = ReadKey();
    if (key == 0) key = ReadKey();
    program.key = key;
    RunCommand(program, key);
  }

  program.race.reset();
  program.savedScreen->Restore();
  program.contentArea.reset();
  program.savedScreen.reset();
  program.settings.reset();
  SetTextColor(15);
  SetBackgroundColor(0);
  return 0;
}
