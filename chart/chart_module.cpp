#include "chart/chart_module.h"

#include <exception>
#include <type_traits>

namespace chart {

namespace {

bool MissingCharacters(const ChartData& data, std::vector<std::string>& missing,
                       std::string& error) noexcept {
  try {
    missing = CharactersWithoutFont(ChartTexts(data));
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "the chart module failed";
  }
  return false;
}

bool Write(const std::string& name, const ChartData& data, const ChartSink& sink,
           std::string& error) noexcept {
  try {
    WriteChart(name, data, sink);
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "the chart module failed";
  }
  return false;
}

constexpr ChartModule kModule{kChartModuleInterface, sizeof(ChartData), sizeof(ChartLine),
                              MissingCharacters, Write};

}  // namespace

}  // namespace chart

extern "C" const chart::ChartModule* tarvex_chart_module();
static_assert(std::is_same_v<decltype(&tarvex_chart_module), chart::ChartModuleEntry>);

// The one symbol the module shows (chart_module.map hides the rest).
const chart::ChartModule* tarvex_chart_module() {
  return &chart::kModule;
}
