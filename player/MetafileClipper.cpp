#include "player/MetafileClipper.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "metafile/GdiConstants.h"
#include "player/MetafileGeometry.h"

namespace rgbhist::player {

namespace {

// Unites rectangles pairwise, so that many of them cost n log n.
QRegion Unite(std::span<const QRect> rects) {
  if (rects.empty()) return {};
  if (rects.size() == 1) return QRegion(rects[0]);
  const std::size_t half = rects.size() / 2;
  return Unite(rects.first(half)).united(Unite(rects.subspan(half)));
}

// The part of a polygon on the inner side of one edge of a rectangle
// (Sutherland and Hodgman's clipping). Every point inside keeps its winding
// number, so either fill rule fills the same pixels of the rectangle.
template <typename Inside, typename Cross>
QPolygonF ClipAgainst(const QPolygonF& polygon, Inside inside, Cross cross) {
  QPolygonF out;
  out.reserve(polygon.size() + 4);
  for (qsizetype i = 0; i < polygon.size(); ++i) {
    const QPointF& a = polygon[i];
    const QPointF& b = polygon[(i + 1) % polygon.size()];
    const bool aIn = inside(a), bIn = inside(b);
    if (aIn) out << a;
    if (aIn != bIn) out << cross(a, b);
  }
  return out;
}

QPolygonF ClipToRect(QPolygonF polygon, const QRectF& rect) {
  auto atX = [](const QPointF& a, const QPointF& b, double x) {
    return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
  };
  auto atY = [](const QPointF& a, const QPointF& b, double y) {
    return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
  };
  const double l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
  polygon = ClipAgainst(
      polygon, [&](const QPointF& p) { return p.x() >= l; },
      [&](const QPointF& p, const QPointF& q) { return atX(p, q, l); });
  polygon = ClipAgainst(
      polygon, [&](const QPointF& p) { return p.x() <= r; },
      [&](const QPointF& p, const QPointF& q) { return atX(p, q, r); });
  polygon = ClipAgainst(
      polygon, [&](const QPointF& p) { return p.y() >= t; },
      [&](const QPointF& p, const QPointF& q) { return atY(p, q, t); });
  return ClipAgainst(
      polygon, [&](const QPointF& p) { return p.y() <= b; },
      [&](const QPointF& p, const QPointF& q) { return atY(p, q, b); });
}

// A path's subpaths as one polygon: each joined to the next by an edge
// that the way back walks again in the other direction, so that the joins
// cancel out under either fill rule.
QPolygonF OnePolygon(const QPainterPath& path) {
  const QList<QPolygonF> subpaths = path.toSubpathPolygons();
  QPolygonF out;
  for (const QPolygonF& subpath : subpaths) {
    if (subpath.isEmpty()) continue;
    out << subpath;
    if (subpath.first() != subpath.last()) out << subpath.first();
  }
  for (qsizetype i = subpaths.size() - 1; i > 0; --i) {
    if (!subpaths[i].isEmpty()) out << subpaths[i].first();
  }
  return out;
}

}  // namespace

QRegion MetafileClipper::Combine(const std::optional<QRegion>& current, const QRegion& region,
                                 std::uint32_t mode) const {
  const QRegion& base = current ? *current : target_;
  QRegion combined;
  switch (mode) {
    case metafile::gdi::RGN_AND:
      combined = base & region;
      break;
    case metafile::gdi::RGN_OR:
      combined = base | region;
      break;
    case metafile::gdi::RGN_XOR:
      combined = base ^ region;
      break;
    case metafile::gdi::RGN_DIFF:
      combined = base - region;
      break;
    default:
      combined = region;
      break;  // RGN_COPY
  }
  return combined & target_;
}

QRegion MetafileClipper::Offset(const QRegion& clip, QPoint offset) const { return clip.translated(offset) & target_; }

QRegion MetafileClipper::Mapped(std::span<const metafile::Rect> rects, const QTransform& map) const {
  if (map.m12() != 0 || map.m21() != 0) {
    QPainterPath path;
    for (const metafile::Rect& r : rects) path.addRect(ToQ(r).normalized());
    return OfPath(map.map(path), Qt::WindingFill);
  }
  std::vector<QRect> device;
  device.reserve(rects.size());
  for (const metafile::Rect& r : rects) {
    const QRectF inside = map.mapRect(ToQ(r).normalized()).intersected(bounds_);
    if (!inside.isEmpty()) device.push_back(PixelRect(inside));
  }
  return Unite(device);
}

QRegion MetafileClipper::OfPath(const QPainterPath& devicePath, Qt::FillRule rule) const {
  // Cut to the bounds first: a region keeps rectangles per pixel row, so one
  // of a far larger figure would be huge.
  const QPolygonF inside = ClipToRect(OnePolygon(devicePath), bounds_);
  if (inside.size() < 3) return {};
  return QRegion(inside.toPolygon(), rule);
}

QRegion MetafileClipper::Inside(const QRegion& region, QSize border) {
  return region & region.translated(border.width(), 0) & region.translated(-border.width(), 0) &
         region.translated(0, border.height()) & region.translated(0, -border.height());
}

QSize MetafileClipper::FrameInPixels(metafile::Size frame, const QTransform& logicalToDevice) const {
  const double x = std::hypot(logicalToDevice.m11(), logicalToDevice.m12()) * std::abs(double(frame.cx));
  const double y = std::hypot(logicalToDevice.m21(), logicalToDevice.m22()) * std::abs(double(frame.cy));
  const double limit = 4 * (bounds_.width() + bounds_.height()) + 1;
  return QSize(static_cast<int>(std::clamp(std::round(x), 1.0, limit)),
               static_cast<int>(std::clamp(std::round(y), 1.0, limit)));
}

}  // namespace rgbhist::player
