#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace chart {

// A chart of odds over the as-of times: odds on a log scale, one line per
// horse or pair, each labelled with its number at its end. The same chart
// draws money: stakes in yen, or shares of a pool, on a scale from 0, with
// the big bets marked on their lines.

class ChartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ChartLine {
  std::string label;
  // One per time of the chart; none where there are no odds. In a chart of
  // money, the stakes or shares.
  std::vector<std::optional<double>> odds;
  // For odds given as a range (place): the upper bounds, one per time, with
  // `odds` the lower ones. The line is then drawn as both bounds and the
  // band between them; empty for odds of one value.
  std::vector<std::optional<double>> upper = {};
  // The times (indexes into the chart's) marked on the line: big bets.
  std::vector<std::size_t> marked = {};
};

// What a chart's values are, and so its scale.
enum class ChartScale {
  kOddsLog,  // odds, on a log scale
  kYen,      // stakes in yen, from 0
  kShare,    // shares of a pool (0 to 1), from 0
};

// How opaque the band between a range's bounds is over the background.
inline constexpr double kBandOpacity = 0.15;

struct ChartData {
  std::string title;  // UTF-8; Japanese is drawn in a CJK font
  // The as-of times in minutes of the day, in order.
  std::vector<int> minutes;
  std::vector<ChartLine> lines;
  ChartScale scale = ChartScale::kOddsLog;
};

struct Rgb {
  double red;
  double green;
  double blue;
};

// The colour of the n-th line (from 0).
Rgb LineColour(std::size_t line);

// Where things fall on the chart, in pixels (PNG) or points (SVG).
struct ChartGeometry {
  double width = 0;
  double height = 0;
  double plotLeft = 0;
  double plotTop = 0;
  double plotRight = 0;
  double plotBottom = 0;
  double firstMinute = 0;
  double lastMinute = 0;
  // The values the scale spans (odds, or yen or a share).
  double lowestOdds = 0;
  double highestOdds = 0;
  ChartScale scale = ChartScale::kOddsLog;

  double X(double minute) const;
  double Y(double odds) const;
};

ChartGeometry LayOutChart(const ChartData& data);

// The one drawing routine of both formats.
void DrawChart(cairo_t* cairo, const ChartData& data, const ChartGeometry& geometry);

// The characters of `text` that no installed font has, each once, in order:
// they would be drawn as boxes. Blanks are not counted.
std::vector<std::string> CharactersWithoutFont(const std::string& text);

// Every text the chart draws (title and labels), for CharactersWithoutFont.
std::string ChartTexts(const ChartData& data);

// Takes the chart's bytes as they come; false when they could not be kept.
using ChartSink = std::function<bool(std::string_view bytes)>;

// Gives `sink` a PNG or an SVG, by the ending of the file's name (.png,
// .svg), which also names the file in errors; ChartError for another ending
// or when the sink refused the bytes.
void WriteChart(const std::string& name, const ChartData& data, const ChartSink& sink);

}  // namespace chart
