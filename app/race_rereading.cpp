#include "app/race_rereading.h"

#include <array>
#include <memory>
#include <string>

#include "app/main_program.h"
#include "app/race_loading.h"
#include "host/host_file.h"
#include "odds/odds_file_layout.h"
#include "odds/odds_moves.h"

namespace {

// More than any odds file holds; a larger file is read this far, which is
// enough to tell whether its layout is whole.
constexpr std::size_t kMostBytesRead = 64 * 1024;
constexpr std::size_t kChunkBytes = 4096;

std::string ReadAtMost(std::string_view dosPath, std::size_t limit) {
  HostFile file = OpenDosFileForReading(dosPath);
  std::string bytes;
  if (!file.IsOpen()) return bytes;
  std::array<char, kChunkBytes> chunk{};
  while (bytes.size() < limit) {
    const std::size_t got = file.Read(chunk.data(), chunk.size());
    if (got == 0) break;
    bytes.append(chunk.data(), got);
  }
  return bytes;
}

// Reads one of the race's files into `race` if it is there and whole.
bool ReadWhole(MainProgram& program, cOdds& race, char typeLetter) {
  if (!FormOddsFilePath(program.pathBuffer, *program.settings, typeLetter)) return false;
  const OddsLayout kind = typeLetter == 'Z' ? OddsLayout::Z : OddsLayout::U;
  if (!HoldsWholeOddsLayout(kind, ReadAtMost(program.pathBuffer.view(), kMostBytesRead)))
    return false;
  const std::int16_t read = kind == OddsLayout::Z ? race.ReadZFile(program.pathBuffer.view())
                                                  : race.ReadUFile(program.pathBuffer.view());
  return read == 1;
}

}  // namespace

void ReadRaceAgain(MainProgram& program) {
  if (!program.race || !program.settings) return;
  const cEnv& settings = *program.settings;
  auto fresh = std::make_unique<cOdds>();
  if (settings.hasZ == 1 && !ReadWhole(program, *fresh, 'Z')) return;
  if (settings.hasU == 1 && !ReadWhole(program, *fresh, 'U')) return;

  const cOdds& before = *program.race;
  const ChangedFiles changed = CompareReadings(*fresh, before);
  if (!changed.z && !changed.u) return;  // rewritten as it was: nothing to show

  fresh->mode = before.mode;
  fresh->selected = before.selected;
  fresh->tensPending = before.tensPending;
  SetOddsMoves(*fresh, before, changed);
  program.race = std::move(fresh);
  RedrawShownView(program);
}
