#include "player/MetafileFigures.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <span>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/MetafileShapes.h"
#include "player/PlaybackContext.h"

using namespace metafile;
using namespace metafile_geometry;
using Paint = PlaybackContext::Paint;

namespace {

// The points of a slice as QPointF (after `first`, when given) in the
// context's scratch, with their bounds and outline length.
struct PointRun {
  std::span<const QPointF> points;
  QRectF bounds;
  double length = 0;
};

PointRun Points(PlaybackContext& c, Span span, const QPointF* first = nullptr) {
  auto& points = c.points;
  points.clear();
  if (first) points.push_back(*first);
  for (std::uint32_t i = 0; i < span.count; ++i) points.push_back(ToQ(c.content.points[span.offset + i]));
  double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const QPointF& p = points[i];
    minX = std::min(minX, p.x());
    maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y());
    maxY = std::max(maxY, p.y());
    length += std::fabs(p.x() - points[i - 1].x()) + std::fabs(p.y() - points[i - 1].y());
  }
  return {points, QRectF(QPointF(minX, minY), QPointF(maxX, maxY)), length};
}

// The pixels a stroke of `length` logical units covers with the painter's pen.
double StrokeCost(PlaybackContext& c, double length) {
  const QPen& pen = c.painter.pen();
  if (pen.style() == Qt::NoPen) return 0;
  const double ppu = c.PixelsPerUnit();
  const double width = pen.isCosmetic() ? 1 : std::max(1.0, pen.widthF() * ppu);
  const QRectF& bounds = c.clipper.Bounds();
  return std::min(length * ppu, 4 * (bounds.width() + bounds.height())) * width;
}

void AddToPath(PlaybackContext& c, const QPainterPath& logical) {
  if (c.Drawable()) c.path.Add(c.LogicalToPainter().map(logical));
}

// Draws a figure given in logical units, or adds it to the path being
// defined.
void Figure(PlaybackContext& c, const QPainterPath& logical, Paint paint) {
  if (c.path.Defining()) return AddToPath(c, logical);
  if (!c.Prepare(paint)) return;
  const QRectF bounds = logical.controlPointRect();
  const double fill = paint == Paint::Stroke ? 0 : c.DeviceArea(bounds);
  const double stroke = StrokeCost(c, 2 * (bounds.width() + bounds.height()));
  if (!c.budget.Afford(fill + stroke + PlaybackBudget::kCostPerPoint * logical.elementCount())) return;
  switch (paint) {
    case Paint::Stroke: c.painter.strokePath(logical, c.painter.pen()); break;
    case Paint::Fill: c.painter.fillPath(logical, c.painter.brush()); break;
    case Paint::FillAndStroke: c.painter.drawPath(logical); break;
  }
}

void DrawPath(PlaybackContext& c, Paint paint) {
  bool invertible = false;
  const QTransform toLogical = c.LogicalToPainter().inverted(&invertible);
  if (!invertible || !c.Prepare(paint)) return;
  QPainterPath logical = toLogical.map(c.path.Device());
  logical.setFillRule(c.FillRule());
  Figure(c, logical, paint);
}

}  // namespace

void Play(PlaybackContext& c, const MoveTo& r) {
  c.dc.currentPosition = ToQ(r.point);
  if (c.path.Defining() && c.Drawable()) c.path.MoveTo(c.LogicalToPainter().map(c.dc.currentPosition));
}

void Play(PlaybackContext& c, const LineTo& r) {
  const QPointF from = c.dc.currentPosition;
  c.dc.currentPosition = ToQ(r.point);
  if (c.path.Defining()) {
    if (!c.Drawable()) return;
    c.path.ContinueAt(c.LogicalToPainter().map(from));
    c.path.LineTo(c.LogicalToPainter().map(c.dc.currentPosition));
    return;
  }
  if (!c.Prepare(Paint::Stroke)) return;
  const double length = std::fabs(from.x() - r.point.x) + std::fabs(from.y() - r.point.y);
  if (c.budget.Afford(StrokeCost(c, length) + PlaybackBudget::kCostPerPoint))
    c.painter.drawLine(from, c.dc.currentPosition);
}

void Play(PlaybackContext& c, const Poly& r) {
  const bool fromCurrent = r.kind == PolyKind::PolylineTo || r.kind == PolyKind::PolyBezierTo;
  const QPointF start = c.dc.currentPosition;
  if (fromCurrent) c.dc.currentPosition = ToQ(c.content.points[r.points.offset + r.points.count - 1]);

  if (r.kind == PolyKind::PolyBezier || r.kind == PolyKind::PolyBezierTo) {
    const auto beziers = std::span(c.content.points).subspan(r.points.offset, r.points.count);
    const QPainterPath path = BezierPath(beziers, fromCurrent ? &start : nullptr);
    if (c.path.Defining() && fromCurrent && c.Drawable()) {
      c.path.ContinueAt(c.LogicalToPainter().map(start));
      c.path.Connect(c.LogicalToPainter().map(path));
      return;
    }
    return Figure(c, path, Paint::Stroke);
  }

  const PointRun run = Points(c, r.points, fromCurrent ? &start : nullptr);
  const auto& points = run.points;
  if (c.path.Defining()) {
    if (!c.Drawable()) return;
    const QTransform& full = c.LogicalToPainter();
    if (r.kind == PolyKind::PolylineTo) {
      c.path.ContinueAt(full.map(start));
      for (std::size_t i = 1; i < points.size(); ++i) c.path.LineTo(full.map(points[i]));
      return;
    }
    c.path.AddPolyline(full.map(QPolygonF(QList<QPointF>(points.begin(), points.end()))),
                       r.kind == PolyKind::Polygon);
    return;
  }

  const bool polygon = r.kind == PolyKind::Polygon;
  if (!c.Prepare(polygon ? Paint::FillAndStroke : Paint::Stroke)) return;
  const double fill = polygon && c.painter.brush().style() != Qt::NoBrush ? c.DeviceArea(run.bounds) : 0;
  const double cost =
      fill + StrokeCost(c, run.length) + PlaybackBudget::kCostPerPoint * static_cast<double>(points.size());
  if (!c.budget.Afford(cost)) return;
  if (polygon) {
    c.painter.drawPolygon(points.data(), static_cast<int>(points.size()), c.FillRule());
  } else {
    c.painter.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
}

void Play(PlaybackContext& c, const PolyPoly& r) {
  const bool polygons = r.kind == PolyPolyKind::PolyPolygon;
  QPainterPath path;
  path.setFillRule(c.FillRule());
  std::uint32_t offset = r.points.offset;
  for (std::uint32_t i = 0; i < r.counts.count; ++i) {
    const std::uint32_t n = c.content.polyCounts[r.counts.offset + i];
    if (n > 0) {
      path.moveTo(ToQ(c.content.points[offset]));
      for (std::uint32_t j = 1; j < n; ++j) path.lineTo(ToQ(c.content.points[offset + j]));
      if (polygons) path.closeSubpath();
    }
    offset += n;
  }
  Figure(c, path, polygons ? Paint::FillAndStroke : Paint::Stroke);
}

void Play(PlaybackContext& c, const PolyDraw& r) {
  const auto points = std::span(c.content.points).subspan(r.points.offset, r.points.count);
  const auto types = std::span(c.content.pointTypes).subspan(r.types.offset, r.types.count);
  const QPainterPath path = PolyDrawPath(points, types, c.dc.currentPosition);
  c.dc.currentPosition = ToQ(points.back());
  Figure(c, path, Paint::Stroke);
}

void Play(PlaybackContext& c, const Box& r) {
  QPainterPath path;
  if (r.kind == BoxKind::Rectangle) {
    path.addRect(BoxRect(r.box));
  } else {
    path.addEllipse(BoxRect(r.box));
  }
  Figure(c, path, Paint::FillAndStroke);
}

void Play(PlaybackContext& c, const RoundRect& r) {
  QPainterPath path;
  path.addRoundedRect(BoxRect(r.box), std::fabs(r.corner.cx / 2.0), std::fabs(r.corner.cy / 2.0));
  Figure(c, path, Paint::FillAndStroke);
}

void Play(PlaybackContext& c, const Arc& r) {
  // The arc direction holds on the screen: a mapping that mirrors turns it.
  const bool mirrored = c.LogicalToPainter().determinant() < 0;
  const bool counterclockwise = (c.dc.arcDirection == gdi::AD_COUNTERCLOCKWISE) != mirrored;
  const QPainterPath path = ArcPath(r, counterclockwise, c.dc.currentPosition);
  if (r.kind == ArcKind::ArcTo) c.dc.currentPosition = path.currentPosition();
  const bool closed = r.kind == ArcKind::Chord || r.kind == ArcKind::Pie;
  Figure(c, path, closed ? Paint::FillAndStroke : Paint::Stroke);
}

void Play(PlaybackContext& c, const metafile::AngleArc& r) {
  const QPainterPath path = AngleArcPath(r, c.dc.currentPosition);
  c.dc.currentPosition = path.currentPosition();
  Figure(c, path, Paint::Stroke);
}

void Play(PlaybackContext& c, const SetPixel& r) {
  if (c.path.Defining() || !c.PrepareRaster() || !c.budget.Afford(1)) return;
  const QPointF device = c.LogicalToPainter().map(ToQ(r.point));
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.painterState.UseOwnTransform(QTransform());
  c.painter.fillRect(QRectF(std::floor(device.x()), std::floor(device.y()), 1, 1), ToQColor(r.color));
}

void Play(PlaybackContext& c, const PathRecord& r) {
  switch (r.op) {
    case PathOp::Begin: return c.path.Begin();
    case PathOp::End: return c.path.End();
    case PathOp::CloseFigure: return c.path.CloseFigure();
    case PathOp::Abort: return c.path.Abort();
    case PathOp::Fill:
    case PathOp::Stroke:
    case PathOp::StrokeAndFill: break;
  }
  if (c.path.Defining()) return;  // GDI draws a path only once it is closed
  const Paint paint = r.op == PathOp::Fill     ? Paint::Fill
                      : r.op == PathOp::Stroke ? Paint::Stroke
                                               : Paint::FillAndStroke;
  DrawPath(c, paint);
  c.path.Clear();
}
