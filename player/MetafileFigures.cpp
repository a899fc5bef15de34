#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/MetafilePlayback.h"
#include "player/MetafileShapes.h"

using namespace metafile;
using namespace metafile_geometry;

// Lines, polygons, curves and the figures of GDI's drawing records, drawn
// or added to the open path.

std::span<const QPointF> MetafilePlayback::Points(Span span, const QPointF* first) {
  points_.clear();
  if (first) points_.push_back(*first);
  for (std::uint32_t i = 0; i < span.count; ++i) points_.push_back(ToQ(content_.points[span.offset + i]));
  double minX = points_[0].x(), maxX = minX, minY = points_[0].y(), maxY = minY;
  double length = 0;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const QPointF& p = points_[i];
    minX = std::min(minX, p.x());
    maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y());
    maxY = std::max(maxY, p.y());
    length += std::fabs(p.x() - points_[i - 1].x()) + std::fabs(p.y() - points_[i - 1].y());
  }
  pointBounds_ = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
  pointLength_ = length;
  return points_;
}

void MetafilePlayback::AddToPath(const QPainterPath& logical) {
  if (!drawable_) return;
  path_.addPath(Full().map(logical));
  figureOpen_ = false;
}

void MetafilePlayback::ContinueFigureAt(QPointF logical) {
  // The *To records go on from the current position: in a path, that
  // continues the open figure if it ends there, and starts one otherwise.
  const QPointF start = Full().map(logical);
  if (!figureOpen_ || path_.currentPosition() != start) path_.moveTo(start);
  figureOpen_ = true;
}

void MetafilePlayback::Figure(const QPainterPath& logical, Paint paint) {
  Full();
  if (inPath_) return AddToPath(logical);
  if (!Prepare(paint)) return;
  const QRectF bounds = logical.controlPointRect();
  pointLength_ = 2 * (bounds.width() + bounds.height());
  const double fill = paint == Paint::Stroke ? 0 : DeviceArea(bounds);
  if (!Afford(fill + StrokeCost() + kCostPerPoint * logical.elementCount())) return;
  switch (paint) {
    case Paint::Stroke: painter_.strokePath(logical, painter_.pen()); break;
    case Paint::Fill: painter_.fillPath(logical, painter_.brush()); break;
    case Paint::FillAndStroke: painter_.drawPath(logical); break;
  }
}

void MetafilePlayback::operator()(const MoveTo& r) {
  dc_.currentPosition = ToQ(r.point);
  if (!inPath_) return;
  const QTransform& full = Full();
  if (!drawable_) return;
  path_.moveTo(full.map(dc_.currentPosition));
  figureOpen_ = true;
}

void MetafilePlayback::operator()(const LineTo& r) {
  const QPointF from = dc_.currentPosition;
  dc_.currentPosition = ToQ(r.point);
  Full();
  if (inPath_) {
    if (!drawable_) return;
    ContinueFigureAt(from);
    path_.lineTo(Full().map(dc_.currentPosition));
    return;
  }
  if (!Prepare(Paint::Stroke)) return;
  pointLength_ = std::fabs(from.x() - r.point.x) + std::fabs(from.y() - r.point.y);
  if (Afford(StrokeCost() + kCostPerPoint)) painter_.drawLine(from, dc_.currentPosition);
}

void MetafilePlayback::operator()(const Poly& r) {
  const bool fromCurrent = r.kind == PolyKind::PolylineTo || r.kind == PolyKind::PolyBezierTo;
  const QPointF start = dc_.currentPosition;
  if (fromCurrent) dc_.currentPosition = ToQ(content_.points[r.points.offset + r.points.count - 1]);
  Full();

  if (r.kind == PolyKind::PolyBezier || r.kind == PolyKind::PolyBezierTo) {
    const auto beziers = std::span(content_.points).subspan(r.points.offset, r.points.count);
    const QPainterPath path = BezierPath(beziers, fromCurrent ? &start : nullptr);
    if (inPath_ && fromCurrent && drawable_) {
      ContinueFigureAt(start);
      path_.connectPath(Full().map(path));
      figureOpen_ = true;
      return;
    }
    return Figure(path, Paint::Stroke);
  }

  const auto points = Points(r.points, fromCurrent ? &start : nullptr);
  if (inPath_) {
    if (!drawable_) return;
    if (r.kind == PolyKind::PolylineTo) {
      ContinueFigureAt(start);
      for (std::size_t i = 1; i < points.size(); ++i) path_.lineTo(Full().map(points[i]));
      return;
    }
    const QPolygonF polygon = Full().map(QPolygonF(QList<QPointF>(points.begin(), points.end())));
    path_.moveTo(polygon.first());
    for (qsizetype i = 1; i < polygon.size(); ++i) path_.lineTo(polygon[i]);
    if (r.kind == PolyKind::Polygon) {
      path_.closeSubpath();
      figureOpen_ = false;
    } else {
      figureOpen_ = true;
    }
    return;
  }

  const bool polygon = r.kind == PolyKind::Polygon;
  if (!Prepare(polygon ? Paint::FillAndStroke : Paint::Stroke)) return;
  const double fill = polygon && painter_.brush().style() != Qt::NoBrush ? DeviceArea(pointBounds_) : 0;
  if (!Afford(fill + StrokeCost() + kCostPerPoint * static_cast<double>(points.size()))) return;
  if (polygon) {
    painter_.drawPolygon(points.data(), static_cast<int>(points.size()), FillRule());
  } else {
    painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
}

void MetafilePlayback::operator()(const PolyPoly& r) {
  const bool polygons = r.kind == PolyPolyKind::PolyPolygon;
  QPainterPath path;
  path.setFillRule(FillRule());
  std::uint32_t offset = r.points.offset;
  for (std::uint32_t i = 0; i < r.counts.count; ++i) {
    const std::uint32_t n = content_.polyCounts[r.counts.offset + i];
    if (n > 0) {
      path.moveTo(ToQ(content_.points[offset]));
      for (std::uint32_t j = 1; j < n; ++j) path.lineTo(ToQ(content_.points[offset + j]));
      if (polygons) path.closeSubpath();
    }
    offset += n;
  }
  Figure(path, polygons ? Paint::FillAndStroke : Paint::Stroke);
}

void MetafilePlayback::operator()(const PolyDraw& r) {
  const auto points = std::span(content_.points).subspan(r.points.offset, r.points.count);
  const auto types = std::span(content_.pointTypes).subspan(r.types.offset, r.types.count);
  const QPainterPath path = PolyDrawPath(points, types, dc_.currentPosition);
  dc_.currentPosition = ToQ(points.back());
  Figure(path, Paint::Stroke);
}

void MetafilePlayback::operator()(const Box& r) {
  QPainterPath path;
  if (r.kind == BoxKind::Rectangle) {
    path.addRect(BoxRect(r.box));
  } else {
    path.addEllipse(BoxRect(r.box));
  }
  Figure(path, Paint::FillAndStroke);
}

void MetafilePlayback::operator()(const RoundRect& r) {
  QPainterPath path;
  path.addRoundedRect(BoxRect(r.box), std::fabs(r.corner.cx / 2.0), std::fabs(r.corner.cy / 2.0));
  Figure(path, Paint::FillAndStroke);
}

void MetafilePlayback::operator()(const Arc& r) {
  // The arc direction holds on the screen: a mapping that mirrors turns it.
  const bool mirrored = Full().determinant() < 0;
  const bool counterclockwise = (dc_.arcDirection == gdi::AD_COUNTERCLOCKWISE) != mirrored;
  const QPainterPath path = ArcPath(r, counterclockwise, dc_.currentPosition);
  if (r.kind == ArcKind::ArcTo) dc_.currentPosition = path.currentPosition();
  const bool closed = r.kind == ArcKind::Chord || r.kind == ArcKind::Pie;
  Figure(path, closed ? Paint::FillAndStroke : Paint::Stroke);
}

void MetafilePlayback::operator()(const metafile::AngleArc& r) {
  const QPainterPath path = AngleArcPath(r, dc_.currentPosition);
  dc_.currentPosition = path.currentPosition();
  Figure(path, Paint::Stroke);
}

void MetafilePlayback::operator()(const SetPixel& r) {
  if (inPath_ || !PrepareRaster() || !Afford(1)) return;
  const QPointF device = Full().map(ToQ(r.point));
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  UseTransform(QTransform());
  painter_.fillRect(QRectF(std::floor(device.x()), std::floor(device.y()), 1, 1), ToQColor(r.color));
}

// Paths

bool MetafilePlayback::DrawPath(Paint paint) {
  bool invertible = false;
  const QTransform toLogical = Full().inverted(&invertible);
  if (!invertible || !Prepare(paint)) return false;
  QPainterPath logical = toLogical.map(path_);
  logical.setFillRule(FillRule());
  Figure(logical, paint);
  return true;
}

void MetafilePlayback::operator()(const PathRecord& r) {
  switch (r.op) {
    case PathOp::Begin:
      inPath_ = true;
      figureOpen_ = false;
      path_ = QPainterPath();
      return;
    case PathOp::End: inPath_ = false; return;
    case PathOp::CloseFigure:
      if (inPath_) path_.closeSubpath();
      figureOpen_ = false;
      return;
    case PathOp::Abort:
      inPath_ = false;
      path_ = QPainterPath();
      return;
    case PathOp::Fill:
    case PathOp::Stroke:
    case PathOp::StrokeAndFill: break;
  }
  if (inPath_) return;  // GDI draws a path only once it is closed
  const Paint paint = r.op == PathOp::Fill     ? Paint::Fill
                      : r.op == PathOp::Stroke ? Paint::Stroke
                                               : Paint::FillAndStroke;
  DrawPath(paint);
  path_ = QPainterPath();
}

void MetafilePlayback::operator()(const SelectClipPath& r) {
  if (inPath_ || path_.isEmpty()) return;  // GDI needs a closed path
  CombineClip(RegionOf(path_, FillRule(), clipBounds_), r.mode);
  path_ = QPainterPath();
}
