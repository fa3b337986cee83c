#include "cli/import_watch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "history/directory_changes.h"
#include "host/dos_path.h"
#include "host/file_watch.h"
#include "host/file_watch_system.h"
#include "host/fs_path.h"

namespace {

// Every name: a client may call its files anything. Hidden files (a
// client's temporary files, renamed into place when whole) are passed over
// when the files are looked at.
constexpr std::string_view kEveryFile = "*.*";

bool IsInputName(std::string_view name) {
  return !name.empty() && name.front() != '.';
}

std::string WatchedSource(const ImportWatchOptions& options, const std::string& name) {
  return options.watched + "/" + name;
}

// The settle wait, looking at the stop signal now and then, so that a long
// one never holds the watch's end back.
void SettleWait(std::chrono::milliseconds wait, const history::StopSignal& stop) {
  constexpr std::chrono::milliseconds kStopLook{50};
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + wait;
  while (!stop.Requested()) {
    const Clock::time_point now = Clock::now();
    if (now >= until) return;
    std::this_thread::sleep_for(std::min<Clock::duration>(kStopLook, until - now));
  }
}

enum class Taken { Imported, Unsettled, Gone };

// A file seen changed at the first look, after the settle wait: imported
// when the second look sees it as the first did, and its bytes are as many as
// both saw (a writer that came back since has not cut or added to it).
Taken ImportSettled(const ImportWatchOptions& options, const std::string& hostDir,
                    const FileLook& first, const std::vector<FileLook>& second,
                    odds_io::Diagnostics& diagnostics, const ImportOneFile& importOne) {
  // Both looks come sorted by name.
  const auto again = std::lower_bound(
      second.begin(), second.end(), first.name,
      [](const FileLook& look, const std::string& name) { return look.name < name; });
  if (again == second.end() || again->name != first.name) return Taken::Gone;
  if (*again != first) return Taken::Unsettled;
  const std::string source = WatchedSource(options, first.name);
  const std::filesystem::path path = FsPath(hostDir) / FsPath(first.name);
  std::error_code error;
  // Only an ordinary file: a FIFO or device would block or never end.
  if (!std::filesystem::is_regular_file(path, error)) {
    if (!std::filesystem::exists(path, error)) return Taken::Gone;
    // A folder of the client's own is none of the feed's files.
    if (std::filesystem::is_directory(path, error)) return Taken::Imported;
    diagnostics.Report(odds_io::Problem::kFileError, source, "", "is not an ordinary file");
    return Taken::Imported;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    if (!std::filesystem::exists(path, error)) return Taken::Gone;
    diagnostics.Report(odds_io::Problem::kFileError, source, "", "cannot be read");
    return Taken::Imported;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    diagnostics.Report(odds_io::Problem::kFileError, source, "", "could not be read to its end");
    return Taken::Imported;
  }
  std::string read = std::move(bytes).str();
  if (read.size() != first.size) return Taken::Unsettled;
  std::istringstream settled(std::move(read));
  importOne(settled, source);
  return Taken::Imported;
}

// One pass: every file changed since it was last imported, once settled.
// True when some file was still being written.
bool ImportChanged(const ImportWatchOptions& options, std::map<std::string, FileLook>& imported,
                   const history::StopSignal& stop, odds_io::Diagnostics& diagnostics,
                   const ImportOneFile& importOne) {
  const std::optional<std::vector<FileLook>> looked = LookInDirectory(options.watched, IsInputName);
  // Gone: the watch says so, and everything in it is new once it is back.
  if (!looked) {
    imported.clear();
    return false;
  }
  std::erase_if(imported, [&looked](const auto& entry) {
    return std::none_of(looked->begin(), looked->end(),
                        [&entry](const FileLook& look) { return look.name == entry.first; });
  });
  std::vector<FileLook> changed;
  std::copy_if(looked->begin(), looked->end(), std::back_inserter(changed),
               [&imported](const FileLook& look) {
                 const auto found = imported.find(look.name);
                 return found == imported.end() || found->second != look;
               });
  if (changed.empty()) return false;
  SettleWait(std::chrono::milliseconds(options.settleMs), stop);
  // One look at them all, so that a folder of many files costs one listing.
  const std::optional<std::vector<FileLook>> second = LookInDirectory(options.watched, IsInputName);
  const std::optional<std::string> hostDir = ResolveDosPath(options.watched);
  if (!second || !hostDir) return false;
  bool unsettled = false;
  for (const FileLook& look : changed) {
    if (stop.Requested()) break;
    switch (ImportSettled(options, *hostDir, look, *second, diagnostics, importOne)) {
      case Taken::Imported:
        imported[look.name] = look;
        break;
      case Taken::Unsettled:
        unsettled = true;
        break;
      case Taken::Gone:
        imported.erase(look.name);
        break;
    }
  }
  return unsettled;
}

}  // namespace

std::optional<WatchRefusal> WhyWatchCannotStart(const ImportWatchOptions& options) {
  const std::optional<std::string> watched = ResolveDosPath(options.watched);
  std::error_code error;
  if (!watched || !std::filesystem::is_directory(FsPath(*watched), error)) {
    return WatchRefusal{options.watched, "no such directory", odds_io::Problem::kFileError};
  }
  if (std::filesystem::equivalent(FsPath(*watched), FsPath(options.output), error)) {
    return WatchRefusal{options.watched,
                        "is both the directory watched and the one written into; the files "
                        "import writes would be taken as new input (give another with -o)",
                        odds_io::Problem::kBadInput};
  }
  return std::nullopt;
}

void WatchAndImport(const ImportWatchOptions& options, const history::StopSignal& stop,
                    odds_io::Diagnostics& diagnostics, const ImportOneFile& importOne) {
  auto onDirectory = [](const std::string& dir, bool there) {
    std::cerr << "tarvex-odds: " << odds_io::ShownName(dir)
              << (there ? ": back; importing its files again"
                        : ": the directory is gone; its files are imported again once it is "
                          "back")
              << std::endl;
  };
  // Opened before the first look, so that no change after it is missed.
  history::DirectoryChanges changes({options.watched}, kEveryFile, options.poll, onDirectory);
  // The look at each file when it was last imported.
  std::map<std::string, FileLook> imported;
  while (!stop.Requested()) {
    const bool unsettled = ImportChanged(options, imported, stop, diagnostics, importOne);
    if (stop.Requested()) break;
    // One still being written is looked at again even if no news of it
    // comes, as record --watch does.
    std::optional<history::DirectoryChanges::Clock::time_point> retryAt;
    if (unsettled) retryAt = history::DirectoryChanges::Clock::now() + FileWatch::kPollInterval;
    changes.Wait(stop, retryAt);
  }
}
