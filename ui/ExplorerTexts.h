#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>
#include <span>

#include "histogram/ChannelStats.h"
#include "histogram/PixelChannels.h"
#include "histogram/PixelRaster.h"
#include "histogram/RangeStats.h"

namespace rgbhist::ui {

// The shown histogram as CSV: the header "value,count" for one channel or
// "value,red,green,blue" for several, one line per value, and after the
// counts two columns naming where they came from: `file` and `region`, the
// area counted as WIDTHxHEIGHT+LEFT+TOP (a whole picture of 640 x 480 is
// 640x480+0+0).
QByteArray ExplorerCsv(const histogram::TPixelCounts& counts, std::span<const histogram::PixelChannel> channels,
                       const QString& file, const histogram::TPixelRect& area);

// "Region at 10, 20: 300 × 200 pixels", or "Whole picture: 640 × 480 pixels".
QString AreaText(const histogram::TPixelRect& area, bool region);

// The readout of the value under the mouse: "value 128: 12,345 pixels
// (1.23 %)", one such count per channel shown.
QString ValueReadoutText(int value, const histogram::TPixelCounts& counts,
                         std::span<const histogram::PixelChannel> channels, const QLocale& locale);

// A value range and what it holds of one channel: its bounds, count, share,
// the percentile of its upper bound, and mean, median and standard
// deviation within it.
QString RangeText(const histogram::ValueRange& range, const histogram::RangeStats& stats, const QLocale& locale);

// The Explorer's figures of a channel, in the order it lists them.
struct ExplorerFigure {
  const char* title;
  QString (*text)(const histogram::ChannelStats& stats, const QLocale& locale);
};
std::span<const ExplorerFigure> ExplorerFigures();

}  // namespace rgbhist::ui
