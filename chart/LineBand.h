#pragma once

#include <QColor>
#include <QPolygonF>

#include <functional>
#include <vector>

namespace rgbhist::chart {

// A stretch of the line whose segments all share one colour.
struct LineRun {
  QColor color;
  QPolygonF points;  // in pixels, ready to draw
};

// Splits the line through points into runs of one colour. Each segment takes
// the colour of the point it leads to, so a run starts at the point before its
// first coloured point. Every run is thinned with DecimateToColumns.
std::vector<LineRun> BuildLineRuns(const QPolygonF& points, const std::function<QColor(int)>& colorOf);

// Thins a polyline that crowds many points into one pixel column: each
// column's consecutive points shrink to the first, the highest, the lowest
// and the last, in their original order. Columns are taken as the aliased
// rasteriser takes them, so a polyline through the result covers the same
// pixels (but for a stray one where a tiny segment rounds otherwise), at no
// more than four points per column.
QPolygonF DecimateToColumns(const QPolygonF& points);

// The band a polyline sweeps when moved depth pixels right and up, as one
// parallelogram per segment; each is convex, which is the painter's fastest
// fill. A segment along the shift sweeps no area and gives none.
std::vector<QPolygonF> BandQuads(const QPolygonF& line, int depth);

}  // namespace rgbhist::chart
