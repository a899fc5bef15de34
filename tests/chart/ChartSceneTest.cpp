#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLocale>

#include "ChartTestData.h"
#include "chart/ChartFonts.h"
#include "chart/ChartScene.h"

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

ChartScene SceneOf(const TLineSeries& series, QSize size = {217, 121}) {
  return BuildChartScene({size, QStringLiteral("R Histogram"), QFontMetricsF(ChartTitleFont()),
                          QFontMetricsF(ChartLabelFont()), kEnglish, series});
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
  EXPECT_EQ(legend.rows.front().text, QStringLiteral("5 0"));
  EXPECT_EQ(legend.rows[1].text, QStringLiteral("10 1"));
  EXPECT_EQ(legend.colors.front(), QColor(Qt::red));
  EXPECT_EQ(legend.box.top(), LegendTop(121));
  EXPECT_LE(legend.box.bottom() + kLegendShadowSize, 121 - 1);  // the shadow stays inside too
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
  EXPECT_EQ(scene.bottomTicks.size(), scene.bottomLabels.size());
  // The counts run from 5 to 2,550.
  EXPECT_EQ(scene.leftLabels.front().text, QStringLiteral("1,000"));
  EXPECT_EQ(scene.leftLabels.back().text, QStringLiteral("2,000"));
}

TEST(ChartScene, ManyRunsKeepTheLegendAndLabelsToWhatFits) {
  TLineSeries oneRun;
  TLineSeries hundredRuns;
  AddHistogramRun(oneRun, Peak, Qt::red);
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
  EXPECT_LE(many.line.front().points.size(), 4 * (many.plot.Width() + 1));
}

TEST(ChartScene, SegmentsFollowTheirPointsColours) {
  TLineSeries series;
  AddHistogramRun(series, Peak, Qt::blue);
  AddHistogramRun(series, Peak, Qt::green);
  const ChartScene scene = SceneOf(series);
  ASSERT_EQ(scene.line.size(), 2u);
  EXPECT_EQ(scene.line[0].color, QColor(Qt::blue));
  EXPECT_EQ(scene.line[1].color, QColor(Qt::green));
  // The second run's line starts where the first one ends.
  EXPECT_EQ(scene.line[1].points.first(), scene.line[0].points.last());
}

TEST(ChartScene, NoTitleLeavesItsRoomToThePlot) {
  TLineSeries series;
  const ChartScene titled = SceneOf(series);
  const ChartScene untitled = BuildChartScene({{217, 121}, QString(), QFontMetricsF(ChartTitleFont()),
                                               QFontMetricsF(ChartLabelFont()), kEnglish, series});
  EXPECT_FALSE(untitled.title.has_value());
  EXPECT_LT(untitled.plot.top, titled.plot.top);
}

TEST(ChartScene, TinySizesStillGiveAPlotAndKeepTheLegendInside) {
  TLineSeries series;
  AddHistogramRun(series, Peak, Qt::red);
  for (const QSize size : {QSize(0, 0), QSize(20, 15), QSize(60, 40), QSize(217, 30)}) {
    const ChartScene scene = SceneOf(series, size);
    EXPECT_GT(scene.plot.right, scene.plot.left) << size.width() << "x" << size.height();
    EXPECT_GE(scene.plot.bottom, scene.plot.top);
    if (scene.legend) {
      EXPECT_LE(scene.legend->box.bottom() + kLegendShadowSize, size.height() - 1);
      EXPECT_FALSE(scene.legend->rows.empty());
    }
  }
}

}  // namespace
