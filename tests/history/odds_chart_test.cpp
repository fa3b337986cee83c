#include "chart/odds_chart.h"

#include "chart/font_cache_suppressions.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace chart {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// The chart as a file, for cairo to read back.
void WriteChartFile(const std::string& path, const ChartData& data) {
  std::ofstream file(path, std::ios::binary);
  WriteChart(path, data, [&file](std::string_view bytes) {
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
  });
}

// Three lines over five times, far enough apart that none covers another's
// points; the middle one has no odds at its third time.
ChartData ThreeLines() {
  ChartData data;
  data.title = "2024年11月24日 東京 11R ジャパンカップ（Ｇ１） 単勝";
  data.minutes = {9 * 60 + 30, 10 * 60, 11 * 60, 12 * 60 + 15, 15 * 60 + 37};
  data.lines = {
      {"17", {7.5, 6.8, 6.1, 5.0, 4.0}},
      {"6", {20.0, 24.0, std::nullopt, 30.0, 33.0}},
      {"3", {120.0, 95.0, 80.0, 70.0, 53.7}},
  };
  return data;
}

struct Pixel {
  double red;
  double green;
  double blue;
};

Pixel PixelAt(cairo_surface_t* image, double x, double y) {
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto column = static_cast<int>(std::floor(x));
  const auto row = static_cast<int>(std::floor(y));
  std::uint32_t argb = 0;
  std::memcpy(&argb, data + row * stride + column * 4, sizeof argb);
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0};
}

bool Near(const Pixel& pixel, const Rgb& colour) {
  constexpr double kTolerance = 0.05;
  return std::abs(pixel.red - colour.red) < kTolerance &&
         std::abs(pixel.green - colour.green) < kTolerance &&
         std::abs(pixel.blue - colour.blue) < kTolerance;
}

// A line two pixels wide covers one pixel whole within a pixel of any point
// on its middle.
bool ColourWithinAPixel(cairo_surface_t* image, double x, double y, const Rgb& colour) {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (Near(PixelAt(image, x + dx, y + dy), colour)) return true;
    }
  }
  return false;
}

TEST(OddsChart, PngOfItsSizeWithEachLineAtItsPoints) {
  TempDir dir;
  const std::string path = dir.str() + "/chart.png";
  const ChartData data = ThreeLines();
  WriteChartFile(path, data);
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> image(
      cairo_image_surface_create_from_png(path.c_str()));
  ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
  const ChartGeometry g = LayOutChart(data);
  EXPECT_EQ(cairo_image_surface_get_width(image.get()), static_cast<int>(g.width));
  EXPECT_EQ(cairo_image_surface_get_height(image.get()), static_cast<int>(g.height));
  // The axes span the odds shown, on a log scale: a factor of ten is the
  // same height anywhere on it.
  EXPECT_NEAR(g.Y(g.lowestOdds), g.plotBottom, 1e-9);
  EXPECT_NEAR(g.Y(g.highestOdds), g.plotTop, 1e-9);
  EXPECT_NEAR(g.X(data.minutes.front()), g.plotLeft, 1e-9);
  EXPECT_NEAR(g.X(data.minutes.back()), g.plotRight, 1e-9);
  EXPECT_LT(g.lowestOdds, 4.0);
  EXPECT_GT(g.highestOdds, 120.0);
  EXPECT_NEAR(g.Y(5) - g.Y(50), g.Y(10) - g.Y(100), 1e-9);
  EXPECT_LT(g.Y(data.lines[2].odds[0].value()), g.Y(data.lines[0].odds[4].value()));

  cairo_surface_flush(image.get());
  for (std::size_t line = 0; line < data.lines.size(); ++line) {
    const Rgb colour = LineColour(line);
    const auto& odds = data.lines[line].odds;
    for (std::size_t i = 0; i < data.minutes.size(); ++i) {
      if (!odds[i]) continue;
      SCOPED_TRACE(data.lines[line].label + " at point " + std::to_string(i));
      const double x = g.X(data.minutes[i]);
      const double y = g.Y(*odds[i]);
      EXPECT_TRUE(Near(PixelAt(image.get(), x, y), colour));
      // Halfway to the next point, on the straight line between them.
      if (i + 1 < odds.size() && odds[i + 1]) {
        const double midX = (x + g.X(data.minutes[i + 1])) / 2;
        const double midY = (y + g.Y(*odds[i + 1])) / 2;
        EXPECT_TRUE(ColourWithinAPixel(image.get(), midX, midY, colour));
      }
    }
  }
  // Where the middle line has no odds, nothing of it is drawn: the plot's
  // background shows above and below its neighbours' points.
  const double gapX = g.X(data.minutes[2]);
  const Pixel gap = PixelAt(image.get(), gapX, g.Y(27.0));
  EXPECT_GT(gap.red + gap.green + gap.blue, 2.5);
}

// Place odds: one horse's lower and upper bounds at three times, clear of
// the grid lines between the times and between the odds ticks.
TEST(OddsChart, ARangeIsDrawnAsItsBoundsAndTheBandBetween) {
  ChartData data;
  data.title = "複勝";
  data.minutes = {10 * 60, 10 * 60 + 40, 11 * 60 + 20};
  data.lines = {{"4", {2.1, 2.2, 2.3}, {2.6, 2.7, 2.8}}};
  TempDir dir;
  const std::string path = dir.str() + "/place.png";
  WriteChartFile(path, data);
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> image(
      cairo_image_surface_create_from_png(path.c_str()));
  ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
  const ChartGeometry g = LayOutChart(data);
  // The scale takes in the upper bounds too.
  EXPECT_GT(g.highestOdds, 2.8);
  EXPECT_LT(g.lowestOdds, 2.1);
  const Rgb colour = LineColour(0);
  const ChartLine& line = data.lines[0];
  for (std::size_t i = 0; i < data.minutes.size(); ++i) {
    SCOPED_TRACE("time " + std::to_string(i));
    const double x = g.X(data.minutes[i]);
    EXPECT_TRUE(Near(PixelAt(image.get(), x, g.Y(*line.odds[i])), colour));
    EXPECT_TRUE(Near(PixelAt(image.get(), x, g.Y(*line.upper[i])), colour));
  }
  // A fifth of the way from the first time to the second, off the grid
  // lines ten minutes apart: the band, the line's colour laid thinly over
  // the background, halfway between the bounds; the background above the
  // upper bound and below the lower.
  const double share = 0.2;
  const double x = g.X(data.minutes[0] + share * (data.minutes[1] - data.minutes[0]));
  const auto between = [share, &g](const auto& series) {
    return g.Y(*series[0]) + share * (g.Y(*series[1]) - g.Y(*series[0]));
  };
  const double lower = between(line.odds);
  const double upper = between(line.upper);
  const Rgb band{1 + kBandOpacity * (colour.red - 1), 1 + kBandOpacity * (colour.green - 1),
                 1 + kBandOpacity * (colour.blue - 1)};
  EXPECT_TRUE(Near(PixelAt(image.get(), x, (lower + upper) / 2), band));
  constexpr double kOutside = 12;
  EXPECT_TRUE(Near(PixelAt(image.get(), x, upper - kOutside), Rgb{1, 1, 1}));
  EXPECT_TRUE(Near(PixelAt(image.get(), x, lower + kOutside), Rgb{1, 1, 1}));
}

// Stakes in yen: a scale from 0, straight; the big bet a ring about its
// point, in its line's colour, and no ring about the points beside it.
TEST(OddsChart, MoneyIsDrawnFromZeroWithItsBigBetsRinged) {
  constexpr double kRing = 7.0;  // the ring's radius
  ChartData data;
  data.title = "単勝 stakes (yen)";
  data.scale = ChartScale::kYen;
  data.minutes = {9 * 60 + 30, 9 * 60 + 50, 10 * 60 + 10};
  data.lines = {{"7", {500'000.0, 600'000.0, 2'100'000.0}, {}, {2}},
                {"1", {3'000'000.0, 3'600'000.0, 3'800'000.0}}};
  TempDir dir;
  const std::string path = dir.str() + "/money.png";
  WriteChartFile(path, data);
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> image(
      cairo_image_surface_create_from_png(path.c_str()));
  ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
  const ChartGeometry g = LayOutChart(data);
  EXPECT_EQ(g.lowestOdds, 0.0);
  EXPECT_GT(g.highestOdds, 3'800'000.0);
  EXPECT_NEAR(g.Y(0), g.plotBottom, 1e-9);
  // Straight: equal steps of yen are equal heights.
  EXPECT_NEAR(g.Y(1'000'000) - g.Y(2'000'000), g.Y(2'000'000) - g.Y(3'000'000), 1e-9);
  cairo_surface_flush(image.get());
  const Rgb colour = LineColour(0);
  const ChartLine& line = data.lines[0];
  for (std::size_t i = 0; i < data.minutes.size(); ++i) {
    SCOPED_TRACE("time " + std::to_string(i));
    const double x = g.X(data.minutes[i]);
    const double y = g.Y(*line.odds[i]);
    EXPECT_TRUE(Near(PixelAt(image.get(), x, y), colour));
    // Straight above the point, on the ring where there is one.
    EXPECT_EQ(ColourWithinAPixel(image.get(), x, y - kRing, colour), i == 2);
  }
  // The odds chart of the same lines has no ring.
  data.scale = ChartScale::kOddsLog;
  data.lines[0].marked.clear();
  const std::string odds = dir.str() + "/odds.png";
  WriteChartFile(odds, data);
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> plain(
      cairo_image_surface_create_from_png(odds.c_str()));
  const ChartGeometry o = LayOutChart(data);
  cairo_surface_flush(plain.get());
  EXPECT_FALSE(
      ColourWithinAPixel(plain.get(), o.X(data.minutes[2]), o.Y(*line.odds[2]) - kRing, colour));
}

// This machine has a font with Japanese (the build's packages include one):
// nothing of a chart's texts is missing. A text no font can have is.
TEST(OddsChart, CharactersWithoutFontAreThoseNoFontHas) {
  EXPECT_EQ(CharactersWithoutFont(ChartTexts(ThreeLines())), std::vector<std::string>{});
  // A private-use character, twice: named once.
  EXPECT_EQ(CharactersWithoutFont("年\U000F0001 \U000F0001"),
            std::vector<std::string>{"\U000F0001"});
}

TEST(OddsChart, RefusesAnotherKindOfFile) {
  TempDir dir;
  EXPECT_THROW(WriteChartFile(dir.str() + "/chart.jpg", ThreeLines()), ChartError);
  // Bytes that cannot be kept end the chart.
  EXPECT_THROW(WriteChart("chart.png", ThreeLines(), [](std::string_view) { return false; }),
               ChartError);
}

}  // namespace

}  // namespace chart
