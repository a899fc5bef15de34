#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QLocale>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "chart/ChartLayout.h"
#include "chart/LineBand.h"

namespace rgbhist::chart {

class TLineSeries;

// Sizes the painter needs as well.
inline constexpr int kChartTickLength = 3;
inline constexpr int kLegendShadowSize = 3;

// A piece of text and the box it is aligned in.
struct ChartText {
  QRect rect;
  int flags = 0;  // Qt::Alignment flags
  QString text;
};

// The plot's 3D box. left/top/right/bottom are the pixel lines of its front
// face; the back face is the same rectangle moved depth pixels right and up.
struct PlotBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int depth = 0;

  int Width() const { return right - left; }
  QRect BackWall() const { return {left + depth, top - depth, right - left, bottom - top}; }
  QPolygon LeftWall() const;
  QPolygon Floor() const;
  // The box as seen: both faces and what lies between them.
  QRect Area() const { return QRect(QPoint(left, top - depth), QPoint(right + depth, bottom)); }
};

struct LegendScene {
  QRect box;  // the white box; its shadow lies outside it
  int rowHeight = 0;
  std::vector<QRect> marks;
  std::vector<QColor> colors;
  std::vector<ChartText> rows;
};

// Everything a chart shows, in pixels, worked out from its size, fonts and
// points. Painting only walks through it.
struct ChartScene {
  QSize size;
  std::optional<ChartText> title;
  PlotBox plot;
  AxisLabelStyle bottomStyle = AxisLabelStyle::Value;
  std::vector<ChartText> leftLabels;
  std::vector<int> leftTicks;  // y of each left label
  std::vector<ChartText> bottomLabels;
  std::vector<int> bottomTicks;  // x of each bottom label
  std::optional<LegendScene> legend;
  std::vector<LineRun> line;
};

struct ChartSceneInput {
  QSize size;
  QString title;
  QFontMetricsF titleMetrics;
  QFontMetricsF labelMetrics;
  QLocale locale;
  const TLineSeries& series;
  bool logarithmic = false;  // the left axis: counts c at heights log10(1 + c)
};

ChartScene BuildChartScene(const ChartSceneInput& input);

// The point whose X position on the plot's front face is nearest to pixel
// column x: a binary search, so a hover costs little however many points
// there are. -1 for a series without points.
int NearestPoint(const TLineSeries& series, const PlotBox& plot, double x);

}  // namespace rgbhist::chart
