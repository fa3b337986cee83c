#include "chart/chart_module.h"

#include <exception>
#include <type_traits>

namespace chart {

namespace {

// Runs `work`, which gives nothing back, and keeps any exception on this side
// of the table: false with its message in `error`.
template <typename Work>
bool WithoutExceptions(std::string& error, Work&& work) noexcept {
  try {
    work();
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "the chart module failed";
  }
  return false;
}

bool MissingCharacters(const ChartData& data, std::vector<std::string>& missing,
                       std::string& error) noexcept {
  return WithoutExceptions(error, [&] { missing = CharactersWithoutFont(ChartTexts(data)); });
}

bool Write(const std::string& name, const ChartData& data, const ChartSink& sink,
           std::string& error) noexcept {
  return WithoutExceptions(error, [&] { WriteChart(name, data, sink); });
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
