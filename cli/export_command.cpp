// tarvex-odds export: races to JSON, JSON lines or CSV, one race at a time.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/choice_option.h"
#include "cli/commands.h"
#include "feed/jv_data_output.h"
#include "forms/diagnostics.h"
#include "forms/output_file.h"
#include "forms/race_csv.h"
#include "forms/race_json.h"
#include "forms/race_source.h"

namespace {

enum class ExportFormat { kJson, kJsonLines, kCsv };
// A feed's form instead of ours.
enum class ExportFeed { kNone, kJvData };

// The output goes in blocks of about this many bytes, each one write: a race
// at a time would cost a few writes a race.
constexpr std::size_t kOutputBlockBytes = 256 * 1024;

// The initial values are the command's defaults: CLI11 writes to a field only when its option is
// given, so a plain export is JSON of the newest schema. An `output` left empty stands for
// standard output.
struct ExportOptions {
  ExportFormat format = ExportFormat::kJson;
  ExportFeed to = ExportFeed::kNone;
  odds_io::OddsSchema schema = odds_io::kNewestSchema;
  std::string output;
  std::vector<std::string> paths;
};

// Works in three stages: find the sources, check and open the output, then stream the races
// through `block`. Problems with a single race are reported and that race is skipped, while the
// rest go on; the exit status comes from what `diagnostics` has gathered by the end.
int RunExport(const ExportOptions& options) {
  using namespace odds_io;
  Diagnostics diagnostics(std::cerr);
  // Every path is looked at first: one that gives no races leaves no output.
  const std::optional<std::vector<RacePath>> sources = FindRacePaths(options.paths, diagnostics);
  if (!sources) return diagnostics.ExitStatus();
  // Each source is expanded to the files it is read from, and the output is compared with all of
  // them. This has to come before the OutputFile below, so that no input is opened for writing
  // while it is still to be read.
  const std::optional<std::string> input = OutputAmongInputs(options.output, [&](const auto& take) {
    for (const RacePath& source : *sources) ForEachSourceFile(source, take);
  });
  if (input) {
    diagnostics.Report(Problem::kBadInput, options.output, "",
                       InputClash(options.output, *input, "export"));
    return diagnostics.ExitStatus();
  }
  OutputFile out(options.output);
  if (!out.IsOpen()) {
    diagnostics.Report(Problem::kFileError, out.name(), "", out.error());
    return diagnostics.ExitStatus();
  }
  // Stays true until a race is really appended in one of our forms. Counting sources instead would
  // leave a stray comma in the JSON when the first race is skipped.
  bool first = true;
  std::string block;
  block.reserve(kOutputBlockBytes);
  // The feed's records have no opening bracket, header row or closing bracket, so each of those
  // steps asks for this as well as for the format, which keeps its default under --to.
  const bool ourForms = options.to == ExportFeed::kNone;
  if (ourForms && options.format == ExportFormat::kJson) block += "[";
  if (ourForms && options.format == ExportFormat::kCsv) block += CsvHeaderRow(options.schema);
  for (const RacePath& source : *sources) {
    ForEachRace(source, diagnostics, [&](const RaceRecord& race) {
      const std::string name = RaceNameText(race.race);
      // A difference means that the name had to be altered to be shown. The race is still
      // exported, so this is a warning and not a refusal.
      if (name != race.race) {
        diagnostics.Report(Problem::kWarning, "race " + name, "",
                           "its file name is not UTF-8 text or holds control characters; "
                           "exported with U+FFFD in their place, so an import names other files");
      }
      if (!ourForms) {
        const feed::JvRecords records = feed::JvDataRecordsOf(race);
        if (records.refusal) {
          diagnostics.Report(Problem::kBadInput, "race " + name, "",
                             *records.refusal + "; left out");
          // Leaves the lambda only, so the next race is still read.
          return;
        }
        if (records.leftOut) {
          diagnostics.Report(Problem::kWarning, "race " + name, "",
                             "its records leave out " + *records.leftOut);
        }
        block += records.records;
        // Tested after a whole race is added, so a block can pass the limit by up to one race and
        // a race is never split between two blocks by this test.
        if (block.size() >= kOutputBlockBytes) {
          out.Write(block);
          block.clear();
        }
        return;
      }
      // The newest schema needs no such test. A race that the first one cannot hold is dropped
      // whole and counted as bad input, not exported in part.
      if (options.schema == OddsSchema::kFirst) {
        if (const std::optional<std::string> beyond = BeyondFirstSchema(race)) {
          diagnostics.Report(Problem::kBadInput, "race " + name, "",
                             "has " + *beyond + ", which schema " +
                                 std::string(kFirstSchemaFormat) +
                                 " cannot hold; left out (export it with --schema 2)");
          return;
        }
      }
      // The totals' header is the odds files', so a race of totals alone
      // would come back as nothing import can write.
      if (race.m && KindsOf(race).Size() == 1) {
        diagnostics.Report(Problem::kWarning, "race " + name, "",
                           "has an M file (sales totals) and no odds file; left out, as JSON and "
                           "CSV give sales beside a race's odds");
        return;
      }
      switch (options.format) {
        case ExportFormat::kJson:
          // The separator goes before a race, as it is not known whether another will follow.
          // Races a and b give "[", "\na", ",\nb" and at the end "\n]\n"; no race at all gives
          // "[]\n".
          block += first ? "\n" : ",\n";
          AppendRaceJsonLine(race, block, options.schema);
          break;
        case ExportFormat::kJsonLines:
          AppendRaceJsonLine(race, block, options.schema);
          block += '\n';
          break;
        case ExportFormat::kCsv:
          block += RaceCsvRows(race, options.schema);
          break;
      }
      first = false;
      if (block.size() >= kOutputBlockBytes) {
        out.Write(block);
        block.clear();
      }
    });
  }
  if (ourForms && options.format == ExportFormat::kJson) block += first ? "]\n" : "\n]\n";
  // Writes what is left since the last full block, with the closing bracket for JSON. A small
  // export is written here alone.
  out.Write(block);
  // The writes above are not checked one by one, so this is where a failure after opening is
  // reported.
  if (!out.Finish()) diagnostics.Report(Problem::kFileError, out.name(), "", out.error());
  return diagnostics.ExitStatus();
}

}  // namespace

void AddExportCommand(CLI::App& app, int& status) {
  // Shared, because the options are bound to its fields and the callback runs during parsing,
  // after this function has returned; the callback's copy of the pointer keeps the fields alive.
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand(
      "export",
      "Write races as JSON, JSON lines or CSV (docs/odds-schema.md), read with the viewer's own "
      "readers.");
  odds_io::AddChoiceOption<ExportFormat>(
      command, "--format", options->format,
      {{"json", ExportFormat::kJson},
       {"jsonl", ExportFormat::kJsonLines},
       {"csv", ExportFormat::kCsv}},
      "json (default): an array of races; jsonl: one race a line; csv: one row per odds value");
  odds_io::AddChoiceOption<ExportFeed>(
      command, "--to", options->to, {{"jv-data", ExportFeed::kJvData}},
      "jv-data: the racing authority's odds records instead, O1 to O6, one a line with CR LF "
      "(docs/jv-data.md); --format and --schema are then not used");
  odds_io::AddChoiceOption<odds_io::OddsSchema>(
      command, "--schema", options->schema,
      {{"2", odds_io::OddsSchema::kSecond}, {"1", odds_io::OddsSchema::kFirst}},
      "2 (default): tarvex-odds/2, every pool and the sales totals; 1: tarvex-odds/1, the Z and "
      "U files alone (a race with any other odds file is left out, and the exit status is 2)");
  command->add_option("-o,--output", options->output,
                      "the file to write (default: standard output)");
  command
      ->add_option(
          "PATH", options->paths,
          "a data directory (its races in the viewer's order), one odds file (its race) or "
          "a tarvex.env (the data directory it names)")
      ->required();
  // `status` is held by reference, so the caller's variable must outlive the parse.
  command->callback([options, &status] { status = RunExport(*options); });
}
