#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

// Small conversions between the metafile's geometry and Qt's, shared by the
// player's files.

inline QPointF ToQ(const metafile::Point& p) { return QPointF(p.x, p.y); }

inline QRectF ToQ(const metafile::Rect& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

inline bool Finite(const QTransform& t) {
  return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22()) &&
         std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// The whole pixels a device rectangle covers, counted by their centres.
// Callers intersect with the target first; the clamp only keeps the
// rounding defined.
inline QRect PixelRect(const QRectF& r) {
  auto pixel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8))); };
  return QRect(QPoint(pixel(r.left()), pixel(r.top())), QPoint(pixel(r.right()) - 1, pixel(r.bottom()) - 1));
}

// The part of a bitmap of `width` x `height` pixels that a source area
// covers, reckoned in 64 bits: a file's areas may reach past what an int
// holds. A negative extent covers the pixels before its corner.
inline QRect SourcePart(const metafile::Area& area, int width, int height) {
  std::int64_t left = area.x, right = left + area.cx, top = area.y, bottom = top + area.cy;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::clamp<std::int64_t>(left, 0, width);
  right = std::clamp<std::int64_t>(right, 0, width);
  top = std::clamp<std::int64_t>(top, 0, height);
  bottom = std::clamp<std::int64_t>(bottom, 0, height);
  if (left >= right || top >= bottom) return {};
  return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top));
}

// Source pixels to logical units for a blit of `source` onto `dest`,
// mirroring where an extent is negative. The caller makes sure neither
// source extent is zero.
inline QTransform SourceToLogical(const metafile::Area& dest, const metafile::Area& source) {
  return QTransform::fromTranslate(-source.x, -source.y) *
         QTransform::fromScale(double(dest.cx) / source.cx, double(dest.cy) / source.cy) *
         QTransform::fromTranslate(dest.x, dest.y);
}

}  // namespace rgbhist::player
