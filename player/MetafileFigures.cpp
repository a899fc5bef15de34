#include "player/MetafileFigures.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/MetafileShapes.h"
#include "player/OutlineCost.h"
#include "player/PlaybackContext.h"

namespace rgbhist::player {

using Paint = PlaybackContext::Paint;

namespace {

// The points of a slice as QPointF (after `first`, when given), in the
// context's scratch.
std::span<const QPointF> Points(PlaybackContext& c, metafile::Span span, const QPointF* first = nullptr) {
  auto& points = c.points;
  points.clear();
  if (first) points.push_back(*first);
  for (std::uint32_t i = 0; i < span.count; ++i) points.push_back(ToQ(c.content.points[span.offset + i]));
  return points;
}

// Filling the outline with the painter's brush.
void AddFill(PlaybackWork& work, PlaybackContext& c, const OutlineCost& outline) {
  const QBrush& brush = c.painter.brush();
  if (brush.style() == Qt::NoBrush) return;
  outline.AddRaster(work);
  work.Fill(brush, outline.BoundsPixels());
}

// One round of a dashed pen's pattern, in pen widths (pixels for a cosmetic
// pen).
double DashPeriod(const QPen& pen) {
  double period = 0;
  for (qreal entry : pen.dashPattern()) period += entry;
  return period;
}

// The painter's pen as its stroke will measure, when QPainter draws it as
// an outline of its own: a pen of more than a pixel across along either
// device axis (Qt goes by the longer one). Its dash pattern is in pen
// widths, and dashes in the pen's units, which the mapping stretches.
std::optional<OutlineCost::WidePen> WidePen(PlaybackContext& c, Paint paint) {
  const QPen& pen = c.painter.pen();
  if (paint == Paint::Fill || pen.style() == Qt::NoPen || pen.isCosmetic()) return std::nullopt;
  const QTransform& m = c.LogicalToPainter();
  const double radius = pen.widthF() / 2;
  OutlineCost::WidePen out{radius * std::hypot(m.m11(), m.m21()), radius * std::hypot(m.m12(), m.m22()), {}};
  if (2 * std::max(out.halfWidth, out.halfHeight) <= 1) return std::nullopt;
  // Drawable, so invertible.
  out.deviceToPen = QTransform(m.m11(), m.m12(), m.m21(), m.m22(), 0, 0).inverted();
  if (pen.style() != Qt::SolidLine) {
    out.dashPeriod = DashPeriod(pen) * pen.widthF();
    out.dashesPerPeriod = static_cast<double>(pen.dashPattern().size()) / 2;
  }
  return out;
}

// Stroking the outline's edges with the painter's pen. A pen a pixel wide
// or less is drawn along the edges inside the clip; a wider one becomes an
// outline of its own, with a join at every point and a piece for every
// dash, whose rows the outline measured.
void AddStroke(PlaybackWork& work, PlaybackContext& c, const OutlineCost& outline) {
  const QPen& pen = c.painter.pen();
  if (pen.style() == Qt::NoPen) return;
  const double length = outline.LineLength();
  if (!outline.HasWidePen()) {
    const double dashes = pen.style() == Qt::SolidLine ? 0 : length / std::max(DashPeriod(pen), 0.1);
    work.Add(&PlaybackPrices::linePixel, length).Add(&PlaybackPrices::dash, dashes);
    return;
  }
  const QRectF& clip = c.clipper.Bounds();
  const double width = 2 * std::max(outline.Pen().halfWidth, outline.Pen().halfHeight);
  const double covered = std::min(length * width, clip.width() * clip.height());
  work.Add(&PlaybackPrices::widePoint, static_cast<double>(outline.Points()))
      .Add(&PlaybackPrices::wideDash, outline.Dashes())
      .Add(&PlaybackPrices::widePixel, length)
      .Add(&PlaybackPrices::fillPixel, covered);
  // The wide outline runs along both sides of each edge, at the least: twice
  // the crossings of the figure's own in each row, each sorted among twice
  // as many.
  PlaybackWork own = c.Work(), sides = c.Work();
  outline.AddStrokeRaster(own);
  outline.AddRaster(sides, 4);
  work.Add(own.Cost() >= sides.Cost() ? own : sides);
}

// Drawing a figure of logical points: the call, the points, and the fill
// and the stroke the painter is set for.
PlaybackWork FigureWork(PlaybackContext& c, const OutlineCost& outline, Paint paint) {
  PlaybackWork work = c.Work();
  work.Add(&PlaybackPrices::call).Add(&PlaybackPrices::point, static_cast<double>(outline.Points()));
  if (paint != Paint::Stroke) AddFill(work, c, outline);
  if (paint != Paint::Fill) AddStroke(work, c, outline);
  return work;
}

// Adding so many elements to the path being defined; past what a path may
// hold, playing stops.
bool AffordPath(PlaybackContext& c, double elements) {
  if (!c.path.Fits(elements)) {
    c.Stop();
    return false;
  }
  return c.Charge(c.Work().Add(&PlaybackPrices::point, elements));
}

// GDI draws the figures a box bounds (Rectangle, Ellipse, RoundRect, Chord,
// Pie, and Arc, whose ellipse is theirs) up to, not including, the box's
// right column and bottom row of device pixels, whatever the mapping: a
// rectangle with a one-pixel pen covers its box less that column and row,
// and without a pen fills one pixel less each way again. Under a world
// transform that turns there is no such row or column, and the box stays.
QRectF DrawnBox(PlaybackContext& c, const metafile::Rect& box) {
  const QRectF logical = BoxRect(box);
  if (!c.Drawable()) return logical;
  const QTransform& toDevice = c.LogicalToPainter();
  if (toDevice.m12() != 0 || toDevice.m21() != 0) return logical;
  QRectF device = toDevice.mapRect(logical);
  device.setRight(std::max(device.left(), device.right() - 1));
  device.setBottom(std::max(device.top(), device.bottom() - 1));
  return toDevice.inverted().mapRect(device);
}

void AddToPath(PlaybackContext& c, const QPainterPath& logical) {
  if (c.Drawable() && AffordPath(c, logical.elementCount())) c.path.Add(c.LogicalToPainter().map(logical));
}

// Draws a figure given in logical units, or adds it to the path being
// defined.
void Figure(PlaybackContext& c, const QPainterPath& logical, Paint paint) {
  if (c.path.Defining()) return AddToPath(c, logical);
  if (!c.Prepare(paint)) return;
  OutlineCost outline(c.clipper.Bounds(), c.rows, WidePen(c, paint));
  outline.AddPath(logical, c.LogicalToPainter());
  if (!c.Charge(FigureWork(c, outline, paint))) return;
  switch (paint) {
    case Paint::Stroke:
      c.painter.strokePath(logical, c.painter.pen());
      break;
    case Paint::Fill:
      c.painter.fillPath(logical, c.painter.brush());
      break;
    case Paint::FillAndStroke:
      c.painter.drawPath(logical);
      break;
  }
}

void DrawPath(PlaybackContext& c, Paint paint) {
  bool invertible = false;
  const QTransform toLogical = c.LogicalToPainter().inverted(&invertible);
  if (!invertible || !c.Prepare(paint)) return;
  if (!c.Charge(c.Work().Add(&PlaybackPrices::point, c.path.Device().elementCount()))) return;
  QPainterPath logical = toLogical.map(c.path.Device());
  logical.setFillRule(c.FillRule());
  Figure(c, logical, paint);
}

}  // namespace

void Play(PlaybackContext& c, const metafile::MoveTo& r) {
  c.dc.currentPosition = ToQ(r.point);
  if (c.path.Defining() && c.Drawable()) c.path.MoveTo(c.LogicalToPainter().map(c.dc.currentPosition));
}

void Play(PlaybackContext& c, const metafile::LineTo& r) {
  const QPointF from = c.dc.currentPosition;
  c.dc.currentPosition = ToQ(r.point);
  if (c.path.Defining()) {
    if (!c.Drawable() || !AffordPath(c, 2)) return;
    c.path.ContinueAt(c.LogicalToPainter().map(from));
    c.path.LineTo(c.LogicalToPainter().map(c.dc.currentPosition));
    return;
  }
  if (!c.Prepare(Paint::Stroke)) return;
  const QPointF line[2] = {from, c.dc.currentPosition};
  OutlineCost outline(c.clipper.Bounds(), c.rows, WidePen(c, Paint::Stroke));
  outline.AddPolygon(line, c.LogicalToPainter());
  if (c.Charge(FigureWork(c, outline, Paint::Stroke))) c.painter.drawLine(from, c.dc.currentPosition);
}

void Play(PlaybackContext& c, const metafile::Poly& r) {
  const bool fromCurrent = r.kind == metafile::PolyKind::PolylineTo || r.kind == metafile::PolyKind::PolyBezierTo;
  const QPointF start = c.dc.currentPosition;
  if (fromCurrent) c.dc.currentPosition = ToQ(c.content.points[r.points.offset + r.points.count - 1]);

  if (r.kind == metafile::PolyKind::PolyBezier || r.kind == metafile::PolyKind::PolyBezierTo) {
    const auto beziers = std::span(c.content.points).subspan(r.points.offset, r.points.count);
    const QPainterPath path = BezierPath(beziers, fromCurrent ? &start : nullptr);
    if (c.path.Defining() && fromCurrent && c.Drawable()) {
      if (!AffordPath(c, path.elementCount() + 1)) return;
      c.path.ContinueAt(c.LogicalToPainter().map(start));
      c.path.Connect(c.LogicalToPainter().map(path));
      return;
    }
    return Figure(c, path, Paint::Stroke);
  }

  if (c.path.Defining()) {
    if (!c.Drawable() || !AffordPath(c, r.points.count + 2.0)) return;
    const auto points = Points(c, r.points, fromCurrent ? &start : nullptr);
    const QTransform& full = c.LogicalToPainter();
    if (r.kind == metafile::PolyKind::PolylineTo) {
      c.path.ContinueAt(full.map(start));
      for (std::size_t i = 1; i < points.size(); ++i) c.path.LineTo(full.map(points[i]));
      return;
    }
    c.path.AddPolyline(full.map(QPolygonF(QList<QPointF>(points.begin(), points.end()))),
                       r.kind == metafile::PolyKind::Polygon);
    return;
  }

  const bool polygon = r.kind == metafile::PolyKind::Polygon;
  const Paint paint = polygon ? Paint::FillAndStroke : Paint::Stroke;
  if (!c.Prepare(paint)) return;
  // Charged before the points are handed over: a figure the budget does
  // not cover is never converted.
  OutlineCost outline(c.clipper.Bounds(), c.rows, WidePen(c, paint));
  outline.AddPolygon(std::span(c.content.points).subspan(r.points.offset, r.points.count),
                     fromCurrent ? &start : nullptr, c.LogicalToPainter(), polygon);
  if (!c.Charge(FigureWork(c, outline, paint))) return;
  const auto points = Points(c, r.points, fromCurrent ? &start : nullptr);
  if (polygon) {
    c.painter.drawPolygon(points.data(), static_cast<int>(points.size()), c.FillRule());
  } else {
    c.painter.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
}

void Play(PlaybackContext& c, const metafile::PolyPoly& r) {
  const bool polygons = r.kind == metafile::PolyPolyKind::PolyPolygon;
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

void Play(PlaybackContext& c, const metafile::PolyDraw& r) {
  const auto points = std::span(c.content.points).subspan(r.points.offset, r.points.count);
  const auto types = std::span(c.content.pointTypes).subspan(r.types.offset, r.types.count);
  const QPainterPath path = PolyDrawPath(points, types, c.dc.currentPosition);
  c.dc.currentPosition = ToQ(points.back());
  Figure(c, path, Paint::Stroke);
}

void Play(PlaybackContext& c, const metafile::Box& r) {
  QPainterPath path;
  if (r.kind == metafile::BoxKind::Rectangle) {
    path.addRect(DrawnBox(c, r.box));
  } else {
    path.addEllipse(DrawnBox(c, r.box));
  }
  Figure(c, path, Paint::FillAndStroke);
}

void Play(PlaybackContext& c, const metafile::RoundRect& r) {
  QPainterPath path;
  path.addRoundedRect(DrawnBox(c, r.box), std::fabs(r.corner.cx / 2.0), std::fabs(r.corner.cy / 2.0));
  Figure(c, path, Paint::FillAndStroke);
}

void Play(PlaybackContext& c, const metafile::Arc& r) {
  // The arc direction holds on the screen: a mapping that mirrors turns it.
  const bool mirrored = c.LogicalToPainter().determinant() < 0;
  const bool counterclockwise = (c.dc.arcDirection == metafile::gdi::AD_COUNTERCLOCKWISE) != mirrored;
  const QPainterPath path = ArcPath(r, DrawnBox(c, r.box), counterclockwise, c.dc.currentPosition);
  if (r.kind == metafile::ArcKind::ArcTo) c.dc.currentPosition = path.currentPosition();
  const bool closed = r.kind == metafile::ArcKind::Chord || r.kind == metafile::ArcKind::Pie;
  Figure(c, path, closed ? Paint::FillAndStroke : Paint::Stroke);
}

void Play(PlaybackContext& c, const metafile::AngleArc& r) {
  const QPainterPath path = AngleArcPath(r, c.dc.currentPosition);
  c.dc.currentPosition = path.currentPosition();
  Figure(c, path, Paint::Stroke);
}

void Play(PlaybackContext& c, const metafile::SetPixel& r) {
  if (c.path.Defining() || !c.PrepareRaster() || !c.Charge(c.Work().Add(&PlaybackPrices::call))) return;
  const QPointF device = c.LogicalToPainter().map(ToQ(r.point));
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.painterState.UseOwnTransform(QTransform());
  c.painter.fillRect(QRectF(std::floor(device.x()), std::floor(device.y()), 1, 1), ToQColor(r.color));
}

void Play(PlaybackContext& c, const metafile::PathRecord& r) {
  switch (r.op) {
    case metafile::PathOp::Begin:
      return c.path.Begin();
    case metafile::PathOp::End:
      return c.path.End();
    case metafile::PathOp::CloseFigure:
      return c.path.CloseFigure();
    case metafile::PathOp::Abort:
      return c.path.Abort();
    case metafile::PathOp::Fill:
    case metafile::PathOp::Stroke:
    case metafile::PathOp::StrokeAndFill:
      break;
  }
  if (c.path.Defining()) return;  // GDI draws a path only once it is closed
  const Paint paint = r.op == metafile::PathOp::Fill     ? Paint::Fill
                      : r.op == metafile::PathOp::Stroke ? Paint::Stroke
                                                         : Paint::FillAndStroke;
  DrawPath(c, paint);
  c.path.Clear();
}

}  // namespace rgbhist::player
