#pragma once

#include <QFont>

namespace rgbhist::chart {

// The chart's fonts: Arial where it exists, else a metric-compatible or plain
// sans-serif face.
QFont ChartTitleFont();  // bold, characters 11 pixels high
QFont ChartLabelFont();  // plain, 8 points: axis labels and legend

}  // namespace rgbhist::chart
