#include "player/MetafileClipper.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "metafile/GdiConstants.h"
#include "player/MetafileGeometry.h"

using namespace metafile;
using namespace metafile_geometry;

QRegion MetafileClipper::Combine(const std::optional<QRegion>& current, const QRegion& region,
                                 std::uint32_t mode) const {
  const QRegion& base = current ? *current : target_;
  QRegion combined;
  switch (mode) {
    case gdi::RGN_AND: combined = base & region; break;
    case gdi::RGN_OR: combined = base | region; break;
    case gdi::RGN_XOR: combined = base ^ region; break;
    case gdi::RGN_DIFF: combined = base - region; break;
    default: combined = region; break;  // RGN_COPY
  }
  return combined & target_;
}

QRegion MetafileClipper::Offset(const QRegion& clip, QPoint offset) const { return clip.translated(offset) & target_; }

QRegion MetafileClipper::Mapped(std::span<const Rect> rects, const QTransform& map) const {
  if (map.m12() != 0 || map.m21() != 0) {
    QPainterPath path;
    for (const Rect& r : rects) path.addRect(ToQ(r).normalized());
    return OfPath(map.map(path), Qt::WindingFill);
  }
  std::vector<QRect> device;
  device.reserve(rects.size());
  for (const Rect& r : rects) {
    const QRectF inside = map.mapRect(ToQ(r).normalized()).intersected(bounds_);
    if (!inside.isEmpty()) device.push_back(PixelRect(inside));
  }
  return Unite(device);
}

QRegion MetafileClipper::OfPath(const QPainterPath& devicePath, Qt::FillRule rule) const {
  return RegionOf(devicePath, rule, bounds_);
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
