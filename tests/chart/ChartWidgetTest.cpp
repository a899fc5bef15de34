/*
 * Drives a live chart widget through Qt's event system: when it paints, how its point readout
 * follows the mouse, and which settings are properties. An event filter counts paint events, and
 * Settle() runs the event loop so that queued paints arrive. Mouse events are sent directly to the
 * chart and take effect before the call returns. The expected point comes from a scene rebuilt
 * with the chart's present data, so the tests don't depend on what was last painted. The filter
 * has to be installed after the chart has been shown and settled, or the first paints would be
 * counted as well.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QVariant>

#include <cmath>

#include "ChartTestData.h"
#include "chart/Chart.h"
#include "chart/ChartFonts.h"
#include "chart/ChartScene.h"

namespace rgbhist::chart {

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    // The base class returns false, so the event goes on to the chart, which still paints as
    // usual.
    return QObject::eventFilter(watched, event);
  }
};

// Lets the window system deliver whatever it has queued, paints included.
void Settle() {
  // Handling one event may queue another, so a single pass may not be enough.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
  }
}

TEST(ChartWidget, AddingPointsDrawsNothingAndARunIsPaintedOnceAfterwards) {
  TChart chart;
  chart.resize(217, 121);
  chart.show();
  Settle();
  PaintCounter counter;
  chart.installEventFilter(&counter);

  for (const QColor color : {QColor(Qt::blue), QColor(Qt::green), QColor(Qt::red)}) {
    AddHistogramRun(
        chart.Series(), [](int i) { return i; }, color);
  }
  EXPECT_EQ(chart.Series().Count(), 768);
  // No events have been processed since the adds, so a paint counted here would have been made
  // directly within an add.
  EXPECT_EQ(counter.paints, 0) << "an add painted";

  Settle();
  // The 768 adds must end in a single paint: the pending updates are merged until the event loop
  // runs.
  EXPECT_EQ(counter.paints, 1);
}

// The plot the chart lays out for its present points.
PlotBox PlotOf(const TChart& chart) {
  // The inputs have to match the chart's own, including font metrics taken for this widget and its
  // locale, because label widths decide where the plot begins.
  return BuildChartScene({chart.size(), chart.titleText(), QFontMetricsF(ChartTitleFont(), &chart),
                          QFontMetricsF(ChartLabelFont(), &chart), chart.locale(), chart.Series(), chart.logarithmic()})
      .plot;
}

// A pixel near point `index` of the chart's line, `up` pixels above the
// floor. With more points than pixels, the point nearest to that pixel may be
// a neighbour: NearPoint() tells which.
QPoint OverPoint(const TChart& chart, int index, int up = 10) {
  const PlotBox plot = PlotOf(chart);
  // Count() - 1 intervals span the plot, so at least two points are needed.
  const double x = plot.left + index * static_cast<double>(plot.Width()) / (chart.Series().Count() - 1);
  return {static_cast<int>(std::lround(x)), plot.bottom - up};
}

QString NearPoint(const TChart& chart, int index) {
  const PlotBox plot = PlotOf(chart);
  // Turns the rounded pixel back into a fractional index, the reverse of OverPoint(). At 2.5 this
  // gives ceil(2.0) = 2, the earlier point, and at 2.6 it gives ceil(2.1) = 3.
  const double at = (OverPoint(chart, index).x() - plot.left) * (chart.Series().Count() - 1.0) / plot.Width();
  return QStringLiteral("point %1").arg(std::ceil(at - 0.5));  // halfway: the earlier one
}

void MoveMouse(TChart& chart, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&chart, &move);
}

class ChartReadout : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(217, 121);
    chart.SetPointReadout([](int index) { return QStringLiteral("point %1").arg(index); });
    AddHistogramRun(
        chart.Series(), [](int i) { return i; }, Qt::red);
    chart.show();
    Settle();
    // Installed last, so that the counter starts at 0 with the chart already painted.
    chart.installEventFilter(&paints);
  }
  // Found by object name, and null as long as no such label exists; ReadoutShows() checks for that
  // first.
  QLabel* Readout() const { return chart.findChild<QLabel*>("pointReadout"); }
  bool ReadoutShows(const QString& text) const {
    return Readout() && Readout()->isVisible() && Readout()->text() == text;
  }

  TChart chart;
  PaintCounter paints;
};

TEST_F(ChartReadout, FollowsTheMouseOverThePlotWithoutRepaintingTheChart) {
  MoveMouse(chart, OverPoint(chart, 0));
  EXPECT_TRUE(ReadoutShows(NearPoint(chart, 0)));
  MoveMouse(chart, OverPoint(chart, 128));
  EXPECT_TRUE(ReadoutShows(NearPoint(chart, 128)));
  const QPoint first = Readout()->pos();
  // The readout's position is compared in global coordinates, as it is placed on the screen and
  // not within the chart.
  EXPECT_GT(first.x(), chart.mapToGlobal(OverPoint(chart, 128)).x());  // beside the cursor, not under it

  MoveMouse(chart, OverPoint(chart, 128, 15));  // same point, 5 pixels higher
  EXPECT_TRUE(ReadoutShows(NearPoint(chart, 128)));
  // The text stays the same here, so this shows that the readout moves with the cursor even when
  // the point doesn't change.
  EXPECT_EQ(Readout()->pos(), first - QPoint(0, 5));
  MoveMouse(chart, OverPoint(chart, 255));
  EXPECT_TRUE(ReadoutShows(NearPoint(chart, 255)));

  Settle();
  // Settle() has delivered anything the moves could have queued, so 0 means that no repaint was
  // asked for.
  EXPECT_EQ(paints.paints, 0);
}

TEST_F(ChartReadout, GoesAwayOffThePlotAndWhenTheMouseLeaves) {
  MoveMouse(chart, OverPoint(chart, 10));
  ASSERT_TRUE(ReadoutShows(NearPoint(chart, 10)));
  MoveMouse(chart, QPoint(chart.width() / 2, 3));  // over the title
  EXPECT_FALSE(Readout()->isVisible());

  MoveMouse(chart, OverPoint(chart, 10));
  ASSERT_TRUE(ReadoutShows(NearPoint(chart, 10)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&chart, &leave);
  EXPECT_FALSE(Readout()->isVisible());

  // A context menu takes the mouse without the chart being told it left.
  const QPoint over = OverPoint(chart, 10);
  MoveMouse(chart, over);
  ASSERT_TRUE(ReadoutShows(NearPoint(chart, 10)));
  QContextMenuEvent menu(QContextMenuEvent::Mouse, over, chart.mapToGlobal(over));
  QApplication::sendEvent(&chart, &menu);
  EXPECT_FALSE(Readout()->isVisible());

  MoveMouse(chart, OverPoint(chart, 10));
  // Taking the readout function away hides a visible readout at once, and later moves don't bring
  // it back.
  chart.SetPointReadout(nullptr);
  EXPECT_FALSE(Readout()->isVisible());
  MoveMouse(chart, OverPoint(chart, 20));
  EXPECT_FALSE(Readout()->isVisible());
}

TEST_F(ChartReadout, NamesThePointOfTheNewLayoutBeforeTheChartRepaints) {
  // The second run doubles the points to 512 and raises the largest count from 255 to 255,000,
  // which changes the scale and its labels. There is deliberately no Settle() before the moves, so
  // a layout kept from the last paint would name the wrong points.
  AddHistogramRun(
      chart.Series(), [](int i) { return 1000 * i; }, Qt::red);
  MoveMouse(chart, OverPoint(chart, 511));
  EXPECT_TRUE(ReadoutShows(NearPoint(chart, 511)));
  MoveMouse(chart, OverPoint(chart, 300));
  EXPECT_TRUE(ReadoutShows(NearPoint(chart, 300)));
}

TEST(ChartWidget, WithoutAReadoutTheChartShowsNoTooltip) {
  TChart chart;
  chart.resize(217, 121);
  AddHistogramRun(
      chart.Series(), [](int i) { return i; }, Qt::red);
  chart.show();
  Settle();
  MoveMouse(chart, OverPoint(chart, 10));
  // Not even a hidden label is created unless a readout has been set, and mouse tracking stays
  // off.
  EXPECT_EQ(chart.findChild<QLabel*>(), nullptr);
  EXPECT_FALSE(chart.hasMouseTracking());
}

TEST(ChartWidget, TheLogarithmicScaleIsADesignerPropertyOffByDefaultAndRepaintsOnce) {
  TChart chart;
  chart.resize(217, 121);
  chart.show();
  Settle();
  PaintCounter counter;
  chart.installEventFilter(&counter);
  EXPECT_FALSE(chart.logarithmic());
  // setProperty() returns true only for a property declared by the class; for an unknown name it
  // would add a dynamic one and return false.
  EXPECT_TRUE(chart.setProperty("logarithmic", true));
  EXPECT_TRUE(chart.logarithmic());
  // Setting the value it already has must not add a second paint.
  chart.setLogarithmic(true);
  Settle();
  EXPECT_EQ(counter.paints, 1);
}

TEST(ChartWidget, SettingsAreDesignerPropertiesAndTheChartTakesNoFocus) {
  TChart chart;
  EXPECT_TRUE(chart.setProperty("titleText", QStringLiteral("B Histogram")));
  EXPECT_TRUE(chart.setProperty("titleColor", QColor(Qt::blue)));
  EXPECT_TRUE(chart.setProperty("seriesColor", QColor(Qt::blue)));
  EXPECT_EQ(chart.titleText(), QStringLiteral("B Histogram"));
  EXPECT_EQ(chart.titleColor(), QColor(Qt::blue));
  // The property and the series share one colour: setting it on the chart is seen through Series()
  // as well.
  EXPECT_EQ(chart.Series().SeriesColor(), QColor(Qt::blue));
  EXPECT_EQ(chart.property("seriesColor").value<QColor>(), QColor(Qt::blue));
  EXPECT_EQ(chart.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(chart.sizeHint(), QSize(217, 121));
}

}  // namespace

}  // namespace rgbhist::chart
