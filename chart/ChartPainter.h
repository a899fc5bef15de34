#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QPainter;

namespace rgbhist::chart {

struct ChartScene;

// The colours and fonts a scene is painted with.
struct ChartLook {
  QPalette palette;  // its button colour is the chart's background
  QColor titleColor;
  QFont titleFont;
  QFont labelFont;
};

// Paints a chart worked out by BuildChartScene, back to front.
void PaintChartScene(QPainter& painter, const ChartScene& scene, const ChartLook& look);

}  // namespace rgbhist::chart
