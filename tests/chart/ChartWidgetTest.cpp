#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

#include "ChartTestData.h"
#include "chart/Chart.h"

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Lets the window system deliver whatever it has queued, paints included.
void Settle() {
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
    AddHistogramRun(chart.Series(), [](int i) { return i; }, color);
  }
  EXPECT_EQ(chart.Series().Count(), 768);
  EXPECT_EQ(counter.paints, 0) << "an add painted";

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
  EXPECT_EQ(chart.Series().SeriesColor(), QColor(Qt::blue));
  EXPECT_EQ(chart.property("seriesColor").value<QColor>(), QColor(Qt::blue));
  EXPECT_EQ(chart.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(chart.sizeHint(), QSize(217, 121));
}

}  // namespace
