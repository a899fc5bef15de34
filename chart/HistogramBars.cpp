/*
 * Turns histogram layers into solid rectangles that do not overlap, so they can be filled in any
 * order without blending. ValueColumns shares out the width, and for several layers BlendOver
 * works out beforehand what translucent painting would show. Rows and columns go by pixel centres
 * alike, so neighbours neither share a pixel nor leave a gap.
 */
#include "chart/HistogramBars.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace rgbhist::chart {

namespace {

constexpr int kValues = 256;

// The first pixel whose centre lies at or past edge, along either axis.
int FirstPixelFrom(double edge) { return static_cast<int>(std::ceil(edge - 0.5)); }

}  // namespace

// A plot narrower than 256 pixels leaves some values without a column. At left 0 and width 100 a
// share is 0.39 wide, so the first centre, 0.5, falls to value 1, and value 0 both starts and ends
// at column 0.
std::array<int, 257> ValueColumns(const QRect& plot) {
  std::array<int, 257> columns{};
  const double column = plot.width() / static_cast<double>(kValues);
  for (int v = 0; v <= kValues; ++v) columns[static_cast<std::size_t>(v)] = FirstPixelFrom(plot.left() + v * column);
  return columns;
}

// Adding 127 rounds to nearest: 255 over 0 at alpha 110 gives (28050 + 127) / 255 = 110. The
// colours' own alpha is ignored.
QColor BlendOver(const QColor& over, const QColor& under, int alpha) {
  const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
  return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

HistogramBars BuildHistogramBars(const QRect& plot, std::span<const BarLayer> layers,
                                 const std::array<QColor, 256>& beneath, int alpha) {
  HistogramBars bars;
  if (layers.empty() || plot.isEmpty()) return bars;
  const std::array<int, 257> columns = ValueColumns(plot);
  const int floor = plot.bottom() + 1;  // the row below the last one a bar covers
  // A top above the plot is cut off at its first row; an empty bar yields floor and so no fill.
  const auto rowOf = [&](const BarLayer& layer, std::size_t v) {
    return std::clamp(FirstPixelFrom(layer.top[v]), plot.top(), floor);
  };
  const bool overlaid = layers.size() > 1;

  std::vector<std::size_t> order(layers.size());
  std::vector<int> rows(layers.size());
  bars.fills.reserve(kValues * layers.size());
  for (std::size_t v = 0; v < kValues; ++v) {
    const int left = columns[v];
    const int width = columns[v + 1] - left;
    if (width <= 0) continue;
    if (!overlaid) {
      const int row = rowOf(layers[0], v);
      if (row < floor) bars.fills.push_back({QRect(left, row, width, floor - row), layers[0].color});
      continue;
    }
    for (std::size_t i = 0; i < layers.size(); ++i) rows[i] = rowOf(layers[i], v);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rows[a] < rows[b]; });
    // From the highest top down, each stretch is covered by one more layer.
    for (std::size_t k = 0; k < order.size(); ++k) {
      // With tops at rows 10 and 14 and floor 20, rows 10 to 13 show one layer and rows 14 to 19
      // both. Equal tops make an empty stretch, which is skipped.
      const int from = rows[order[k]];
      const int to = k + 1 < order.size() ? rows[order[k + 1]] : floor;
      if (from >= to) continue;
      QColor color = beneath[v];
      // Blends in layer order, not by height, since a later layer lies over the earlier ones
      // however tall its bar is.
      for (std::size_t i = 0; i < layers.size(); ++i) {
        if (rows[i] <= from) color = BlendOver(layers[i].color, color, alpha);
      }
      bars.fills.push_back({QRect(left, from, width, to - from), color});
    }
  }

  if (overlaid) {
    for (const BarLayer& layer : layers) {
      QPolygon outline;
      outline.reserve(2 * kValues + 2);
      outline << QPoint(columns[0], floor);
      for (std::size_t v = 0; v < kValues; ++v) {
        const int row = rowOf(layer, v);
        outline << QPoint(columns[v], row) << QPoint(columns[v + 1], row);
      }
      outline << QPoint(columns[kValues], floor);
      bars.outlines.push_back(std::move(outline));
    }
  }
  return bars;
}

}  // namespace rgbhist::chart
