/*
 * Builds the chart's scene, a description of texts, boxes, ticks and lines in pixels, and checks
 * it without painting. SceneOf() feeds a series, a size and the scale through BuildChartScene()
 * with the chart's fonts and a fixed locale. The tests then compare parts of one scene with each
 * other, or two scenes that differ in one input, since exact positions depend on font metrics. The
 * last test goes the other way, from a horizontal position in the plot back to the index of a
 * point.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLocale>

#include <cmath>
#include <vector>

#include "ChartTestData.h"
#include "chart/AxisScale.h"
#include "chart/ChartFonts.h"
#include "chart/ChartScene.h"

namespace rgbhist::chart {

namespace {

// A fixed locale keeps the grouping commas in the expected labels independent of the machine's
// settings.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

ChartScene SceneOf(const TLineSeries& series, QSize size = {217, 121}, bool logarithmic = false) {
  return BuildChartScene({size, QStringLiteral("R Histogram"), QFontMetricsF(ChartTitleFont()),
                          QFontMetricsF(ChartLabelFont()), kEnglish, series, logarithmic});
}

int Peak(int i) { return i == 0 ? 5 : 10 * i; }

TEST(ChartScene, AnEmptyChartHasTitleWallsAndNumberAxesButNoLegendOrLine) {
  TLineSeries series;
  const ChartScene scene = SceneOf(series);
  ASSERT_TRUE(scene.title.has_value());
  EXPECT_EQ(scene.title->text, QStringLiteral("R Histogram"));
  EXPECT_FALSE(scene.legend.has_value());
  EXPECT_TRUE(scene.line.empty());
  EXPECT_EQ(scene.bottomStyle, AxisLabelStyle::Value);
  EXPECT_FALSE(scene.leftLabels.empty());
  EXPECT_FALSE(scene.bottomLabels.empty());
  // The depth is worked out from the width before the depth is taken off it, so it has to be added
  // back to the plot's width to repeat the calculation.
  EXPECT_EQ(scene.plot.depth, ViewDepth(scene.plot.Width() + scene.plot.depth));
  EXPECT_GT(scene.plot.depth, 0);
}

TEST(ChartScene, WithPointsTheLegendListsThemAndThePlotGivesUpItsWidth) {
  TLineSeries empty;
  TLineSeries series;
  AddHistogramRun(series, Peak, Qt::red);
  const ChartScene before = SceneOf(empty);
  const ChartScene after = SceneOf(series);

  ASSERT_TRUE(after.legend.has_value());
  const LegendScene& legend = *after.legend;
  ASSERT_FALSE(legend.rows.empty());
  // A legend row is the value followed by the label: count 5 at label "0" reads "5 0".
  EXPECT_EQ(legend.rows.front().text, QStringLiteral("5 0"));
  EXPECT_EQ(legend.rows[1].text, QStringLiteral("10 1"));
  EXPECT_EQ(legend.colors.front(), QColor(Qt::red));
  EXPECT_EQ(legend.box.top(), LegendTop(121));
  EXPECT_LE(legend.box.bottom() + kLegendShadowSize, 121 - 1);  // the shadow stays inside too
  // The back of the 3D view reaches depth pixels further right than the plot, so that edge is the
  // one that must stay clear of the legend.
  EXPECT_LT(after.plot.right + after.plot.depth, legend.box.left());
  EXPECT_LT(after.plot.right, before.plot.right);
}

TEST(ChartScene, TheBottomAxisWritesLabelsWithoutOverlapAndTheLeftNumbersGrouped) {
  TLineSeries series;
  AddHistogramRun(series, Peak, Qt::red);
  const ChartScene scene = SceneOf(series);
  EXPECT_EQ(scene.bottomStyle, AxisLabelStyle::Text);
  ASSERT_GE(scene.bottomLabels.size(), 3u);
  EXPECT_EQ(scene.bottomLabels.front().text, QStringLiteral("0"));
  for (std::size_t i = 1; i < scene.bottomLabels.size(); ++i) {
    EXPECT_LT(scene.bottomLabels[i - 1].rect.right(), scene.bottomLabels[i].rect.left());
  }
  // Labels left out for lack of room lose their tick too.
  EXPECT_EQ(scene.bottomTicks.size(), scene.bottomLabels.size());
  // The counts run from 5 to 2,550.
  EXPECT_EQ(scene.leftLabels.front().text, QStringLiteral("1,000"));
  // The span starts at 5, so 0 lies outside it and gets no label; 3,000 would lie above 2,550.
  EXPECT_EQ(scene.leftLabels.back().text, QStringLiteral("2,000"));
}

TEST(ChartScene, ManyRunsKeepTheLegendAndLabelsToWhatFits) {
  TLineSeries oneRun;
  TLineSeries hundredRuns;
  AddHistogramRun(oneRun, Peak, Qt::red);
  // A hundred runs make 25,600 points on a plot less than 217 pixels wide, far more than can be
  // told apart.
  for (int run = 0; run < 100; ++run) {
    AddHistogramRun(hundredRuns, Peak, Qt::red);
  }
  const ChartScene one = SceneOf(oneRun);
  const ChartScene many = SceneOf(hundredRuns);
  ASSERT_TRUE(many.legend.has_value());
  EXPECT_EQ(many.legend->rows.size(), one.legend->rows.size());
  EXPECT_EQ(many.legend->rows.front().text, QStringLiteral("5 0"));  // still the first run's first point
  EXPECT_LE(many.bottomLabels.size(), static_cast<std::size_t>(many.plot.Width()));
  ASSERT_EQ(many.line.size(), 1u);  // one colour, one run
  // The line's size is bound to the pixel columns, at most four points for each, and not to the
  // number of points added.
  EXPECT_LE(many.line.front().points.size(), 4 * (many.plot.Width() + 1));
}

TEST(ChartScene, SegmentsFollowTheirPointsColours) {
  TLineSeries series;
  AddHistogramRun(series, Peak, Qt::blue);
  AddHistogramRun(series, Peak, Qt::green);
  const ChartScene scene = SceneOf(series);
  // Points of one colour in a row form one line, so two runs of different colours give two.
  ASSERT_EQ(scene.line.size(), 2u);
  EXPECT_EQ(scene.line[0].color, QColor(Qt::blue));
  EXPECT_EQ(scene.line[1].color, QColor(Qt::green));
  // The second run's line starts where the first one ends.
  EXPECT_EQ(scene.line[1].points.first(), scene.line[0].points.last());
}

TEST(ChartScene, NoTitleLeavesItsRoomToThePlot) {
  TLineSeries series;
  const ChartScene titled = SceneOf(series);
  // The last field, the logarithmic flag, is left to its default here; apart from the title, the
  // input equals that of the titled scene.
  const ChartScene untitled = BuildChartScene(
      {{217, 121}, QString(), QFontMetricsF(ChartTitleFont()), QFontMetricsF(ChartLabelFont()), kEnglish, series});
  EXPECT_FALSE(untitled.title.has_value());
  EXPECT_LT(untitled.plot.top, titled.plot.top);
}

TEST(ChartScene, TinySizesStillGiveAPlotAndKeepTheLegendInside) {
  TLineSeries series;
  AddHistogramRun(series, Peak, Qt::red);
  // These sizes leave no sensible room for the axes, title and legend, down to no pixels at all.
  // The plot must still have a width above zero, which divisions by it rely on, as in perPoint in
  // NearestPointFollowsTheColumnAcrossRuns.
  for (const QSize size : {QSize(0, 0), QSize(20, 15), QSize(60, 40), QSize(217, 30)}) {
    const ChartScene scene = SceneOf(series, size);
    EXPECT_GT(scene.plot.right, scene.plot.left) << size.width() << "x" << size.height();
    EXPECT_GE(scene.plot.bottom, scene.plot.top);
    // A legend may be missing at such sizes, but one that is there has to hold a row and keep its
    // shadow inside the chart.
    if (scene.legend) {
      EXPECT_LE(scene.legend->box.bottom() + kLegendShadowSize, size.height() - 1);
      EXPECT_FALSE(scene.legend->rows.empty());
    }
  }
}

TEST(ChartScene, OnALogarithmicScaleCountsAreDrawnAtTheirDecadesAndLabelledAtPowersOfTen) {
  TLineSeries series;
  // These counts fall on whole decades, as the height is log10(1 + count): 0 gives 0, 9 gives 1
  // and 999,999 gives 6.
  for (const double count : {0.0, 9.0, 999'999.0}) series.AddY(count, QString::number(count));
  const ChartScene linear = SceneOf(series, {217, 121});
  const ChartScene scene = SceneOf(series, {217, 121}, true);
  const PlotBox& plot = scene.plot;

  ASSERT_EQ(scene.line.size(), 1u);
  const QPolygonF& points = scene.line.front().points;
  ASSERT_EQ(points.size(), 3);
  EXPECT_DOUBLE_EQ(points[0].y(), plot.bottom);  // 0 on the floor
  // The span is six decades high, so a count of 9 sits one sixth of the way up.
  EXPECT_DOUBLE_EQ(points[1].y(), plot.bottom - (plot.bottom - plot.top) / 6.0);
  EXPECT_DOUBLE_EQ(points[2].y(), plot.top);
  // Linearly, 9 of 999,999 is on the floor for any chart this size.
  EXPECT_GT(linear.line.front().points[1].y(), linear.plot.bottom - 1.0);

  // Tall enough for every decade: 1,000,000 itself lies just above 999,999.
  const ChartScene tall = SceneOf(series, {217, 400}, true);
  std::vector<QString> texts;
  for (const ChartText& label : tall.leftLabels) texts.push_back(label.text);
  EXPECT_EQ(texts, (std::vector<QString>{"1", "10", "100", "1,000", "10,000", "100,000"}));
  ASSERT_EQ(tall.leftTicks.size(), texts.size());
  // The largest count is at height 6, so one decade takes a sixth of the plot's height.
  const double decade = (tall.plot.bottom - tall.plot.top) / 6.0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const double count = std::pow(10.0, static_cast<double>(i));
    // The powers of ten themselves are not on whole decades: 1 lies at log10(2), about 0.301, and
    // 10 at log10(11), about 1.041. The ticks must follow these heights, rounded to whole pixels.
    EXPECT_EQ(tall.leftTicks[i], std::lround(tall.plot.bottom - LogarithmicHeight(count) * decade)) << count;
  }
}

TEST(ChartScene, NearestPointFollowsTheColumnAcrossRuns) {
  TLineSeries series;
  AddHistogramRun(series, Peak, Qt::red);
  AddHistogramRun(series, Peak, Qt::red);
  const PlotBox plot = SceneOf(series).plot;
  // Two runs give 512 points and so 511 intervals, with the first point on the left edge and the
  // last on the right.
  const double perPoint = plot.Width() / 511.0;
  EXPECT_EQ(NearestPoint(series, plot, plot.left), 0);
  // Positions beside the plot are held to the first or last point instead of giving an index out
  // of range.
  EXPECT_EQ(NearestPoint(series, plot, plot.left - 50), 0);
  EXPECT_EQ(NearestPoint(series, plot, plot.right), 511);
  EXPECT_EQ(NearestPoint(series, plot, plot.right + 50), 511);
  // 0.4 of an interval past point 300 still belongs to 300, and 0.6 belongs to 301.
  EXPECT_EQ(NearestPoint(series, plot, plot.left + 300 * perPoint + 0.4 * perPoint), 300);
  EXPECT_EQ(NearestPoint(series, plot, plot.left + 300 * perPoint + 0.6 * perPoint), 301);
  // With no points there is no index to give, and -1 says so.
  EXPECT_EQ(NearestPoint(TLineSeries(), plot, plot.left), -1);
}

}  // namespace

}  // namespace rgbhist::chart
