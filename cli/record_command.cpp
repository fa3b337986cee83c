/*
 * Adds the record subcommand, which stores snapshots of changed odds files in a history database.
 * Its callback hands the parsed arguments to Run, which checks the directories, opens the database
 * and then either makes one pass or watches until told to stop. Failures travel as CommandFailure
 * exceptions, and ExitStatusOfCommand turns the outcome into the exit status.
 */
#include "cli/commands.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/command_failure.h"
#include "cli/history_access.h"
#include "forms/diagnostics.h"
#include "history/record_pass.h"
#include "history/stop_signal.h"
#include "history/watch_loop.h"
#include "host/dos_path.h"
#include "host/fs_path.h"
#include "oddsfile/file_kind_set.h"
#include "race/race_record.h"

namespace {

struct RecordArguments {
  std::string db;
  bool watch = false;
  bool poll = false;
  // The same 200 ms stands in two help texts of AddRecordCommand; change them together.
  int settleMs = 200;
  std::vector<std::string> dataDirs;
};

// Runs before the database is opened, so that a mistyped directory does not leave a new, empty
// database behind. The first bad directory ends the check.
void CheckDirectories(const std::vector<std::string>& dataDirs) {
  for (const std::string& dir : dataDirs) {
    const std::optional<std::string> hostPath = ResolveDosPath(dir);
    std::error_code error;
    // Catches a host directory with a backslash inside its own name, such as a single entry called
    // "old\odds". It exists, but as a DOS path it means "odds" within "old". It has to be tested
    // before the general case, which would say that there is no such directory.
    if (!hostPath && dir.find('\\') != std::string::npos &&
        std::filesystem::is_directory(FsPath(dir), error)) {
      // The data directories are named as the viewer names its own.
      throw CommandFailure(CommandFailure::kBadInput,
                           dir +
                               ": a data directory to record is a DOS path, in which a "
                               "backslash separates names; this one cannot be named so");
    }
    if (!hostPath || !std::filesystem::is_directory(FsPath(*hostPath), error)) {
      throw CommandFailure(CommandFailure::kFileProblem, dir + ": no such directory");
    }
    // One that cannot be listed would look like a directory of no races.
    const std::filesystem::directory_iterator entries(FsPath(*hostPath), error);
    if (error) {
      throw CommandFailure(CommandFailure::kFileProblem,
                           dir + ": the directory cannot be read (" + error.message() + ")");
    }
  }
}

// When both the Z and the U file of one race changed, the line reads "recorded 2 files of 1 race".
// Problems go to standard error and the totals to standard output, flushed so that a reader of a
// pipe sees each pass as it ends.
void Report(const history::PassResult& result) {
  for (const std::string& problem : result.problems)
    std::cerr << "tarvex-odds: " << problem << '\n';
  // A snapshot is of one file, so files are counted, and the races they
  // are of beside them.
  std::cout << "recorded " << odds_io::Counted(result.recorded, "file", "files") << " of "
            << odds_io::Counted(result.racesRecorded, "race", "races") << "; "
            << odds_io::Counted(result.unchanged, "file", "files") << " unchanged; "
            << odds_io::Counted(result.unsettled, "file", "files")
            << " still being written, left for the next pass" << std::endl;
}

void Run(const RecordArguments& arguments) {
  CheckDirectories(arguments.dataDirs);
  const std::unique_ptr<history::HistoryStore> store = OpenHistory(arguments.db, true);
  // Installed for a single pass too, so that a signal never cuts one short.
  const history::StopSignal stop;
  // The handler names the database through `store`, so the store has to be opened outside this
  // block; what OpenHistory throws is not caught here.
  try {
    history::RecordOptions record;
    record.settleWait = std::chrono::milliseconds(arguments.settleMs);
    if (arguments.watch) {
      history::WatchOptions options;
      options.record = record;
      // Read only in this branch: without --watch, --poll has no effect.
      options.forcePolling = arguments.poll;
      options.onPass = [](const history::PassResult& result) {
        // While watching, a pass that recorded nothing and met no problem prints nothing, even if
        // it left unsettled files. A single pass reports in any case.
        if (result.recorded > 0 || !result.problems.empty()) Report(result);
      };
      options.onDirectory = [](const std::string& dir, bool there) {
        std::cerr << "tarvex-odds: " << dir
                  << (there ? ": back; recording it again"
                            : ": the directory is gone; it is recorded again once it is back")
                  << std::endl;
      };
      history::WatchAndRecord(*store, arguments.dataDirs, options, stop);
    } else {
      Report(history::RecordPass(*store, arguments.dataDirs, record));
    }
  } catch (const history::HistoryError& error) {
    throw CommandFailure(CommandFailure::kFileProblem, store->path() + ": " + error.what());
  }
}

}  // namespace

// The callback runs during parsing, after this function has returned. The arguments are therefore
// held by a shared pointer that the callback keeps alive, and the options write straight into its
// fields. `status` is held by reference, so the caller's variable must outlive the parsing.
void AddRecordCommand(CLI::App& app, int& status) {
  auto arguments = std::make_shared<RecordArguments>();
  CLI::App* command = app.add_subcommand(
      "record",
      "Store a snapshot of every race whose " + oddsfile::TypeLettersInWords(PartKinds()) +
          " file changed since its last snapshot. A file "
          "still being written (cut short, or changing between two looks 200 ms apart) is left for "
          "the next pass.");
  command->add_option("--db", arguments->db,
                      "The history database (default: $XDG_DATA_HOME/tarvex/history.sqlite, "
                      "~/.local/share/tarvex/history.sqlite when XDG_DATA_HOME is unset); made "
                      "with its directory when missing");
  command->add_flag("--watch", arguments->watch,
                    "Keep running and record every change; SIGINT or SIGTERM ends it after the "
                    "pass in progress");
  command->add_flag("--poll", arguments->poll,
                    "With --watch: look every 2 s instead of waiting for inotify's news");
  // The range is checked while parsing, so Run never sees a negative wait or one above a minute.
  command
      ->add_option("--settle-ms", arguments->settleMs,
                   "How far apart the two looks at a changed file are, in milliseconds "
                   "(default: 200); 0 for files that are only ever renamed into place")
      ->check(CLI::Range(0, 60000));
  command->add_option("DATA_DIR", arguments->dataDirs, "Directories of odds files")->required();
  command->callback(
      [arguments, &status] { status = ExitStatusOfCommand([&] { Run(*arguments); }); });
}
