// tarvex-odds export: races to JSON, JSON lines or CSV, one race at a time.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/choice_option.h"
#include "cli/commands.h"
#include "forms/diagnostics.h"
#include "forms/output_file.h"
#include "forms/race_csv.h"
#include "forms/race_json.h"
#include "forms/race_source.h"

namespace {

enum class ExportFormat { kJson, kJsonLines, kCsv };

// The output goes in blocks of about this many bytes, each one write: a race
// at a time would cost a few writes a race.
constexpr std::size_t kOutputBlockBytes = 256 * 1024;

struct ExportOptions {
  ExportFormat format = ExportFormat::kJson;
  std::string output;
  std::vector<std::string> paths;
};

int RunExport(const ExportOptions& options) {
  using namespace odds_io;
  Diagnostics diagnostics(std::cerr);
  // Every path is looked at first: one that gives no races leaves no output.
  const std::optional<std::vector<RacePath>> sources = FindRacePaths(options.paths, diagnostics);
  if (!sources) return diagnostics.ExitStatus();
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
  bool first = true;
  std::string block;
  block.reserve(kOutputBlockBytes);
  if (options.format == ExportFormat::kJson) block += "[";
  if (options.format == ExportFormat::kCsv) block += CsvHeaderRow(kLatestCsvSchema);
  for (const RacePath& source : *sources) {
    ForEachRace(source, diagnostics, [&](const RaceRecord& race) {
      if (const std::string name = RaceNameText(race.race); name != race.race) {
        diagnostics.Report(Problem::kWarning, "race " + name, "",
                           "its file name is not UTF-8 text or holds control characters; "
                           "exported with U+FFFD in their place, so an import names other files");
      }
      switch (options.format) {
        case ExportFormat::kJson:
          block += first ? "\n" : ",\n";
          AppendRaceJsonLine(race, block);
          break;
        case ExportFormat::kJsonLines:
          AppendRaceJsonLine(race, block);
          block += '\n';
          break;
        case ExportFormat::kCsv:
          block += RaceCsvRows(race, kLatestCsvSchema);
          break;
      }
      first = false;
      if (block.size() >= kOutputBlockBytes) {
        out.Write(block);
        block.clear();
      }
    });
  }
  if (options.format == ExportFormat::kJson) block += first ? "]\n" : "\n]\n";
  out.Write(block);
  if (!out.Finish()) diagnostics.Report(Problem::kFileError, out.name(), "", out.error());
  return diagnostics.ExitStatus();
}

}  // namespace

void AddExportCommand(CLI::App& app, int& status) {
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
  command->add_option("-o,--output", options->output,
                      "the file to write (default: standard output)");
  command
      ->add_option(
          "PATH", options->paths,
          "a data directory (its races in the viewer's order), one odds file (its race) or "
          "a tarvex.env (the data directory it names)")
      ->required();
  command->callback([options, &status] { status = RunExport(*options); });
}
