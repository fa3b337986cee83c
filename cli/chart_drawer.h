#pragma once

// tarvex-odds draws its charts through the chart module, loaded when the
// first chart is drawn: the other commands start without cairo and pango.

#include <string>
#include <vector>

#include "chart/chart_module.h"
#include "history/history_query.h"

// The module beside this program, loaded once and kept to the end of the
// process (glib, under pango, cannot be unloaded). CommandFailure with
// "cannot draw charts: PATH: why" when it cannot be had.
const chart::ChartModule& LoadChartModule();

// The chart's functions, called through the module.
class ChartDrawer {
 public:
  // Loads the module: CommandFailure as LoadChartModule.
  ChartDrawer();

  // CharactersWithoutFont(ChartTexts(data)); CommandFailure when pango could
  // not say.
  std::vector<std::string> CharactersWithoutFont(const chart::ChartData& data) const;

  // WriteChart: ChartError when the chart could not be given to `sink`.
  void WriteChart(const std::string& name, const chart::ChartData& data,
                  const chart::ChartSink& sink) const;

 private:
  const chart::ChartModule* module_;
};

// The chart of a race's recorded odds of one pool: its `top` most popular
// lines at the last snapshot, as `chart` draws them.
chart::ChartData ChartOf(const history::OddsHistory& history, std::size_t top);
