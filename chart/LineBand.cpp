/*
 * Prepares a chart's line for drawing. BuildLineRuns cuts it where the colour changes and passes
 * each piece through DecimateToColumns, so the cost of painting depends on the pixel columns
 * rather than the number of points. BandQuads builds the depth band from a finished polyline.
 */
#include "chart/LineBand.h"

#include <algorithm>
#include <cmath>

namespace rgbhist::chart {

namespace {

// Rounding down, unlike truncating, keeps -0.5 out of column 0.
double Column(const QPointF& point) { return std::floor(point.x()); }

}  // namespace

std::vector<LineRun> BuildLineRuns(const QPolygonF& points, const std::function<QColor(int)>& colorOf) {
  std::vector<LineRun> runs;
  const int count = static_cast<int>(points.size());
  int start = 1;  // first point of the current run that a segment leads to
  while (start < count) {
    const QColor color = colorOf(start);
    int end = start + 1;
    while (end < count && colorOf(end) == color) {
      ++end;
    }
    // If points 1 and 2 are red and 3 is blue, the runs hold points 0 to 2 and 2 to 3. Sharing
    // point 2 leaves no gap between them.
    runs.push_back({color, DecimateToColumns(points.mid(start - 1, end - start + 1))});
    start = end;
  }
  return runs;
}

QPolygonF DecimateToColumns(const QPolygonF& points) {
  QPolygonF thinned;
  const qsizetype count = points.size();
  qsizetype first = 0;
  while (first < count) {
    const double column = Column(points[first]);
    qsizetype last = first;
    qsizetype highest = first;
    qsizetype lowest = first;
    while (last + 1 < count && Column(points[last + 1]) == column) {
      ++last;
      if (points[last].y() < points[highest].y()) {
        highest = last;
      }
      if (points[last].y() > points[lowest].y()) {
        lowest = last;
      }
    }
    const qsizetype middle1 = std::min(highest, lowest);
    const qsizetype middle2 = std::max(highest, lowest);
    // The four indices never decrease; skip repeats of the one just taken.
    qsizetype previous = -1;
    // Heights 5, 6, 7 in one column give indices 0, 0, 2, 2, so only points 0 and 2 are kept.
    for (const qsizetype index : {first, middle1, middle2, last}) {
      if (index != previous) {
        thinned.append(points[index]);
        previous = index;
      }
    }
    first = last + 1;
  }
  return thinned;
}

std::vector<QPolygonF> BandQuads(const QPolygonF& line, int depth) {
  std::vector<QPolygonF> quads;
  if (depth <= 0) {
    return quads;
  }
  const QPointF shift(depth, -depth);
  for (qsizetype i = 1; i < line.size(); ++i) {
    const QPointF a = line[i - 1];
    const QPointF b = line[i];
    const QPointF along = b - a;
    if (along.x() == -along.y()) {
      continue;  // parallel to the shift, or no length at all
    }
    // Going along the segment and back along its shifted copy keeps the sides from crossing.
    quads.push_back(QPolygonF{a, b, b + shift, a + shift});
  }
  return quads;
}

}  // namespace rgbhist::chart
