#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <vector>

#include "chart/HistogramChart.h"

namespace rgbhist::chart {

namespace {

std::vector<HistogramLayer> Layers(int count, int seed) {
  std::vector<HistogramLayer> layers;
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (int i = 0; i < count; ++i) {
    HistogramLayer layer;
    for (std::size_t v = 0; v < 256; ++v) layer.counts[v] = static_cast<double>((v * (7 + i) + seed) % 300);
    layer.color = colours[i];
    layers.push_back(layer);
  }
  return layers;
}

// What the chart draws onto any device, here an image of its size.
QImage Drawn(const THistogramChart& chart) {
  QImage image(chart.size(), QImage::Format_RGB32);
  QPainter painter(&image);
  chart.Paint(painter, chart.size());
  return image;
}

QImage OnScreen(THistogramChart& chart) { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The widget keeps its backdrop between paints; whatever changes, what it
// shows is what it would draw afresh.
TEST(HistogramChart, TheScreenShowsWhatTheChartDrawsAfreshAfterEveryChange) {
  THistogramChart chart;
  chart.resize(480, 320);
  chart.SetLayers(Layers(1, 0), Qt::red);
  EXPECT_EQ(OnScreen(chart), Drawn(chart));

  const std::vector<std::function<void()>> changes{
      [&] { chart.SetLayers(Layers(1, 40), Qt::red); },
      [&] { chart.SetLayers(Layers(3, 5), Qt::white); },
      [&] {
        chart.SetRange(histogram::ValueRange{20, 90});
      },
      [&] { chart.SetLogarithmic(true); },
      [&] { chart.resize(350, 260); },
      [&] {
        QPalette palette = chart.palette();
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::Text, QColor(230, 230, 230));
        chart.setPalette(palette);
      },
      [&] { chart.SetLayers(Layers(1, 9), Qt::blue); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const QImage before = OnScreen(chart);
    changes[i]();
    const QImage after = OnScreen(chart);
    EXPECT_NE(after, before) << "change " << i;
    EXPECT_EQ(after, Drawn(chart)) << "change " << i;
  }
}

TEST(HistogramChart, TheTallestBarReachesThePlotsTopAndAnEmptyValueStaysBlank) {
  THistogramChart chart;
  chart.resize(600, 300);
  HistogramLayer layer;
  layer.color = QColor(200, 0, 0);
  layer.counts[100] = 50;
  layer.counts[101] = 25;
  chart.SetLayers({layer}, Qt::red);
  const QImage image = Drawn(chart);
  const QPoint middle100 = chart.PositionOf(100);
  const QPoint middle101 = chart.PositionOf(101);
  const QPoint middle150 = chart.PositionOf(150);
  // Walk up each column from the plot's middle height to where the bar ends.
  const auto barTop = [&](int x) {
    int y = image.height() - 1;
    while (y > 0 && image.pixelColor(x, y) != layer.color) --y;  // the bottom of the bar
    while (y > 0 && image.pixelColor(x, y - 1) == layer.color) --y;
    return y;
  };
  const int top100 = barTop(middle100.x());
  const int top101 = barTop(middle101.x());
  const int bottom = [&] {
    int y = top100;
    while (image.pixelColor(middle100.x(), y + 1) == layer.color) ++y;
    return y;
  }();
  EXPECT_LT(top100, 20);  // the plot begins a few pixels below the chart's top
  EXPECT_NEAR(bottom - top101 + 1, (bottom - top100 + 1) / 2.0, 1.0);
  for (int y = top100; y <= bottom; ++y) EXPECT_NE(image.pixelColor(middle150.x(), y), layer.color) << y;
}

}  // namespace

}  // namespace rgbhist::chart
