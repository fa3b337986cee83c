#include "app/race_loading.h"

#include "app/dialog.h"
#include "app/main_program.h"
#include "catalog/odds_file_entry.h"

namespace {

constexpr const char* kOddsFilePattern = "?O*.QXT";

// Forms "<dir>\<type letter><base name>". A path that would not fit its
// buffer is never cut, since a cut path names another file: it is refused.
bool FormOddsFilePath(FixedText<256>& path, const cEnv& settings, char typeLetter) {
  if (settings.dataDir.size() + 2 + settings.fileName.size() > path.kCapacity) {
    path.Clear();
    return false;
  }
  path.Format("%s\\%c%s", settings.dataDir.c_str(), typeLetter, settings.fileName.c_str());
  return true;
}

}  // namespace

void LoadRace(MainProgram& program) {
  cEnv& settings = *program.settings;
  std::unique_ptr<OddsFileEntry> races = ScanOddsFiles(settings.dataDir.c_str(), kOddsFilePattern);
  WriteDebugList(races.get());
  if (races) {
    auto pickList = std::make_unique<cDialog>(5, 4, 57, 15);
    const std::int16_t chosenIndex = pickList->Select(races.get());
    if (const OddsFileEntry* chosen = OddsFileEntryAt(races.get(), chosenIndex)) {
      settings.fileName.Assign(chosen->name.view().substr(1));
      settings.hasZ = chosen->hasZ;
      settings.hasU = chosen->hasU;
    }
    pickList->Restore();
  }
  FreeOddsFileEntries(std::move(races));

  program.race.reset();
  program.race = std::make_unique<cOdds>();
  if (settings.hasZ == 1 && FormOddsFilePath(program.pathBuffer, settings, 'Z')) {
    program.race->ReadZFile(program.pathBuffer.view());
  }
  if (settings.hasU == 1 && FormOddsFilePath(program.pathBuffer, settings, 'U')) {
    program.race->ReadUFile(program.pathBuffer.view());
  }
  program.contentArea->Restore();
  program.race->SetMode(ModeWin);
  program.race->ShowWinPlace();
}
