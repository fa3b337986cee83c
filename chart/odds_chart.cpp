/*
 * Draws a chart of readings over minutes with cairo and pango, and hands the finished PNG or SVG
 * to the caller's sink as bytes. LayOutChart first turns the data into a geometry, the plot's
 * frame and the range of each axis, and the drawing steps place what they draw through its X and
 * Y. The background, grid, lines, rings and labels are then painted in that order on one cairo
 * context, whose colour, line width, dash and current path carry over from step to step. A
 * separate check asks pango which characters of the chart's texts have no font, and draws nothing.
 */
#include "chart/odds_chart.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace chart {

namespace {

// The page and its margins. With short labels the plot is 960 - 72 - 64 = 824 wide and 600 - 64 -
// 52 = 484 high; long end labels take more from the right.
constexpr double kWidth = 960;
constexpr double kHeight = 600;
constexpr double kMarginLeft = 72;
constexpr double kMarginTop = 64;
constexpr double kMarginRight = 64;
constexpr double kMarginBottom = 52;

constexpr double kLineWidth = 2.0;
constexpr double kPointRadius = 3.5;
// Points are marked where they stand apart; a day of readings a minute
// apart reads better as bare lines.
constexpr std::size_t kMostMarkedTimes = 60;
constexpr std::array<double, 2> kUpperDash = {6.0, 3.0};
constexpr double kGridWidth = 1.0;
constexpr double kLabelGap = 8.0;
// About the width of a character of the end labels, for the room a long
// label (a trifecta's "12>13>14") needs right of the plot.
constexpr double kLabelCharWidth = 9.0;
// The least distance between the centres of two end labels, which DrawEndLabels keeps by moving
// them.
constexpr double kLabelSpacing = 15.0;
constexpr double kTickLabelGap = 6.0;

// Odds are padded by this factor either way so no point sits on the frame.
constexpr double kOddsPadding = 1.15;
// The floor of the logarithmic scale, which also keeps its logarithms finite.
constexpr double kLowestOddsShown = 1.0;
constexpr double kEmptyChartHighest = 10.0;
constexpr double kMinutesPadding = 5.0;
constexpr int kMinutesPerHour = 60;
// Counts the steps that fit in the span, not the ticks: a span of exactly ten steps can show
// eleven.
constexpr std::size_t kMostTimeTicks = 10;
// Must stay in ascending order, since DrawGrid takes the first step that fits; the last one serves
// when none does.
constexpr std::array<int, 9> kTimeSteps = {1, 2, 5, 10, 15, 20, 30, 60, 120};
constexpr std::array<double, 6> kOddsTickMantissas = {1.0, 1.5, 2.0, 3.0, 5.0, 7.0};
constexpr double kDecade = 10.0;

// A chart of money: its scale from 0 to a little above the most, with
// about this many ticks at a round step (1, 2 or 5 of a power of ten).
constexpr double kValuePadding = 1.1;
constexpr double kMostValueTicks = 8;
constexpr std::array<double, 3> kValueStepMantissas = {1.0, 2.0, 5.0};
constexpr double kEmptyYenHighest = 1'000'000.0;
constexpr double kEmptyShareHighest = 1.0;
constexpr double kMillion = 1'000'000.0;
constexpr double kThousand = 1'000.0;
constexpr double kPercent = 100.0;
// A big bet: a ring about its point, in the line's colour.
constexpr double kMarkRadius = 7.0;
constexpr double kMarkWidth = 2.5;

constexpr std::string_view kTitleFont = "Noto Sans CJK JP Bold 15";
constexpr std::string_view kTickFont = "Noto Sans CJK JP 10";
constexpr std::string_view kLabelFont = "Noto Sans CJK JP Bold 10";

constexpr Rgb kBackground{1.0, 1.0, 1.0};
constexpr Rgb kInk{0.1, 0.1, 0.1};
constexpr Rgb kGrid{0.85, 0.85, 0.85};
// Ten colours that stay apart from one another and from the grid.
constexpr std::array<Rgb, 10> kLineColours = {{
    {0.122, 0.467, 0.706},  // blue
    {1.000, 0.498, 0.055},  // orange
    {0.173, 0.627, 0.173},  // green
    {0.839, 0.153, 0.157},  // red
    {0.580, 0.404, 0.741},  // purple
    {0.549, 0.337, 0.294},  // brown
    {0.890, 0.467, 0.761},  // pink
    {0.498, 0.498, 0.498},  // grey
    {0.737, 0.741, 0.133},  // olive
    {0.090, 0.745, 0.812},  // cyan
}};

void SetColour(cairo_t* cairo, const Rgb& colour) {
  cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
}

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

// A text's size and a way to draw it with its left edge at x, centred on y
// or with its top at y.
class Text {
 public:
  // The font name is copied to a string because pango wants it null-terminated, while the text
  // goes with its length and need not be. The layout keeps its own copy of the font description,
  // so ours may be freed here. Measuring at once lets callers align the text before they draw it.
  Text(cairo_t* cairo, std::string_view font, std::string_view text)
      : cairo_(cairo), layout_(pango_cairo_create_layout(cairo)) {
    const std::unique_ptr<PangoFontDescription, FontDeleter> description(
        pango_font_description_from_string(std::string(font).c_str()));
    pango_layout_set_font_description(layout_.get(), description.get());
    pango_layout_set_text(layout_.get(), text.data(), static_cast<int>(text.size()));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout_.get(), &width, &height);
    width_ = width;
    height_ = height;
  }
  double width() const { return width_; }
  double height() const { return height_; }
  // Pango draws from the context's current point as the layout's top left corner, in the colour
  // set at this moment rather than when the text was made.
  void DrawAt(double x, double top) const {
    cairo_move_to(cairo_, x, top);
    pango_cairo_show_layout(cairo_, layout_.get());
  }

 private:
  // Borrowed: the context must outlive the text.
  cairo_t* cairo_;
  std::unique_ptr<PangoLayout, LayoutDeleter> layout_;
  double width_ = 0;
  double height_ = 0;
};

// Minutes since midnight as a clock time, the minute padded to two digits: 545 gives hour 9 and
// minute 5, so "9:05".
std::string TimeLabel(int minutes) {
  const int hour = minutes / kMinutesPerHour;
  const int minute = minutes % kMinutesPerHour;
  std::string label = std::to_string(hour) + ":";
  if (minute < kDecade) label += "0";
  return label + std::to_string(minute);
}

// %g drops trailing zeros and rounds to six significant digits, so a tick computed as a product
// still reads "1.5" or "20".
std::string OddsLabel(double odds) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", odds);
  return text.data();
}

// "12M", "500k", "750" yen; "25%" of a pool.
std::string ValueLabel(double value, ChartScale scale) {
  std::array<char, 32> text{};
  // The share is tested first because its values are fractions: 0.25 becomes "25%". A zero falls
  // through to the plain number in yen.
  if (scale == ChartScale::kShare) {
    std::snprintf(text.data(), text.size(), "%g%%", value * kPercent);
  } else if (value >= kMillion) {
    std::snprintf(text.data(), text.size(), "%gM", value / kMillion);
  } else if (value >= kThousand) {
    std::snprintf(text.data(), text.size(), "%gk", value / kThousand);
  } else {
    std::snprintf(text.data(), text.size(), "%g", value);
  }
  return text.data();
}

void DrawValueTick(cairo_t* cairo, const ChartGeometry& g, double value, const std::string& text) {
  // A line one unit wide centred on a half coordinate covers one row of pixels; on a whole
  // coordinate it would blur over two.
  const double y = std::round(g.Y(value)) + 0.5;
  SetColour(cairo, kGrid);
  cairo_move_to(cairo, g.plotLeft, y);
  cairo_line_to(cairo, g.plotRight, y);
  cairo_stroke(cairo);
  SetColour(cairo, kInk);
  const Text label(cairo, kTickFont, text);
  // Right-aligned against the frame by subtracting the measured width, and centred on its grid
  // line.
  label.DrawAt(g.plotLeft - kTickLabelGap - label.width(), y - label.height() / 2);
}

// Ticks at the smallest round step that gives few enough of them, from 0.
void DrawValueTicks(cairo_t* cairo, const ChartGeometry& g) {
  const double span = g.highestOdds - g.lowestOdds;
  // Without this the search below might never end: a zero, negative or infinite span gives no step
  // that passes its test.
  if (!std::isfinite(span) || span <= 0) return;
  double step = 0;
  // Starts at the power of ten at or below an eighth of the span and climbs until a step fits. For
  // a span of 2,200,000 the power is 100,000: steps of 100,000 and 200,000 would need 22 and 11
  // intervals, 500,000 needs 4.4 and is taken, giving ticks from 0 to 2M.
  for (double power = std::pow(kDecade, std::floor(std::log10(span / kMostValueTicks))); step == 0;
       power *= kDecade) {
    for (const double mantissa : kValueStepMantissas) {
      if (span / (mantissa * power) <= kMostValueTicks) {
        step = mantissa * power;
        break;
      }
    }
  }
  // Each tick is a multiple of the step, not a running sum, so rounding errors do not build up.
  for (double i = 0; i * step <= g.highestOdds; ++i) {
    DrawValueTick(cairo, g, i * step, ValueLabel(i * step, g.scale));
  }
}

void DrawGrid(cairo_t* cairo, const ChartGeometry& g) {
  cairo_set_line_width(cairo, kGridWidth);
  if (g.scale != ChartScale::kOddsLog) {
    DrawValueTicks(cairo, g);
  } else {
    // Odds ticks at 1, 1.5, 2, 3, 5 and 7 of every decade in range.
    const int firstDecade = static_cast<int>(std::floor(std::log10(g.lowestOdds)));
    const int lastDecade = static_cast<int>(std::ceil(std::log10(g.highestOdds)));
    for (int decade = firstDecade; decade <= lastDecade; ++decade) {
      for (const double mantissa : kOddsTickMantissas) {
        const double odds = mantissa * std::pow(kDecade, decade);
        // Whole decades are walked, so the ends need trimming. From 1.04 to 57.5 the decades 0 to
        // 2 are tried: 1 falls below the range, 1.5 to 50 are drawn, and 70 and above are dropped.
        if (odds < g.lowestOdds || odds > g.highestOdds) continue;
        DrawValueTick(cairo, g, odds, OddsLabel(odds));
      }
    }
  }
  // Time ticks at the smallest round step that gives few enough of them.
  const double span = g.lastMinute - g.firstMinute;
  // The widest step stands unless a smaller one fits. A span of 150 minutes passes over 1, 2, 5
  // and 10 (15 intervals) and takes 15, which gives exactly ten.
  int step = kTimeSteps.back();
  for (const int candidate : kTimeSteps) {
    if (span / candidate <= kMostTimeTicks) {
      step = candidate;
      break;
    }
  }
  // Rounded up to a multiple of the step, so ticks fall on round clock times inside the plot
  // rather than at the first reading.
  const int first = static_cast<int>(std::ceil(g.firstMinute / step)) * step;
  for (int minute = first; minute <= g.lastMinute; minute += step) {
    const double x = std::round(g.X(minute)) + 0.5;
    SetColour(cairo, kGrid);
    cairo_move_to(cairo, x, g.plotTop);
    cairo_line_to(cairo, x, g.plotBottom);
    cairo_stroke(cairo);
    SetColour(cairo, kInk);
    const Text label(cairo, kTickFont, TimeLabel(minute));
    label.DrawAt(x - label.width() / 2, g.plotBottom + kTickLabelGap);
  }
  // The frame comes last so that it covers the ends of the grid lines. Its stroke also clears the
  // path, which FillBand needs to find empty.
  SetColour(cairo, kInk);
  cairo_rectangle(cairo, g.plotLeft, g.plotTop, g.plotRight - g.plotLeft, g.plotBottom - g.plotTop);
  cairo_stroke(cairo);
}

using Series = std::vector<std::optional<double>>;

// The points of one series joined by straight lines; a time without odds
// breaks the line.
void StrokeSeries(cairo_t* cairo, const ChartData& data, const ChartGeometry& g,
                  const Series& odds) {
  // Whether the previous time had a reading, and so whether there is a point to draw from.
  bool drawing = false;
  for (std::size_t i = 0; i < odds.size() && i < data.minutes.size(); ++i) {
    if (!odds[i]) {
      drawing = false;
      continue;
    }
    const double x = g.X(data.minutes[i]);
    const double y = g.Y(*odds[i]);
    if (drawing) {
      cairo_line_to(cairo, x, y);
    } else {
      // Starts a new piece of the path after a gap. A reading with gaps on both sides has no
      // segment, so only its dot from MarkPoints can show it.
      cairo_move_to(cairo, x, y);
    }
    drawing = true;
  }
  // Colour, width and dash are the caller's; one stroke covers all the pieces and leaves the path
  // empty.
  cairo_stroke(cairo);
}

void MarkPoints(cairo_t* cairo, const ChartData& data, const ChartGeometry& g, const Series& odds) {
  for (std::size_t i = 0; i < odds.size() && i < data.minutes.size(); ++i) {
    if (!odds[i]) continue;
    cairo_arc(cairo, g.X(data.minutes[i]), g.Y(*odds[i]), kPointRadius, 0, 2 * M_PI);
    // Filling dot by dot clears the path each time; otherwise the next arc would be joined to this
    // one by a line.
    cairo_fill(cairo);
  }
}

// The band between a range's bounds, over each run of times that have both.
void FillBand(cairo_t* cairo, const ChartData& data, const ChartGeometry& g,
              const ChartLine& line) {
  // The three lists may differ in length; only times present in all of them are looked at.
  const std::size_t times = std::min({line.odds.size(), line.upper.size(), data.minutes.size()});
  const auto both = [&line](std::size_t i) { return line.odds[i] && line.upper[i]; };
  for (std::size_t first = 0; first < times;) {
    if (!both(first)) {
      ++first;
      continue;
    }
    // The run is first up to but not including end. With both bounds at times 0, 1 and 3 but not
    // 2, the runs are 0 to 2 and 3 to 4, each filled as its own shape.
    std::size_t end = first;
    while (end < times && both(end)) ++end;
    // Out along the lower bound, then back along the upper one, so that the outline does not cross
    // itself. The path is empty here, and cairo then treats the first line_to as a move_to.
    for (std::size_t i = first; i < end; ++i) {
      cairo_line_to(cairo, g.X(data.minutes[i]), g.Y(*line.odds[i]));
    }
    // Tests before it decrements, so the unsigned index never passes below first, even when first
    // is 0.
    for (std::size_t i = end; i-- > first;) {
      cairo_line_to(cairo, g.X(data.minutes[i]), g.Y(*line.upper[i]));
    }
    cairo_close_path(cairo);
    cairo_fill(cairo);
    first = end;
  }
}

// Paints the band first, then the bounds over it, then the dots. The index picks both the line and
// its colour, which keeps the rings and end label in the same colour.
void DrawLine(cairo_t* cairo, const ChartData& data, const ChartGeometry& g, std::size_t index) {
  const ChartLine& line = data.lines[index];
  const Rgb colour = LineColour(index);
  if (!line.upper.empty()) {
    cairo_set_source_rgba(cairo, colour.red, colour.green, colour.blue, kBandOpacity);
    FillBand(cairo, data, g, line);
  }
  // Sets the colour again because the band left a translucent one behind.
  SetColour(cairo, colour);
  cairo_set_line_width(cairo, kLineWidth);
  cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
  StrokeSeries(cairo, data, g, line.odds);
  if (!line.upper.empty()) {
    // The upper bound dashed, so that where bands overlap each bound still
    // tells which it is.
    cairo_set_dash(cairo, kUpperDash.data(), static_cast<int>(kUpperDash.size()), 0);
    StrokeSeries(cairo, data, g, line.upper);
    // The dash is state of the context: left on, it would break up the next line and the rings.
    cairo_set_dash(cairo, nullptr, 0, 0);
  }
  // Counts the chart's times, not this line's readings, so all lines are marked or none: 60 times
  // still get dots, 61 do not.
  if (data.minutes.size() > kMostMarkedTimes) return;
  MarkPoints(cairo, data, g, line.odds);
  MarkPoints(cairo, data, g, line.upper);
}

// Each marked point of a line: a ring about it.
void DrawMarks(cairo_t* cairo, const ChartData& data, const ChartGeometry& g, std::size_t index) {
  const ChartLine& line = data.lines[index];
  if (line.marked.empty()) return;
  SetColour(cairo, LineColour(index));
  cairo_set_line_width(cairo, kMarkWidth);
  for (const std::size_t i : line.marked) {
    // A mark is an index into the times; one out of range or at a time without a reading is passed
    // over. In a range the ring goes about the lower bound.
    if (i >= line.odds.size() || i >= data.minutes.size() || !line.odds[i]) continue;
    // Makes sure the arc starts on its own, with no line from an earlier current point.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, g.X(data.minutes[i]), g.Y(*line.odds[i]), kMarkRadius, 0, 2 * M_PI);
    cairo_stroke(cairo);
  }
}

// Where a label goes: x is its left edge, y its vertical centre, and line the index that gives its
// text and colour.
struct EndLabel {
  std::size_t line;
  double x;
  double y;
};

// Each line's number beside its last point, moved apart where they would
// overlap.
void DrawEndLabels(cairo_t* cairo, const ChartData& data, const ChartGeometry& g) {
  std::vector<EndLabel> labels;
  for (std::size_t index = 0; index < data.lines.size(); ++index) {
    const ChartLine& line = data.lines[index];
    // Walks back from the last time to the latest reading. A line without readings gets no label.
    for (std::size_t i = std::min(line.odds.size(), data.minutes.size()); i-- > 0;) {
      if (!line.odds[i]) continue;
      // A range's label stands halfway between its bounds.
      double y = g.Y(*line.odds[i]);
      if (i < line.upper.size() && line.upper[i]) y = (y + g.Y(*line.upper[i])) / 2;
      labels.push_back({index, g.X(data.minutes[i]) + kLabelGap, y});
      break;
    }
  }
  // From the top of the page down, as the pass below needs; lines that end at the same height keep
  // their order in the data.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const EndLabel& a, const EndLabel& b) { return a.y < b.y; });
  // Each label is pushed to at least the spacing below the one before: heights 100, 104 and 130
  // become 100, 115 and 130.
  for (std::size_t i = 1; i < labels.size(); ++i) {
    labels[i].y = std::max(labels[i].y, labels[i - 1].y + kLabelSpacing);
  }
  // Pushed down past the plot (many lines ending close together, as the
  // favourite triples do), they move up as a block instead.
  double lowest = g.plotBottom;
  // From the bottom up, each label is held above the limit its lower neighbour leaves. With the
  // plot's bottom at 548, labels at 540, 555 and 570 become 518, 533 and 548; labels that already
  // fit stay put.
  for (std::size_t i = labels.size(); i-- > 0;) {
    labels[i].y = std::min(labels[i].y, lowest);
    lowest = labels[i].y - kLabelSpacing;
  }
  for (const EndLabel& label : labels) {
    SetColour(cairo, LineColour(label.line));
    const Text text(cairo, kLabelFont, data.lines[label.line].label);
    text.DrawAt(label.x, label.y - text.height() / 2);
  }
}

}  // namespace

Rgb LineColour(std::size_t line) {
  return kLineColours[line % kLineColours.size()];
}

// A straight proportion across the plot. It needs lastMinute above firstMinute, which LayOutChart
// ensures.
double ChartGeometry::X(double minute) const {
  return plotLeft + (minute - firstMinute) / (lastMinute - firstMinute) * (plotRight - plotLeft);
}

// Page heights grow downwards, hence the subtraction from the bottom. On the logarithmic scale
// equal ratios take equal heights: between 1 and 100, odds of 10 stand halfway. That scale needs
// odds above zero.
double ChartGeometry::Y(double odds) const {
  if (scale != ChartScale::kOddsLog) {
    return plotBottom - (odds - lowestOdds) / (highestOdds - lowestOdds) * (plotBottom - plotTop);
  }
  const double low = std::log(lowestOdds);
  const double high = std::log(highestOdds);
  return plotBottom - (std::log(odds) - low) / (high - low) * (plotBottom - plotTop);
}

ChartGeometry LayOutChart(const ChartData& data) {
  ChartGeometry g;
  g.width = kWidth;
  g.height = kHeight;
  g.plotLeft = kMarginLeft;
  g.plotTop = kMarginTop;
  std::size_t longestLabel = 0;
  for (const ChartLine& line : data.lines) longestLabel = std::max(longestLabel, line.label.size());
  // The length is in bytes, an estimate made without a font. "12>13>14" has 8, so it asks for 8 +
  // 9 * 8 = 80 and moves the right edge to 880; five bytes ask for 53, and the margin of 64 holds.
  g.plotRight = kWidth - std::max(kMarginRight,
                                  kLabelGap + kLabelCharWidth * static_cast<double>(longestLabel));
  g.plotBottom = kHeight - kMarginBottom;

  if (data.minutes.empty()) {
    g.firstMinute = 0;
    g.lastMinute = 2 * kMinutesPadding;
  } else {
    g.firstMinute = *std::min_element(data.minutes.begin(), data.minutes.end());
    g.lastMinute = *std::max_element(data.minutes.begin(), data.minutes.end());
  }
  // A single time would make X divide by zero, so it is given room on both sides: 600 alone
  // becomes 595 to 605.
  if (g.lastMinute <= g.firstMinute) {
    g.firstMinute -= kMinutesPadding;
    g.lastMinute += kMinutesPadding;
  }

  // Zero means no reading yet, in the loop and in the tests for an empty chart below. Both bounds
  // of a range count, so that the whole band fits.
  double lowest = 0;
  double highest = 0;
  for (const ChartLine& line : data.lines) {
    for (const Series* series : {&line.odds, &line.upper}) {
      for (const auto& odds : *series) {
        if (!odds) continue;
        lowest = lowest == 0 ? *odds : std::min(lowest, *odds);
        highest = std::max(highest, *odds);
      }
    }
  }
  g.scale = data.scale;
  // Yen and shares start at 0 whatever the lowest reading, and a chart with nothing above zero
  // gets a fixed height so that Y still has a range to divide by.
  if (data.scale != ChartScale::kOddsLog) {
    g.lowestOdds = 0;
    g.highestOdds = highest > 0
                        ? highest * kValuePadding
                        : (data.scale == ChartScale::kYen ? kEmptyYenHighest : kEmptyShareHighest);
    return g;
  }
  if (highest == 0) {
    lowest = kLowestOddsShown;
    highest = kEmptyChartHighest;
  }
  // Odds from 1.2 to 50 give a scale of about 1.04 to 57.5; lowest odds of 1.1 would give 0.96,
  // and the floor makes that 1.
  g.lowestOdds = std::max(kLowestOddsShown, lowest / kOddsPadding);
  g.highestOdds = highest * kOddsPadding;
  // Happens when the odds all lie so far below the floor that the padded top does not reach it, as
  // 0.5 padded to 0.575; the range then becomes 1 to about 1.32.
  if (g.highestOdds <= g.lowestOdds) g.highestOdds = g.lowestOdds * kOddsPadding * kOddsPadding;
  return g;
}

// Later steps cover earlier ones. Rings wait until all the lines are drawn, so that no line
// crosses them, and the end labels go above both.
void DrawChart(cairo_t* cairo, const ChartData& data, const ChartGeometry& geometry) {
  SetColour(cairo, kBackground);
  // Needed for both formats: a new RGB24 image is black and a new SVG has no background.
  cairo_paint(cairo);
  DrawGrid(cairo, geometry);
  for (std::size_t i = 0; i < data.lines.size(); ++i) DrawLine(cairo, data, geometry, i);
  for (std::size_t i = 0; i < data.lines.size(); ++i) DrawMarks(cairo, data, geometry, i);
  DrawEndLabels(cairo, data, geometry);
  SetColour(cairo, kInk);
  const Text title(cairo, kTitleFont, data.title);
  title.DrawAt(geometry.plotLeft, (geometry.plotTop - title.height()) / 2);
}

namespace {

struct ContextDeleter {
  void operator()(PangoContext* context) const { g_object_unref(context); }
};
struct FontsetDeleter {
  void operator()(PangoFontset* fontset) const { g_object_unref(fontset); }
};
struct FontObjectDeleter {
  void operator()(PangoFont* font) const { g_object_unref(font); }
};

// Japanese is what the titles need a font for.
constexpr std::string_view kTextLanguage = "ja";

}  // namespace

// Lists each character once, in the order of first appearance, as UTF-8.
std::vector<std::string> CharactersWithoutFont(const std::string& text) {
  std::vector<std::string> missing;
  // The walk below steps by each character's lead byte and could run past the end of malformed
  // text, so such text gives an empty list.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return missing;
  // The fonts pango would draw the title with: fontconfig's list for the
  // title's font, with every installed font that adds coverage behind it.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  // The context is ours to release; the default font map belongs to pango and is not.
  const std::unique_ptr<PangoContext, ContextDeleter> context(pango_font_map_create_context(map));
  const std::unique_ptr<PangoFontDescription, FontDeleter> description(
      pango_font_description_from_string(std::string(kTitleFont).c_str()));
  const std::unique_ptr<PangoFontset, FontsetDeleter> fontset(
      pango_font_map_load_fontset(map, context.get(), description.get(),
                                  pango_language_from_string(std::string(kTextLanguage).c_str())));
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    // A space needs no glyph, and this also skips the separators that ChartTexts puts in.
    if (g_unichar_isspace(character)) continue;
    const std::string utf8(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
    if (std::find(missing.begin(), missing.end(), utf8) != missing.end()) continue;
    bool covered = false;
    // With no fontset at all, each character that gets this far counts as missing.
    if (fontset) {
      const std::unique_ptr<PangoFont, FontObjectDeleter> font(
          pango_fontset_get_font(fontset.get(), character));
      // The fontset offers its best match, which may still lack the character, so the font itself
      // is asked.
      covered = font && pango_font_has_char(font.get(), character);
    }
    if (!covered) missing.push_back(utf8);
  }
  return missing;
}

// The title and line labels, the texts that come from the data; tick labels are made here from
// numbers and are not included.
std::string ChartTexts(const ChartData& data) {
  std::string texts = data.title;
  for (const ChartLine& line : data.lines) texts += " " + line.label;
  return texts;
}

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Compares backwards from the last character, ignoring case, so "A.PNG" ends with ".png". The size
// test comes first so that a shorter text is not read past its start.
bool EndsWith(const std::string& text, std::string_view ending) {
  return text.size() >= ending.size() &&
         std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
           // std::tolower is undefined for negative values, which a plain char can hold in a
           // non-ASCII name.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The context is released on return, before the caller writes out or finishes the surface.
void Draw(cairo_surface_t* surface, const ChartData& data, const ChartGeometry& geometry) {
  const std::unique_ptr<cairo_t, CairoDeleter> cairo(cairo_create(surface));
  DrawChart(cairo.get(), data, geometry);
}

void Check(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw ChartError(path + ": " + cairo_status_to_string(status));
  }
}

}  // namespace

namespace {

// Cairo calls this with each piece of output. A sink that returns false becomes a write error,
// which cairo keeps as a status and Check turns into a ChartError. The view is over cairo's
// buffer, so the sink must use or copy the bytes before it returns.
cairo_status_t ToSink(void* closure, const unsigned char* data, unsigned int length) {
  const ChartSink& sink = *static_cast<const ChartSink*>(closure);
  return sink(std::string_view(reinterpret_cast<const char*>(data), length))
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// The name only chooses the format and heads the error messages; no file is opened here. A name
// with another ending throws before the sink has been given anything.
void WriteChart(const std::string& name, const ChartData& data, const ChartSink& sink) {
  const ChartGeometry geometry = LayOutChart(data);
  // Cairo's closure is a plain void pointer, hence the cast; ToSink turns it back to const and
  // changes nothing.
  void* closure = const_cast<ChartSink*>(&sink);
  if (EndsWith(name, ".png")) {
    const Surface surface(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(geometry.width), static_cast<int>(geometry.height)));
    Draw(surface.get(), data, geometry);
    // A PNG is encoded only now, from the finished image, so the sink sees no bytes until the
    // drawing is done.
    Check(cairo_surface_write_to_png_stream(surface.get(), ToSink, closure), name);
  } else if (EndsWith(name, ".svg")) {
    const Surface surface(
        cairo_svg_surface_create_for_stream(ToSink, closure, geometry.width, geometry.height));
    // A surface that could not be made still comes back as an object carrying an error, so its
    // status is asked before drawing.
    Check(cairo_surface_status(surface.get()), name);
    Draw(surface.get(), data, geometry);
    // Finishing sends the rest of the SVG to the sink. Left to the surface's destructor, that
    // would come after the last Check and a failed write would go unreported.
    cairo_surface_finish(surface.get());
    Check(cairo_surface_status(surface.get()), name);
  } else {
    throw ChartError(name + ": the file name must end in .png or .svg");
  }
}

}  // namespace chart
