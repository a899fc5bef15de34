#include <algorithm>
#include <cmath>
#include <vector>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/MetafilePlayback.h"

using namespace metafile;
using namespace metafile_geometry;

// The clipping records, in device pixels as GDI keeps its clipping, and
// the region fills.

void MetafilePlayback::CombineClip(const QRegion& region, std::uint32_t mode) {
  const QRegion current = dc_.clip ? *dc_.clip : defaultClip_;
  QRegion combined;
  switch (mode) {
    case gdi::RGN_AND: combined = current & region; break;
    case gdi::RGN_OR: combined = current | region; break;
    case gdi::RGN_XOR: combined = current ^ region; break;
    case gdi::RGN_DIFF: combined = current - region; break;
    default: combined = region; break;  // RGN_COPY
  }
  // Nothing is ever drawn outside the target.
  dc_.clip = combined & defaultClip_;
  clipApplied_ = false;
}

QRegion MetafilePlayback::RegionOfRects(Span span, bool logical) {
  // Region data are in the metafile's device units, which map onto the
  // painter's device without turning; a Windows metafile's region objects
  // are in logical units, which the world transform may turn.
  const QTransform& map = logical ? Full() : deviceToPainter_;
  if (logical && !drawable_) return {};
  return MappedRegion(std::span(content_.rects).subspan(span.offset, span.count), map);
}

QRegion MetafilePlayback::MappedRegion(std::span<const Rect> rects, const QTransform& map) const {
  if (map.m12() != 0 || map.m21() != 0) {
    QPainterPath path;
    for (const Rect& r : rects) path.addRect(ToQ(r).normalized());
    return RegionOf(map.map(path), Qt::WindingFill, clipBounds_);
  }
  std::vector<QRect> device;
  device.reserve(rects.size());
  for (const Rect& r : rects) {
    const QRectF inside = map.mapRect(ToQ(r).normalized()).intersected(clipBounds_);
    if (!inside.isEmpty()) device.push_back(PixelRect(inside));
  }
  return Unite(device);
}

void MetafilePlayback::operator()(const ClipRect& r) {
  const QTransform& full = Full();
  if (!drawable_) return;
  const QRegion region = MappedRegion(std::span(&r.rect, 1), full);
  CombineClip(region, r.kind == ClipRectKind::Intersect ? gdi::RGN_AND : gdi::RGN_DIFF);
}

void MetafilePlayback::operator()(const SelectClipRegion& r) {
  if (r.mode == gdi::RGN_COPY && r.rects.count == 0) {
    dc_.clip.reset();
    clipApplied_ = false;
    return;
  }
  if (!Afford(kCostPerPoint * r.rects.count)) return;
  CombineClip(RegionOfRects(r.rects, r.logical), r.mode);
}

void MetafilePlayback::operator()(const OffsetClipRegion& r) {
  if (!dc_.clip) return;
  const QPointF offset = Full().map(ToQ(r.offset)) - Full().map(QPointF(0, 0));
  if (!drawable_ || std::fabs(offset.x()) > 1e6 || std::fabs(offset.y()) > 1e6) return;
  dc_.clip = dc_.clip->translated(offset.toPoint()) & defaultClip_;
  clipApplied_ = false;
}

void MetafilePlayback::operator()(const FillRegion& r) {
  if (inPath_ || !PrepareRaster()) return;
  QBrush brush;
  if (r.paint == RegionPaint::Invert) {
    // Every pixel of the region turned to its inverse, whatever the mix mode.
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    brush = QBrush(Qt::black);
  } else {
    const Rop2Drawing rop = Rop2(dc_.rop2);
    if (!rop.draws) return;
    painter_.setCompositionMode(rop.mode);
    brush = Brush(r.brush < 0 ? dc_.brush : static_cast<std::uint32_t>(r.brush), deviceToPainter_);
    if (brush.style() == Qt::NoBrush) return;
  }
  QRegion region = RegionOfRects(r.rects, r.logical);
  const QRect bounds = region.boundingRect().intersected(clipBounds_.toAlignedRect());
  if (!Afford(double(bounds.width()) * bounds.height() + kCostPerPoint * r.rects.count)) return;
  if (r.paint == RegionPaint::Frame) region -= Inside(region, FrameInPixels(r.frame));
  UseTransform(QTransform());
  for (const QRect& rect : region) painter_.fillRect(rect, brush);
}

QSize MetafilePlayback::FrameInPixels(metafile::Size frame) {
  // The border's width and height are logical units; at least a pixel each.
  const QTransform& full = Full();
  const double x = std::hypot(full.m11(), full.m12()) * std::abs(double(frame.cx));
  const double y = std::hypot(full.m21(), full.m22()) * std::abs(double(frame.cy));
  const double limit = 4 * (clipBounds_.width() + clipBounds_.height()) + 1;
  return QSize(static_cast<int>(std::clamp(std::round(x), 1.0, limit)),
               static_cast<int>(std::clamp(std::round(y), 1.0, limit)));
}

QRegion MetafilePlayback::Inside(const QRegion& region, QSize border) {
  // What stays of the region when every point closer than the border to
  // its outside is taken away.
  return region & region.translated(border.width(), 0) & region.translated(-border.width(), 0) &
         region.translated(0, border.height()) & region.translated(0, -border.height());
}
