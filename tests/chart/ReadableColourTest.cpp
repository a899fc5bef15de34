// The designed chart colours under a dark palette: tints of the same hues
// that read at 4.5:1, and under a light palette the designed colours exactly.

#include "chart/ReadableColour.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <set>

#include "chart/Chart.h"

namespace rgbhist::chart {

namespace {

const QColor kDesigned[] = {QColor(0xFF, 0, 0), QColor(0, 0x80, 0), QColor(0, 0, 0xFF)};

QPalette DarkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  palette.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
  palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  return palette;
}

TEST(ContrastRatio, FollowsTheWcagFormula) {
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  // As the designed blue and green measure on a dark face.
  EXPECT_LT(ContrastRatio(QColor(0, 0, 0xFF), QColor(0x35, 0x35, 0x35)), 1.5);
  EXPECT_LT(ContrastRatio(QColor(0, 0x80, 0), QColor(0x35, 0x35, 0x35)), 2.5);
}

TEST(ChartInkColour, UnderADarkPaletteIsATintOfTheSameHueThatReads) {
  const QPalette dark = DarkPalette();
  ASSERT_TRUE(IsDarkPalette(dark));
  for (const QColor& designed : kDesigned) {
    const QColor ink = ChartInkColour(designed, dark);
    EXPECT_GE(ContrastRatio(ink, dark.color(QPalette::Button)), 4.5) << designed.name().toStdString();
    EXPECT_NE(ink, designed);
    EXPECT_EQ(ink.hue(), designed.hue()) << ink.name().toStdString();
    // The least tint that reads: a step less would not.
    EXPECT_LT(ContrastRatio(ink.darker(104), dark.color(QPalette::Button)), 4.5) << ink.name().toStdString();
  }
}

TEST(ChartInkColour, UnderTheDefaultPaletteIsTheDesignedColour) {
  const QPalette light = QApplication::palette();
  ASSERT_FALSE(IsDarkPalette(light));
  for (const QColor& designed : kDesigned) EXPECT_EQ(ChartInkColour(designed, light), designed);
}

// The colours a chart titled and lined in `designed` shows left of its
// legend, whose marks stand on white and keep the designed colours.
std::set<QRgb> ShownColours(const QPalette& palette, QColor designed) {
  TChart chart;
  chart.setPalette(palette);
  chart.resize(217, 121);
  chart.setTitleText(QStringLiteral("G Histogram"));
  chart.setTitleColor(designed);
  chart.setSeriesColor(designed);
  for (int i = 0; i < 256; ++i) chart.Series().AddY(i % 7, QString::number(i), designed);
  const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < 120; ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
  }
  return colours;
}

TEST(ChartInkColour, ADrawnChartUsesTheTintOnlyUnderADarkPalette) {
  for (const QColor& designed : kDesigned) {
    const QRgb exact = designed.rgb() & 0xFFFFFF;
    const QRgb tint = ChartInkColour(designed, DarkPalette()).rgb() & 0xFFFFFF;
    const std::set<QRgb> light = ShownColours(QApplication::palette(), designed);
    EXPECT_TRUE(light.count(exact)) << designed.name().toStdString();
    EXPECT_FALSE(light.count(tint));
    const std::set<QRgb> dark = ShownColours(DarkPalette(), designed);
    EXPECT_TRUE(dark.count(tint)) << designed.name().toStdString();
    EXPECT_FALSE(dark.count(exact));
  }
}

}  // namespace

}  // namespace rgbhist::chart
