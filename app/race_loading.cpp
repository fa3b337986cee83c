/*
 * Loads a picked race into a fresh table and puts it on screen. The choice passes through the
 * settings: the pick sets the base name and a flag per file kind, and the reading loop, the money
 * readings and the follower then go by them. The old table outlives the reading only when its odds
 * are to be compared.
 */
#include "app/race_loading.h"

#include "app/dialog.h"
#include "app/main_program.h"
#include "app/race_money.h"
#include "app/viewer_files.h"
#include "catalog/odds_file_entry.h"
#include "odds/odds_moves.h"
#include "oddsfile/file_kind.h"

bool FormOddsFilePath(text::FixedText<256>& path, const settings::cEnv& settings, char typeLetter) {
  // The 2 counts the backslash and the type letter: a 20-byte directory and a 9-byte name need 31.
  if (settings.dataDir.size() + 2 + settings.fileName.size() > path.kCapacity) {
    path.Clear();
    return false;
  }
  path.Format("%s\\%c%s", settings.dataDir.c_str(), typeLetter, settings.fileName.c_str());
  return true;
}

void LoadRace(MainProgram& program) {
  settings::cEnv& settings = *program.settings;
  const text::FixedText<32> previousRace = settings.fileName;
  std::unique_ptr<OddsFileEntry> races =
      ScanOddsFiles(settings.dataDir.c_str(), oddsfile::kOddsFilePattern);
  WriteDebugList(races.get());
  program.scanned = true;
  if (races) program.raceFound = true;
  if (races) {
    auto pickList = std::make_unique<cDialog>(5, 4, 57, 15);
    const std::int16_t chosenIndex = pickList->Select(races.get());
    if (const OddsFileEntry* chosen = OddsFileEntryAt(races.get(), chosenIndex)) {
      settings.fileName.Assign(chosen->name.view().substr(1));
      for (const ViewerFile& file : kViewerFiles) {
        // Kinds the race lacks are set to 0, so no flag of the race before stays on.
        settings.*file.chosen = chosen->files.Has(file.kind) ? 1 : 0;
      }
    }
    pickList->Restore();
  }
  FreeOddsFileEntries(std::move(races));

  // Followed, the same race picked again is a new reading of it: the odds
  // that moved since the one before are marked, as when its files change.
  std::unique_ptr<cOdds> before = std::move(program.race);
  // A cancelled pick leaves the name as it was, so with a follower it too counts as a new reading.
  if (!program.follower || previousRace.view() != settings.fileName.view()) before.reset();
  program.race = std::make_unique<cOdds>();
  for (const ViewerFile& file : kViewerFiles) {
    if (settings.*file.chosen == 1 &&
        FormOddsFilePath(program.pathBuffer, settings, oddsfile::TypeLetter(file.kind))) {
      (program.race.get()->*file.read)(program.pathBuffer.view());
    }
  }
  if (before) {
    SetOddsMoves(*program.race, *before, CompareReadings(*program.race, *before));
    TakeMoneyReading(program);
  } else {
    ForgetMoneyReadings(program);
  }
  before.reset();
  program.contentArea->Restore();
  program.race->SetMode(ModeWin);
  program.race->ShowWinPlace();
  if (program.follower) program.follower->Follow(settings);
}
