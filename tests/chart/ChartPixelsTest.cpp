/*
 * Renders a real chart widget into an image and counts pixels of known colours in chosen areas.
 * The fixture gives the chart a fixed size and distinct title and line colours, so a colour tells
 * which part was drawn. Each test grabs the image again after changing the chart, because a
 * grabbed image doesn't follow later changes. Limits are mostly lower bounds, since the exact
 * count depends on the fonts.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QRect>

#include <functional>

#include "ChartTestData.h"
#include "chart/Chart.h"

namespace rgbhist::chart {

namespace {

const QColor kLineColor(255, 0, 0);
const QColor kTitleColor(0, 0, 255);
const QColor kPaleYellow(0xFF, 0xFF, 0x80);

QImage Grab(TChart& chart) { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& wanted) {
  int count = 0;
  // Clipping keeps pixelColor() within the image when an area reaches past its edge.
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      count += wanted(image.pixelColor(x, y)) ? 1 : 0;
    }
  }
  return count;
}

// Comparing the packed values ignores how each QColor stores its components, which its own ==
// would take into account.
bool Exactly(QColor actual, QColor wanted) { return actual.rgb() == wanted.rgb(); }

// Text is antialiased, so take the title colour to be anything clearly blue.
bool Bluish(QColor c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; }

class ChartPixels : public ::testing::Test {
 protected:
  ChartPixels() {
    chart.resize(217, 121);
    chart.setTitleText(QStringLiteral("R Histogram"));
    chart.setTitleColor(kTitleColor);
    chart.setSeriesColor(kLineColor);
  }
  void AddRun() {
    // The remainder makes the counts jump up and down between 0 and 199, so the line crosses the
    // middle of the plot many times and leaves plenty of pixels there.
    AddHistogramRun(
        chart.Series(), [](int i) { return i == 0 ? 5 : (i * 13) % 200; }, kLineColor);
  }

  TChart chart;
  const QRect titleBand{0, 0, 217, 18};
  const QRect legendArea{165, 16, 45, 60};  // right of the plot, below the title
  const QRect plotArea{45, 25, 90, 70};     // inside the plot whether a legend takes room or not
};

TEST_F(ChartPixels, TheBackgroundIsTheButtonFaceAndTheTitleIsInItsColour) {
  const QImage image = Grab(chart);
  EXPECT_EQ(image.pixelColor(3, 60).rgb(), chart.palette().button().color().rgb());
  EXPECT_GE(CountPixels(image, titleBand, Bluish), 20);

  chart.setTitleText(QString());
  EXPECT_EQ(CountPixels(Grab(chart), titleBand, Bluish), 0);
}

TEST_F(ChartPixels, ThePaleYellowLeftWallIsThereWithAndWithoutPoints) {
  const auto yellow = [](QColor c) { return Exactly(c, kPaleYellow); };
  EXPECT_GE(CountPixels(Grab(chart), chart.rect(), yellow), 40);
  AddRun();
  EXPECT_GE(CountPixels(Grab(chart), chart.rect(), yellow), 40);
}

TEST_F(ChartPixels, TheWhiteLegendBoxAndTheLineAppearOnlyWithPoints) {
  const auto white = [](QColor c) { return Exactly(c, Qt::white); };
  const auto line = [](QColor c) { return Exactly(c, kLineColor); };
  const QImage empty = Grab(chart);
  // The empty grab is the control: without it, white or red from some other part of the chart
  // could satisfy the checks below.
  EXPECT_EQ(CountPixels(empty, legendArea, white), 0);
  EXPECT_EQ(CountPixels(empty, chart.rect(), line), 0);

  AddRun();
  const QImage filled = Grab(chart);
  // Half of the 45 by 60 area, 1350 pixels, must be white; the rest is left for the row texts,
  // colour marks and edges.
  EXPECT_GE(CountPixels(filled, legendArea, white), legendArea.width() * legendArea.height() / 2);
  EXPECT_GE(CountPixels(filled, plotArea, line), 100);
}

}  // namespace

}  // namespace rgbhist::chart
