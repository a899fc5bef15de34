/*
 * Keeps the clip of the current device context as a region in device pixels, and fills regions
 * through the painter. Clip records map their rectangles to a region, which CombineClip merges
 * into dc_.clip; an unset clip stands for defaultClip_. A change only clears clipApplied_ and
 * leaves the painter alone. Where both are used, drawable_ is read after the call to Full(), an
 * order to keep.
 */
#include <cmath>
#include <vector>

#include "graphics/GdiConstants.h"
#include "paint/MetafileGdiObjects.h"
#include "paint/MetafileGeometry.h"
#include "paint/MetafilePlayback.h"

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
  // With these terms a rectangle may come out turned or slanted, so it is mapped as a path instead
  // of as its bounding box.
  if (map.m12() != 0 || map.m21() != 0) {
    QPainterPath path;
    for (const Rect& r : rects) path.addRect(ToQ(r).normalized());
    return RegionOf(map.map(path), Qt::WindingFill, clipBounds_);
  }
  std::vector<QRect> device;
  device.reserve(rects.size());
  for (const Rect& r : rects) {
    // Cut to the clip bounds while still in floating point, so that huge coordinates never reach
    // the integer rectangle.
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
  // Copying no rectangles removes the clip; it does not clip everything away.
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
  // Subtracting the mapped origin cancels the translation: at scale 2 and translation 100, an
  // offset of 5 gives 110 - 100 = 10. The limit below keeps toPoint within int.
  const QPointF offset = Full().map(ToQ(r.offset)) - Full().map(QPointF(0, 0));
  if (!drawable_ || std::fabs(offset.x()) > 1e6 || std::fabs(offset.y()) > 1e6) return;
  dc_.clip = dc_.clip->translated(offset.toPoint()) & defaultClip_;
  clipApplied_ = false;
}

void MetafilePlayback::operator()(const FillRegion& r) {
  const Rop2Drawing rop = Rop2(dc_.rop2);
  if (inPath_ || !rop.draws || !PrepareRaster()) return;
  painter_.setCompositionMode(rop.mode);
  const QBrush brush = Brush(r.brush < 0 ? dc_.brush : static_cast<std::uint32_t>(r.brush), deviceToPainter_);
  if (brush.style() == Qt::NoBrush) return;
  const QRegion region = RegionOfRects(r.rects, r.logical);
  const QRect bounds = region.boundingRect().intersected(clipBounds_.toAlignedRect());
  // The charge is the area to fill plus a share per rectangle, made before any drawing.
  if (!Afford(double(bounds.width()) * bounds.height() + kCostPerPoint * r.rects.count)) return;
  // The region is already in device pixels, so another transform would map it twice.
  UseTransform(QTransform());
  for (const QRect& rect : region) painter_.fillRect(rect, brush);
}
