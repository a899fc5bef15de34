/*
 * Checks how bars for the 256 values become pixel rectangles, blended colours and outlines.
 * Layer() and Beneath() build the input, BuildHistogramBars() turns it into fills and outlines,
 * and Painted() draws the fills so that single pixels can be compared. A single layer is filled in
 * its own colour without an outline, while several layers are blended in their order and outlined.
 * Tops are y coordinates, so a smaller number means a taller bar, and a top on the plot's bottom
 * edge means an empty one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <vector>

#include "chart/HistogramBars.h"

namespace rgbhist::chart {

namespace {

const QColor kBase(255, 255, 255);
const QColor kShade(200, 220, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

std::array<QColor, 256> Beneath(const QColor& colour) {
  std::array<QColor, 256> beneath;
  beneath.fill(colour);
  return beneath;
}

// A layer whose bar for value v reaches up to `top(v)`.
BarLayer Layer(const QColor& colour, double (*top)(int)) {
  BarLayer layer;
  layer.color = colour;
  for (int v = 0; v < 256; ++v) layer.top[static_cast<std::size_t>(v)] = top(v);
  return layer;
}

// Paints the fills onto white.
QImage Painted(const QRect& plot, const HistogramBars& bars) {
  // QRect::right() and bottom() name the last pixel inside, so adding 4 leaves three columns and
  // rows beyond the plot, where a fill that runs over would show.
  QImage image(plot.right() + 4, plot.bottom() + 4, QImage::Format_RGB32);
  image.fill(kBase);
  QPainter painter(&image);
  for (const BarFill& fill : bars.fills) painter.fillRect(fill.rect, fill.color);
  return image;
}

TEST(HistogramBars, EveryPixelColumnOfThePlotBelongsToExactlyOneValue) {
  // The widths cover a share of 1.6 columns a value, exactly 1, about 3.9, and about 0.39, where
  // many values get no column at all.
  for (const QRect plot : {QRect(70, 8, 410, 300), QRect(3, 0, 256, 10), QRect(10, 0, 999, 10), QRect(0, 0, 100, 5)}) {
    // The 257 entries are boundaries: value v owns the columns from columns[v] up to but not
    // including columns[v + 1].
    const std::array<int, 257> columns = ValueColumns(plot);
    EXPECT_EQ(columns.front(), plot.left());
    EXPECT_EQ(columns.back(), plot.left() + plot.width());
    const double share = plot.width() / 256.0;
    for (std::size_t v = 0; v < 256; ++v) {
      const int width = columns[v + 1] - columns[v];
      // Each value gets its share rounded down or one column more: 1 or 2 for a width of 410, 0 or
      // 1 for a width of 100.
      EXPECT_GE(width, static_cast<int>(share)) << plot.width() << " " << v;
      EXPECT_LE(width, static_cast<int>(share) + 1) << plot.width() << " " << v;
    }
  }
}

// A pixel is filled when its centre lies inside a bar: the rule of the aliased
// rasteriser, which the painter's fill of the bars' outline follows but for
// its fixed-point rounding of edges within 1/64 pixel of a centre.
TEST(HistogramBars, OneLayerFillsThePixelsWhoseCentresLieInsideABar) {
  const QRect plot(5, 4, 333, 200);
  // The tops are scattered and partly fractional to try the centre rule. Value 1 has its top at
  // 205 - 37 - 0.3 = 167.7, so row 167 with its centre at 167.5 stays empty and row 168 is filled.
  // Value 0 lies at 205, below the bottom edge at 204, and is empty.
  const BarLayer layer = Layer(kRed, [](int v) { return 205.0 - (v * 37 % 190) - 0.3 * (v % 3); });
  const HistogramBars bars = BuildHistogramBars(plot, std::span(&layer, 1), Beneath(kBase), 110);
  EXPECT_TRUE(bars.outlines.empty());

  const QImage painted = Painted(plot, bars);
  const double share = plot.width() / 256.0;
  int filled = 0;
  for (int y = 0; y < painted.height(); ++y) {
    for (int x = 0; x < painted.width(); ++x) {
      const double cx = x + 0.5;
      const double cy = y + 0.5;
      const auto v = static_cast<int>(std::floor((cx - plot.left()) / share));
      // The order of the conditions matters: the column is checked against both sides of the plot
      // before v is used as an index.
      const bool inside =
          cx >= plot.left() && v < 256 && cy >= layer.top[static_cast<std::size_t>(v)] && cy < plot.bottom() + 1;
      ASSERT_EQ(painted.pixelColor(x, y), inside ? kRed : kBase) << x << ", " << y;
      filled += inside ? 1 : 0;
    }
  }
  // Makes sure the comparison covered a good number of filled pixels and not just background.
  EXPECT_GT(filled, 10000);
}

TEST(HistogramBars, AnEmptyBarFillsNothing) {
  const QRect plot(0, 0, 256, 100);
  const BarLayer layer = Layer(kRed, [](int v) { return v == 7 ? 50.0 : 100.0; });  // 100 is the bottom edge
  const HistogramBars bars = BuildHistogramBars(plot, std::span(&layer, 1), Beneath(kBase), 110);
  ASSERT_EQ(bars.fills.size(), 1u);
  // Only value 7 yields a rectangle, one column wide and covering rows 50 to 99; the other 255
  // bars have no height.
  EXPECT_EQ(bars.fills[0].rect, QRect(7, 50, 1, 50));
}

TEST(HistogramBars, OverlaidLayersBlendInTurnWhereTheyOverlap) {
  const QRect plot(0, 0, 256, 100);
  // At value 10: red up to row 20, green to 50, blue to 80.
  std::vector<BarLayer> layers{Layer(kRed, [](int v) { return v == 10 ? 20.0 : 100.0; }),
                               Layer(kGreen, [](int v) { return v == 10 ? 50.0 : 100.0; }),
                               Layer(kBlue, [](int v) { return v == 10 ? 80.0 : 100.0; })};
  const HistogramBars bars = BuildHistogramBars(plot, layers, Beneath(kBase), 110);
  const QImage image = Painted(plot, bars);
  // Each colour is the base for the next, in the order of the layers. Blending them in another
  // order would give different colours.
  const QColor red = BlendOver(kRed, kBase, 110);
  const QColor redGreen = BlendOver(kGreen, red, 110);
  const QColor all = BlendOver(kBlue, redGreen, 110);
  EXPECT_EQ(image.pixelColor(10, 19), kBase);
  EXPECT_EQ(image.pixelColor(10, 20), red);
  EXPECT_EQ(image.pixelColor(10, 49), red);
  EXPECT_EQ(image.pixelColor(10, 50), redGreen);
  EXPECT_EQ(image.pixelColor(10, 80), all);
  EXPECT_EQ(image.pixelColor(10, 99), all);
  EXPECT_EQ(image.pixelColor(10, 100), kBase);  // below the plot
  EXPECT_EQ(image.pixelColor(11, 99), kBase);

  // The order of drawing holds whichever bar is tallest: blue over red.
  std::vector<BarLayer> swapped{Layer(kRed, [](int v) { return v == 3 ? 60.0 : 100.0; }),
                                Layer(kBlue, [](int v) { return v == 3 ? 30.0 : 100.0; })};
  const QImage other = Painted(plot, BuildHistogramBars(plot, swapped, Beneath(kBase), 110));
  // Row 40 is above red's top at 60, so only blue covers it; in row 70 both do, and blue, the
  // later layer, goes on top.
  EXPECT_EQ(other.pixelColor(3, 40), BlendOver(kBlue, kBase, 110));
  EXPECT_EQ(other.pixelColor(3, 70), BlendOver(kBlue, BlendOver(kRed, kBase, 110), 110));
}

TEST(HistogramBars, OverlaidBarsBlendOverTheColourBeneathTheirValue) {
  const QRect plot(0, 0, 256, 100);
  std::array<QColor, 256> beneath = Beneath(kBase);
  beneath[20] = kShade;  // a chosen range of one value
  // The blue layer is empty but needed: with a single layer the bars would be filled in plain red
  // without blending.
  const std::vector<BarLayer> layers{Layer(kRed, [](int) { return 40.0; }), Layer(kBlue, [](int) { return 100.0; })};
  const QImage image = Painted(plot, BuildHistogramBars(plot, layers, beneath, 110));
  // The image itself is white here, so the shade can only come from the fill's own colour, into
  // which the colour beneath has already been mixed.
  EXPECT_EQ(image.pixelColor(20, 60), BlendOver(kRed, kShade, 110));
  EXPECT_EQ(image.pixelColor(21, 60), BlendOver(kRed, kBase, 110));
}

TEST(HistogramBars, EachOverlaidLayerIsOutlinedAlongItsTopsAndTheBottom) {
  const QRect plot(0, 0, 512, 100);
  // The integer division lowers the top number by one for every four values, giving steps: values
  // 200 to 203 share the top 100 - 50 = 50.
  const std::vector<BarLayer> layers{Layer(kRed, [](int v) { return 100.0 - v / 4; }),
                                     Layer(kBlue, [](int) { return 100.0; })};
  const HistogramBars bars = BuildHistogramBars(plot, layers, Beneath(kBase), 110);
  ASSERT_EQ(bars.outlines.size(), 2u);
  const QPolygon& red = bars.outlines[0];
  // Two points for each value, the left and right end of its top, at 2v + 1 and 2v + 2, between
  // one point at each bottom corner: 514 in all.
  ASSERT_EQ(red.size(), 2 * 256 + 2);
  EXPECT_EQ(red.front(), QPoint(0, 100));
  EXPECT_EQ(red[1], QPoint(0, 100));
  EXPECT_EQ(red[2 * 200 + 1], QPoint(400, 50));  // value 200 starts at column 400, its top at 100 - 50
  EXPECT_EQ(red[2 * 200 + 2], QPoint(402, 50));
  EXPECT_EQ(red.back(), QPoint(512, 100));
  // An empty layer keeps its outline, which then runs flat along the bottom edge.
  for (const QPoint& point : bars.outlines[1]) EXPECT_EQ(point.y(), 100);
}

TEST(HistogramBars, BlendingRoundsToTheNearest) {
  // Green and blue come to (0 * 110 + 255 * 145) / 255 = 145, while red is 255 on both sides and
  // stays. Opacity 255 gives the upper colour alone, and 0 the lower one.
  EXPECT_EQ(BlendOver(QColor(255, 0, 0), QColor(255, 255, 255), 110), QColor(255, 145, 145));
  EXPECT_EQ(BlendOver(QColor(0, 0, 0), QColor(100, 200, 255), 255), QColor(0, 0, 0));
  EXPECT_EQ(BlendOver(QColor(0, 0, 0), QColor(100, 200, 255), 0), QColor(100, 200, 255));
}

}  // namespace

}  // namespace rgbhist::chart
