/*
 * Builds QPainterPath figures from arc, Bézier and typed-point records. The functions keep no
 * state: a figure that continues from the current position gets it as `from`, and the result stays
 * in logical units. Angles follow Qt's convention, in degrees, with positive sweeps
 * counterclockwise on the screen.
 */
#include "player/MetafileShapes.h"

#include <cmath>

#include "metafile/GdiConstants.h"

namespace rgbhist::player {

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

QPointF ToQ(const metafile::Point& p) { return QPointF(p.x, p.y); }

// QPainterPath's arc angles are parametric: the point at angle t is
// (cx + rx cos t, cy - ry sin t). GDI gives radials through points instead.
double ParametricAngle(const QRectF& rect, QPointF through) {
  const QPointF c = rect.center();
  const double rx = rect.width() / 2;
  const double ry = rect.height() / 2;
  if (rx <= 0 || ry <= 0) return 0;
  // Dividing by the radii first turns the ellipse into a circle. In a 200 by 100 box centred on
  // the origin, the radial through (100, -50) gives atan2(1, 1), 45 degrees, though it
  // geometrically lies at about 27.
  return std::atan2(-(through.y() - c.y()) / ry, (through.x() - c.x()) / rx) * kDegreesPerRadian;
}

}  // namespace

QRectF BoxRect(const metafile::Rect& box) {
  return QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)).normalized();
}

QPainterPath ArcPath(const metafile::Arc& arc, const QRectF& rect, bool counterclockwise, QPointF from) {
  const double start = ParametricAngle(rect, ToQ(arc.start));
  const double end = ParametricAngle(rect, ToQ(arc.end));
  double sweep = counterclockwise ? end - start : start - end;
  // Both angles lie within -180 to 180, so adding 720 keeps fmod's argument positive.
  // Counterclockwise from 170 to -170: -340 + 720 = 380, which leaves 20.
  sweep = std::fmod(sweep + 720.0, 360.0);
  if (sweep <= 1e-9) sweep = 360;
  if (!counterclockwise) sweep = -sweep;

  QPainterPath path;
  switch (arc.kind) {
    case metafile::ArcKind::ArcTo:
      path.moveTo(from);
      break;
    case metafile::ArcKind::Pie:
      path.moveTo(rect.center());
      break;
    default:
      // Arc and Chord begin on the ellipse itself; without this move arcTo would draw a line from
      // the path's origin.
      path.arcMoveTo(rect, start);
      break;
  }
  // arcTo first joins the current position to the arc's start, which gives ArcTo its leading line
  // and Pie its first radius. Closing then adds the chord or the second radius.
  path.arcTo(rect, start, sweep);
  if (arc.kind == metafile::ArcKind::Chord || arc.kind == metafile::ArcKind::Pie) path.closeSubpath();
  return path;
}

QPainterPath AngleArcPath(const metafile::AngleArc& arc, QPointF from) {
  const double r = arc.radius;
  const QRectF rect(arc.center.x - r, arc.center.y - r, 2 * r, 2 * r);
  QPainterPath path(from);
  path.arcTo(rect, arc.startAngle, arc.sweepAngle);
  return path;
}

QPainterPath BezierPath(std::span<const metafile::Point> points, const QPointF* from) {
  QPainterPath path;
  std::size_t i = 0;
  if (from) {
    path.moveTo(*from);
  } else {
    // Without `from` the span must hold at least one point.
    path.moveTo(ToQ(points[0]));
    i = 1;
  }
  // Each curve takes three points, and a shorter remainder is ignored: 7 points without `from`
  // give two curves.
  for (; i + 3 <= points.size(); i += 3) path.cubicTo(ToQ(points[i]), ToQ(points[i + 1]), ToQ(points[i + 2]));
  return path;
}

QPainterPath PolyDrawPath(std::span<const metafile::Point> points, std::span<const std::uint8_t> types, QPointF from) {
  QPainterPath path(from);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::uint8_t type = types[i] & ~metafile::gdi::PT_CLOSEFIGURE;
    bool close = types[i] & metafile::gdi::PT_CLOSEFIGURE;
    if (type == metafile::gdi::PT_MOVETO) {
      path.moveTo(ToQ(points[i]));
    } else if (type == metafile::gdi::PT_BEZIERTO) {
      path.cubicTo(ToQ(points[i]), ToQ(points[i + 1]), ToQ(points[i + 2]));
      // A Bézier run is closed by the flag on its third point, so the first point's flag is
      // overridden.
      close = types[i + 2] & metafile::gdi::PT_CLOSEFIGURE;
      i += 2;
    } else {
      path.lineTo(ToQ(points[i]));
    }
    if (close) path.closeSubpath();
  }
  return path;
}

}  // namespace rgbhist::player
