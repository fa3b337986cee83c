// tarvex-odds import: races from JSON or CSV to the odds files the viewer
// reads, each file replaced whole or not at all.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/choice_option.h"
#include "cli/commands.h"
#include "cli/import_watch.h"
#include "feed/jv_data_input.h"
#include "feed/jv_data_layout.h"
#include "feed/nar_csv_input.h"
#include "feed/race_names.h"
#include "forms/atomic_file.h"
#include "forms/diagnostics.h"
#include "forms/race_input.h"
#include "forms/race_source.h"
#include "history/sqlite_db.h"
#include "history/stop_signal.h"
#include "host/dos_dir.h"
#include "host/fs_path.h"
#include "oddsfile/file_kind_set.h"
#include "oddsfile/odds_file_header.h"
#include "oddsfile/odds_file_reader.h"
#include "oddsfile/odds_file_shape.h"
#include "race/race_writing.h"

namespace {

constexpr std::string_view kStandardInput = "-";
// What ends a watch, as a user there sends it.
#ifdef _WIN32
constexpr std::string_view kWatchStops = "Ctrl-C or Ctrl-Break";
#else
constexpr std::string_view kWatchStops = "SIGINT or SIGTERM";
#endif
constexpr std::string_view kStandardInputName = "(standard input)";

// A race's file of one kind: its type letter, then the race's base name.
std::string FileName(oddsfile::FileKind kind, const std::string& race) {
  return oddsfile::TypeLetter(kind) + race;
}

// What the input is: our own forms (JSON or CSV, told apart by their
// bytes), or a feed's.
enum class ImportForm { OurForms, JvData, NarCsv };

struct ImportOptions {
  std::string directory = ".";
  bool force = false;
  ImportForm from = ImportForm::OurForms;
  // A CSV of names for a feed's races, which it gives none.
  std::string names;
  std::vector<std::string> files;
  // With --watch: the directory whose files are imported as they come.
  std::string watched;
  bool poll = false;
  int settleMs = 200;
};

void ReadRaces(ImportForm from, std::istream& in, std::string_view source,
               odds_io::Diagnostics& diagnostics, const odds_io::RaceTaker& take) {
  switch (from) {
    case ImportForm::OurForms:
      odds_io::ReadInputRaces(in, source, diagnostics, take);
      return;
    case ImportForm::JvData:
      feed::ReadJvDataRaces(in, source, diagnostics, take);
      return;
    case ImportForm::NarCsv:
      feed::ReadNarCsvRaces(in, source, diagnostics, take);
      return;
  }
}

// The date and time of the reading a race's files in the directory hold,
// from the header of the first of them found; none when it has none.
struct HeldReading {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
};

std::optional<HeldReading> ReadingHeld(const std::string& directory, const std::string& race) {
  for (const oddsfile::FileKind kind : oddsfile::kEveryFileKind) {
    std::ifstream file(FsPath(directory) / FsPath(FileName(kind, race)), std::ios::binary);
    std::string bytes(oddsfile::HeaderWidth(), ' ');
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) continue;
    oddsfile::OddsFileReader reader = oddsfile::OddsFileReader::OfBytes(bytes);
    const oddsfile::OddsFileHeaderFields fields = oddsfile::ReadOddsFileHeaderFields(reader);
    return HeldReading{fields.year, fields.month, fields.day, fields.hour, fields.minute};
  }
  return std::nullopt;
}

// A reading from a feed replaces its race's files, but never with an older
// reading of the same day, and files of another day only with --force. True:
// write it; false: it was reported.
bool FeedReadingMayReplace(const ImportOptions& options, const std::string& source,
                           const std::string& placeInInput, const RaceRecord& record,
                           odds_io::Diagnostics& diagnostics) {
  using odds_io::Problem;
  std::optional<RaceHeader> header;
  ForEachPart(record, [&header](oddsfile::FileKind, const auto& part) {
    if (!header) header = part.header;
  });
  const std::optional<HeldReading> held = ReadingHeld(options.directory, record.race);
  if (!held || !header || options.force) return true;
  const auto date = [](int year, int month, int day) { return feed::JvDateText(year, month, day); };
  const std::string heldDate = date(held->year, held->month, held->day);
  const std::string newDate = date(header->year, header->month, header->day);
  if (heldDate != newDate) {
    diagnostics.Report(Problem::kBadInput, source, placeInInput,
                       "the directory holds this race's odds of " + heldDate +
                           ", another day than this reading's " + newDate +
                           "; nothing written for this race (--force replaces them)");
    return false;
  }
  constexpr int kMinutesInHour = 60;
  const int heldAt = held->hour * kMinutesInHour + held->minute;
  const int newAt = header->hour * kMinutesInHour + header->minute;
  if (newAt < heldAt) {
    const auto clock = [](int hour, int minute) {
      return std::to_string(hour) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute);
    };
    diagnostics.Report(Problem::kWarning, source, placeInInput,
                       "the directory holds a later reading of this race (" +
                           clock(held->hour, held->minute) + ") than this one (" +
                           clock(header->hour, header->minute) + "); passed over");
    return false;
  }
  return true;
}

// Writes one race's files whole or not at all, or reports why it is
// refused; true when written. SIGINT, SIGTERM and SIGHUP wait while the race is written, then
// end the import: the race whole or untouched, no temporary file left.
// Between races they end it at once, as nothing is half done then. A watch
// ends after the file in progress instead.
bool ImportRace(const ImportOptions& options, odds_io::RaceFileWriter& writer,
                const history::StopSignal& stop, const std::string& source,
                const odds_io::InputRace& input, odds_io::Diagnostics& diagnostics) {
  using namespace odds_io;
  std::vector<FileToWrite> files;
  std::string race = input.where;
  bool pairsMissing = false;
  // The kinds of a pool of every combination whose file gets fewer.
  std::vector<oddsfile::FileKind> combinationsMissing;
  try {
    const RaceRecord& record = input.race;
    race = record.race;
    CheckRaceName(record.race);
    ForEachPart(record, [&](oddsfile::FileKind kind, const auto& part) {
      files.push_back({FileName(kind, record.race), FileBytes(kind, part)});
      using Part = std::decay_t<decltype(part)>;
      std::size_t given = 0;
      if constexpr (std::is_same_v<Part, WPart>) {
        given = part.wide.size();
      } else if constexpr (std::is_same_v<Part, PoolPart>) {
        given = part.odds.size();
      } else {
        return;
      }
      if (oddsfile::PromisedOddsRecords(kind, part.header.horseCount) > given) {
        combinationsMissing.push_back(kind);
      }
    });
    if (record.u) {
      pairsMissing =
          oddsfile::PromisedOddsRecords(oddsfile::FileKind::U, record.u->header.horseCount) >
          record.u->quinella.size();
    }
  } catch (const Refusal& refusal) {
    std::string where = PlaceOf(input, refusal.ref());
    if (race != input.where) where += " (race " + race + ")";
    diagnostics.Report(Problem::kBadInput, source, where,
                       std::string(refusal.what()) + "; nothing written for this race");
    return false;
  }
  const std::string placeInInput =
      input.where.empty() ? "race " + race : input.where + " (race " + race + ")";
  if (!MatchesDosPattern(files.front().name, kOddsFilePattern)) {
    diagnostics.Report(
        Problem::kWarning, source, placeInInput,
        "the viewer lists only races whose files are named like " + std::string(kOddsFilePattern));
  }
  if (pairsMissing) {
    // Written as given, as the viewer shows such a file; but the rule that
    // tells a whole file from one being written takes it as cut short.
    diagnostics.Report(Problem::kWarning, source, placeInInput,
                       "the U file gets fewer quinella records than the pairs of its horses: "
                       "the viewer shows it, but tarvex --follow and record take it as a file "
                       "cut short and wait for the rest (give odds 0 for a pair not sold)");
  }
  for (const oddsfile::FileKind kind : combinationsMissing) {
    const oddsfile::SectionLayout& section = oddsfile::LayoutOf(kind).sections.front();
    diagnostics.Report(Problem::kWarning, source, placeInInput,
                       std::string("the ") + oddsfile::TypeLetter(kind) + " file gets fewer " +
                           std::string(section.recordNoun) +
                           " than the combinations of its horses: the viewer shows it, but "
                           "tarvex --follow and record take it as a file cut short and wait for "
                           "the rest (give odds 0 with status no_votes for a combination not "
                           "sold)");
  }
  const bool feed = options.from == ImportForm::JvData;
  if (feed && !FeedReadingMayReplace(options, source, placeInInput, input.race, diagnostics)) {
    return false;
  }
  std::vector<std::string> notes;
  std::optional<WriteFailure> failure;
  stop.Hold(true);
  failure = writer.Write(files, options.force || feed, notes);
  const int stopSignal = stop.Signal();
  if (failure) {
    const bool exists = failure->kind == WriteFailure::Kind::kExists;
    diagnostics.Report(exists ? Problem::kBadInput : Problem::kFileError, source, placeInInput,
                       failure->file + " " + failure->what +
                           (failure->changed ? "" : "; nothing written for this race"));
  }
  for (const std::string& note : notes) {
    diagnostics.Report(Problem::kFileError, source, placeInInput, note);
  }
  if (stopSignal != 0 && options.watched.empty()) {
    diagnostics.Report(Problem::kFileError, source, placeInInput,
                       "import stopped by " + std::string(history::SignalName(stopSignal)) +
                           " after this race; no race after it was written");
    history::EndBySignal(stopSignal);
  }
  stop.Hold(false);
  return !failure;
}

// What an import wrote, said when it ends, so that a run that replaced
// files says so as plainly as one that refused them.
class ImportCount {
 public:
  void Add(const RaceRecord& race) {
    ++races_;
    files_ += KindsOf(race).Size();
  }
  std::string Summary(const std::string& directory, bool force) const {
    std::string said = "imported " + odds_io::Counted(races_, "race", "races") + " (" +
                       odds_io::Counted(files_, "file", "files") + ") into " +
                       odds_io::ShownName(directory);
    if (force && files_ > 0) said += ", replacing any file of the same name";
    return said;
  }

 private:
  std::size_t races_ = 0;
  std::size_t files_ = 0;
};

// "nothing written from this file", or how many races before were.
std::string WrittenBefore(int written) {
  if (written == 0) return "nothing written from this file";
  return "nothing after it is read; the " +
         (written == 1 ? std::string("race") : std::to_string(written) + " races") +
         (written == 1 ? " before it is written" : " before it are written");
}

// Imports the races of one input, each written as soon as it is read,
// before the next.
void ImportFile(const ImportOptions& options, const feed::RaceNames& names,
                odds_io::RaceFileWriter& writer, const history::StopSignal& stop, std::istream& in,
                const std::string& source, odds_io::Diagnostics& diagnostics, ImportCount& count) {
  using namespace odds_io;
  int written = 0;
  try {
    ReadRaces(options.from, in, source, diagnostics, [&](const InputRace& given) {
      InputRace named;
      if (!names.empty()) {
        named = given;
        feed::NameRace(names, named.race);
      }
      const InputRace& race = names.empty() ? given : named;
      if (ImportRace(options, writer, stop, source, race, diagnostics)) {
        ++written;
        count.Add(race.race);
      }
      return true;
    });
  } catch (const LocatedError& error) {
    diagnostics.Report(Problem::kBadInput, source, error.where(),
                       std::string(error.what()) + "; " + WrittenBefore(written));
  } catch (const std::ios_base::failure&) {
    // The file stream's own report of a failed read.
    diagnostics.Report(Problem::kFileError, source, "",
                       "could not be read to its end; " + WrittenBefore(written));
  }
}

int RunImport(const ImportOptions& options) {
  using namespace odds_io;
  Diagnostics diagnostics(std::cerr);
  std::error_code error;
  if (!std::filesystem::is_directory(FsPath(options.directory), error)) {
    diagnostics.Report(Problem::kFileError, options.directory, "", "is not a directory");
    return diagnostics.ExitStatus();
  }
  const ImportWatchOptions watch{options.watched, options.directory, options.settleMs,
                                 options.poll};
  if (!options.watched.empty()) {
    if (const std::optional<WatchRefusal> refusal = WhyWatchCannotStart(watch)) {
      diagnostics.Report(refusal->problem, refusal->file, "", refusal->what);
      return diagnostics.ExitStatus();
    }
  }
  feed::RaceNames names;
  if (!options.names.empty()) {
    std::ifstream namesFile(options.names, std::ios::binary);
    std::optional<feed::RaceNames> read;
    if (!namesFile.is_open()) {
      diagnostics.Report(Problem::kFileError, options.names, "", "cannot be read");
    } else {
      read = feed::ReadRaceNames(namesFile, options.names, diagnostics);
    }
    if (!read) return diagnostics.ExitStatus();
    names = std::move(*read);
  }
  RaceFileWriter writer(options.directory);
  if (writer.removedLeftovers() > 0) {
    diagnostics.Report(Problem::kWarning, options.directory, "",
                       "removed " +
                           Counted(writer.removedLeftovers(), "temporary file", "temporary files") +
                           " that an import which was killed left");
  }
  // Set once for the whole import: a race is written whole, and between
  // races a signal ends the import at once.
  std::optional<history::StopSignal> stop;
  try {
    stop.emplace();
  } catch (const history::HistoryError& error) {
    diagnostics.Report(Problem::kFileError, options.directory, "", error.what());
    return diagnostics.ExitStatus();
  }
  if (!options.watched.empty()) {
    // Each file says what it wrote as it is imported; a signal ends the
    // watch after the file in progress.
    WatchAndImport(watch, *stop, diagnostics, [&](std::istream& in, const std::string& source) {
      ImportCount count;
      ImportFile(options, names, writer, *stop, in, source, diagnostics, count);
      std::cout << ShownName(source) << ": " << count.Summary(options.directory, options.force)
                << std::endl;
    });
    return diagnostics.ExitStatus();
  }
  stop->EndAtOnceOutsideHolds();
  ImportCount count;
  for (const std::string& file : options.files) {
    const std::string source = file == kStandardInput ? std::string(kStandardInputName) : file;
    std::ifstream opened;
    if (file != kStandardInput) {
      // Only an ordinary file: a FIFO or device would block or never end.
      std::error_code notFile;
      if (std::filesystem::is_regular_file(FsPath(file), notFile)) {
        opened.open(FsPath(file), std::ios::binary);
      }
      if (!opened.is_open()) {
        diagnostics.Report(Problem::kFileError, source, "", "cannot be read");
        continue;
      }
    }
    std::istream& in = file == kStandardInput ? std::cin : opened;
    ImportFile(options, names, writer, *stop, in, source, diagnostics, count);
  }
  std::cout << count.Summary(options.directory, options.force) << '\n';
  return diagnostics.ExitStatus();
}

}  // namespace

void AddImportCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "import",
      "Write the " + oddsfile::TypeLettersInWords(PartKinds(), "and") +
          " files of races given as JSON (an object, an array or one per line) or CSV "
          "(known by its header row), as the viewer reads them. A race with any value the files "
          "cannot hold exactly is refused whole.");
  command->add_option("-o,--output", options->directory,
                      "the directory to write the files into (default: the current one)");
  command->add_flag(
      "--force", options->force,
      "replace files that exist, under any case of their names (default: refuse the race)");
  odds_io::AddChoiceOption<ImportForm>(
      command, "--from", options->from,
      {{"jv-data", ImportForm::JvData}, {"nar-csv", ImportForm::NarCsv}},
      "the input is a feed's: jv-data (the racing authority's odds records, O1 to O6, one a "
      "line) or nar-csv (local racing's odds table); default: JSON or CSV of races");
  command->add_option("--names", options->names,
                      "a CSV of names for a feed's races, which carry none: a row a race, its base "
                      "name (O0511.QXT), then up to three name texts (the name area's first part, "
                      "its second, the rest)");
  CLI::Option* files = command->add_option("FILE", options->files,
                                           "a JSON or CSV file of races; - for standard input");
  CLI::Option* watch =
      command
          ->add_option(
              "--watch", options->watched,
              "instead of FILEs: import every file of this directory, then each as a client "
              "finishes writing or renaming it there, until " +
                  std::string(kWatchStops) +
                  " (which end it after the file in progress); hidden files are passed over")
          ->type_name("DIR_IN")
          ->excludes(files);
  command
      ->add_flag("--poll", options->poll,
                 "with --watch: look every 2 s instead of waiting for the system's news")
      ->needs(watch);
  command
      ->add_option("--settle-ms", options->settleMs,
                   "with --watch: how far apart the two looks at a changed file are, in "
                   "milliseconds (default: 200); one that changed between them is still being "
                   "written and waits; 0 for files that are only ever renamed into place")
      ->check(CLI::Range(0, 60000))
      ->needs(watch);
  command->callback([options, files, &status] {
    if (options->watched.empty() && files->empty()) {
      throw CLI::RequiredError("FILE (or --watch DIR_IN)");
    }
    status = RunImport(*options);
  });
}
