// A chart module of another build: its table is of another interface, so
// tarvex-odds must refuse it rather than call it.

#include "chart/chart_module.h"

extern "C" const ChartModule* tarvex_chart_module();

const ChartModule* tarvex_chart_module() {
  static constexpr ChartModule kStale{kChartModuleInterface + 1, sizeof(ChartData),
                                      sizeof(ChartLine), nullptr, nullptr};
  return &kStale;
}
