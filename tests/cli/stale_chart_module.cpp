// A chart module of another build: its table is of another interface, so
// tarvex-odds must refuse it rather than call it.

#include "chart/chart_module.h"

using chart::ChartModule;

extern "C" const ChartModule* tarvex_chart_module();

const ChartModule* tarvex_chart_module() {
  static constexpr ChartModule kStale{chart::kChartModuleInterface + 1, sizeof(chart::ChartData),
                                      sizeof(chart::ChartLine), nullptr, nullptr};
  return &kStale;
}
