#pragma once

#include <QColor>
#include <QString>

#include "chart/LineSeries.h"

namespace rgbhist::chart {

// Appends one histogram run: counts[i] for i = 0..255, labelled "0".."255".
template <typename CountOf>
void AddHistogramRun(TLineSeries& series, CountOf countOf, QColor color) {
  for (int i = 0; i < 256; ++i) {
    series.AddY(static_cast<double>(countOf(i)), QString::number(i), color);
  }
}

}  // namespace rgbhist::chart
