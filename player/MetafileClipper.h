#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <span>

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

// The arithmetic of the clipping area, in the painter's device pixels as
// GDI keeps its clipping in device units. Every region it makes lies inside
// the target rectangle (within the painter's own clip), so nothing the
// records do reaches outside the target, and no region has more rectangles
// than the target has pixels.
class MetafileClipper {
 public:
  explicit MetafileClipper(const QRegion& target) : target_(target), bounds_(target.boundingRect()) {}

  // The clip of a device context that set none.
  const QRegion& Target() const { return target_; }
  const QRectF& Bounds() const { return bounds_; }

  // `current` (none: the target) combined with `region` by a RegionMode.
  QRegion Combine(const std::optional<QRegion>& current, const QRegion& region, std::uint32_t mode) const;
  // The clip moved by whole pixels.
  QRegion Offset(const QRegion& clip, QPoint offset) const;

  // Rectangles mapped to device pixels.
  QRegion Mapped(std::span<const metafile::Rect> rects, const QTransform& map) const;
  // The region a device path covers.
  QRegion OfPath(const QPainterPath& devicePath, Qt::FillRule rule) const;

  // What stays of a region when every point closer than `border` to its
  // outside is taken away.
  static QRegion Inside(const QRegion& region, QSize border);
  // A frame's width and height in logical units as whole device pixels, at
  // least one each, and no more than a region of the target can use.
  QSize FrameInPixels(metafile::Size frame, const QTransform& logicalToDevice) const;

 private:
  QRegion target_;
  QRectF bounds_;
};

}  // namespace rgbhist::player
