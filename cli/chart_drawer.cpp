/*
 * Passes each call on to the loaded module and turns a false result into an exception: a failed
 * font query ends the command, while a failed drawing is a ChartError for the caller to weigh.
 */
#include "cli/chart_drawer.h"

#include "cli/command_failure.h"

ChartDrawer::ChartDrawer() : module_(&LoadChartModule()) {}

std::vector<std::string> ChartDrawer::CharactersWithoutFont(const chart::ChartData& data) const {
  std::vector<std::string> missing;
  std::string error;
  if (!module_->charactersWithoutFont(data, missing, error)) {
    throw CommandFailure(CommandFailure::kFileProblem, "cannot draw charts: " + error);
  }
  return missing;
}

void ChartDrawer::WriteChart(const std::string& name, const chart::ChartData& data,
                             const chart::ChartSink& sink) const {
  std::string error;
  if (!module_->writeChart(name, data, sink, error)) throw chart::ChartError(error);
}
