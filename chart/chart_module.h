#pragma once

// The charts as a module of their own, loaded only by a program about to
// draw one: cairo, pango and the forty libraries under them then cost
// nothing to every other command. The program finds one unmangled entry
// point, `kChartModuleEntry`, which gives the table below; the module and the
// program are built together from this header, so the table may use C++
// types, but no exception crosses it.

#include <cstddef>
#include <string>
#include <vector>

#include "chart/odds_chart.h"

namespace chart {

// Changes whenever the table below does: a module of another build of the
// table is refused rather than called. The sizes of the chart's data catch
// a field added without it.
inline constexpr int kChartModuleInterface = 2;
inline constexpr char kChartModuleEntry[] = "tarvex_chart_module";

struct ChartModule {
  int interface;
  std::size_t dataSize;  // sizeof(ChartData)
  std::size_t lineSize;  // sizeof(ChartLine)
  // CharactersWithoutFont(ChartTexts(data)); false when pango could not
  // say, with the reason in `error`.
  bool (*charactersWithoutFont)(const ChartData& data, std::vector<std::string>& missing,
                                std::string& error) noexcept;
  // WriteChart; false with the ChartError's message in `error`.
  bool (*writeChart)(const std::string& name, const ChartData& data, const ChartSink& sink,
                     std::string& error) noexcept;
};

using ChartModuleEntry = const ChartModule* (*)();

}  // namespace chart
