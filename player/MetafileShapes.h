#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <span>

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

// The figures of GDI's drawing records as paths in logical units.

// The normalised rectangle of a record's box.
QRectF BoxRect(const metafile::Rect& box);

// EMR_ARC ... META_PIE: the ellipse in `box` (the arc's, as drawn) from the
// radial through `start` to the radial through `end` (the same radial: the
// whole ellipse), going counterclockwise on the screen when
// `counterclockwise`. ArcTo starts with a line from `from`. The path's
// current position ends at the arc's end.
QPainterPath ArcPath(const metafile::Arc& arc, const QRectF& box, bool counterclockwise, QPointF from);

// EMR_ANGLEARC: a line from `from` to the circle, then the arc.
QPainterPath AngleArcPath(const metafile::AngleArc& arc, QPointF from);

// EMR_POLYBEZIER (`from` is none: the first point starts) and
// EMR_POLYBEZIERTO (from the current position).
QPainterPath BezierPath(std::span<const metafile::Point> points, const QPointF* from);

// EMR_POLYDRAW: points by their types (checked by the reader: every Bézier
// run has its three points).
QPainterPath PolyDrawPath(std::span<const metafile::Point> points, std::span<const std::uint8_t> types, QPointF from);

}  // namespace rgbhist::player
