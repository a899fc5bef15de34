#pragma once

#include <QSize>
#include <QString>

#include "histogram/ChannelCounts.h"

namespace rgbhist::ui {

// One run appended to the designed charts: its counts, and what they were
// counted from.
struct THistogramRun {
  histogram::TChannelCounts counts;
  QString file;  // the picture's file name without its folder; empty when it came from no file
  QSize size;    // the raster counted, in pixels
};

}  // namespace rgbhist::ui
