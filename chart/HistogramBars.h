#pragma once

#include <QColor>
#include <QPolygon>
#include <QRect>

#include <array>
#include <span>
#include <vector>

namespace rgbhist::chart {

// A histogram's bars as the aliased rasteriser would fill them, but as solid
// rectangles: value v owns the pixel columns whose centres lie in its share
// of the plot, and a bar covers the rows whose centres lie below its top.
// Solid fills are what the raster engine does fastest; translucent ones over
// many rows it hands to a thread pool, which under load costs more than the
// fill itself.

// The first pixel column of each value, and past the last one the plot's end.
std::array<int, 257> ValueColumns(const QRect& plot);

// One histogram: the y of each bar's top edge in pixels (the plot's bottom
// edge, plot.bottom() + 1, for an empty bar), and its colour.
struct BarLayer {
  std::array<double, 256> top{};
  QColor color;
};

struct BarFill {
  QRect rect;
  QColor color;
};

struct HistogramBars {
  std::vector<BarFill> fills;
  std::vector<QPolygon> outlines;  // one per layer, when several are overlaid
};

// One layer is drawn opaque. Several are overlaid translucently, each over
// those before it with `alpha` out of 255, and outlined in its colour; where
// bars overlap, the rectangle takes the colour that blending them in turn
// over `beneath` (the colour under each value's column) gives.
HistogramBars BuildHistogramBars(const QRect& plot, std::span<const BarLayer> layers,
                                 const std::array<QColor, 256>& beneath, int alpha);

// `over` blended onto `under` with `alpha` out of 255, rounded.
QColor BlendOver(const QColor& over, const QColor& under, int alpha);

}  // namespace rgbhist::chart
