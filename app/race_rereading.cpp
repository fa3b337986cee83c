#include "app/race_rereading.h"

#include <memory>
#include <optional>
#include <string>

#include "app/main_program.h"
#include "app/race_loading.h"
#include "app/race_money.h"
#include "app/viewer_files.h"
#include "odds/odds_moves.h"
#include "oddsfile/odds_file_shape.h"

namespace {

// Reads one of the race's files into `race` if it is there and whole. The
// file is looked at before and after the reading, so that a file written in
// place meanwhile is never taken half.
bool ReadWhole(MainProgram& program, cOdds& race, const ViewerFile& file) {
  using oddsfile::OddsFileShape;
  const oddsfile::FileKind kind = file.kind;
  if (!FormOddsFilePath(program.pathBuffer, *program.settings, oddsfile::TypeLetter(kind))) {
    return false;
  }
  const std::string_view path = program.pathBuffer.view();
  const std::optional<std::string> before = oddsfile::ReadOddsFileBytes(path, kind);
  if (!before || oddsfile::ShapeOfOddsFile(kind, *before) != OddsFileShape::Whole) return false;
  const std::int16_t read = (race.*file.read)(path);
  return read == 1 && oddsfile::ReadOddsFileBytes(path, kind) == before;
}

}  // namespace

void ReadRaceAgain(MainProgram& program) {
  if (!program.race || !program.settings) return;
  const settings::cEnv& settings = *program.settings;
  auto fresh = std::make_unique<cOdds>();
  for (const ViewerFile& file : kViewerFiles) {
    if (settings.*file.chosen == 1 && !ReadWhole(program, *fresh, file)) return;
  }

  const cOdds& before = *program.race;
  const ChangedFiles changed = CompareReadings(*fresh, before);
  if (!changed.Any()) return;  // rewritten as it was: nothing to show

  fresh->mode = before.mode;
  fresh->selected = before.selected;
  fresh->tensPending = before.tensPending;
  fresh->page = before.page;
  fresh->topShown = before.topShown;
  SetOddsMoves(*fresh, before, changed);
  program.race = std::move(fresh);
  TakeMoneyReading(program);
  RedrawShownView(program);
}
