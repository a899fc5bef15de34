#include <QImage>
#include <QLinearGradient>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/MetafilePlayback.h"

using namespace metafile;
using namespace metafile_geometry;

namespace {

// A triangle shaded from its corners' colours, as GDI fills it: each pixel
// whose centre lies inside gets the corners' colours mixed by its
// barycentric weights. `box` is the part of the painter's pixels to cover;
// the result is transparent outside the triangle.
QImage ShadedTriangle(const QPointF (&corner)[3], const TriVertex* const (&vertex)[3], const QRect& box) {
  const double area = (corner[1].x() - corner[0].x()) * (corner[2].y() - corner[0].y()) -
                      (corner[2].x() - corner[0].x()) * (corner[1].y() - corner[0].y());
  if (box.isEmpty() || !std::isfinite(area) || std::fabs(area) < 1e-9) return {};
  QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  // Weight of corner k at p: the area of the triangle p makes with the other
  // two corners, over the whole area.
  auto weight = [&](int k, double x, double y) {
    const QPointF& a = corner[(k + 1) % 3];
    const QPointF& b = corner[(k + 2) % 3];
    return ((a.x() - x) * (b.y() - y) - (b.x() - x) * (a.y() - y)) / area;
  };
  constexpr double kEdge = -1e-9;
  for (int row = 0; row < image.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    const double y = box.top() + row + 0.5;
    for (int column = 0; column < image.width(); ++column) {
      const double x = box.left() + column + 0.5;
      const double w0 = weight(0, x, y), w1 = weight(1, x, y), w2 = weight(2, x, y);
      if (w0 < kEdge || w1 < kEdge || w2 < kEdge) continue;
      auto mix = [&](std::uint16_t TriVertex::*channel) {
        const double v = w0 * (vertex[0]->*channel) + w1 * (vertex[1]->*channel) + w2 * (vertex[2]->*channel);
        return static_cast<int>(std::clamp(v, 0.0, 65535.0)) >> 8;
      };
      line[column] = qRgb(mix(&TriVertex::red), mix(&TriVertex::green), mix(&TriVertex::blue));
    }
  }
  return image;
}

// A copy of the bitmap's `source` part that can take transparent pixels.
QImage SourcePixels(const MetafileBitmap& bitmap, const QRect& source) {
  return BitmapImage(bitmap, false).copy(source).convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// Bit-block transfers and gradient fills.

void MetafilePlayback::operator()(const StretchBlt& r) {
  if (inPath_) return;
  const BltDrawing op = TernaryRop(r.rop, r.bitmap >= 0);
  if (op.kind == BltDrawing::Kind::Nothing || !PrepareRaster()) return;
  const QTransform& full = Full();
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (!Afford(DeviceArea(dest))) return;
  painter_.setCompositionMode(op.mode);
  if (op.kind != BltDrawing::Kind::Source) {
    // The brush as it is: bit-block transfers ignore SetROP2.
    QBrush brush(op.color);
    if (op.kind == BltDrawing::Kind::Brush) {
      const auto* logBrush = std::get_if<LogBrush>(&content_.objects[dc_.brush]);
      brush = logBrush ? MakeBrush(*logBrush, content_, full) : QBrush(Qt::NoBrush);
    }
    UseTransform(full);
    painter_.fillRect(dest, brush);
    return;
  }
  if (r.source.cx == 0 || r.source.cy == 0) return;
  const MetafileBitmap& bitmap = content_.bitmaps[r.bitmap];
  const QImage image = BitmapImage(bitmap, bitmap.alpha);
  const QRect source = SourcePart(r.source, image.width(), image.height());
  if (source.isEmpty()) return;
  UseTransform(SourceToLogical(r.dest, r.source) * full);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, dc_.stretchBltMode == gdi::HALFTONE);
  painter_.drawImage(source.topLeft(), image, source);
}

void MetafilePlayback::operator()(const metafile::AlphaBlend& r) {
  if (inPath_) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !PrepareRaster()) return;
  const QTransform& full = Full();
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (!Afford(DeviceArea(dest))) return;
  const MetafileBitmap& bitmap = content_.bitmaps[r.bitmap];
  const QImage image = BitmapImage(bitmap, bitmap.alpha);
  const QRect source = SourcePart(r.source, image.width(), image.height());
  if (source.isEmpty()) return;
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // BLENDFUNCTION's SourceConstantAlpha, the third byte.
  painter_.setOpacity(((r.blend >> 16) & 0xFF) / 255.0);
  UseTransform(SourceToLogical(r.dest, r.source) * full);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter_.drawImage(source.topLeft(), image, source);
}

void MetafilePlayback::operator()(const TransparentBlt& r) {
  if (inPath_) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !PrepareRaster()) return;
  const QTransform& full = Full();
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (!Afford(DeviceArea(dest))) return;
  const MetafileBitmap& bitmap = content_.bitmaps[r.bitmap];
  const QRect source = SourcePart(r.source, bitmap.width, bitmap.height);
  if (source.isEmpty()) return;
  QImage image = SourcePixels(bitmap, source);
  if (image.isNull()) return;
  const QRgb transparent = ToQColor(r.transparent).rgb() & RGB_MASK;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((row[x] & RGB_MASK) == transparent) row[x] = 0;
    }
  }
  DrawLeavingOut(image, source.topLeft(), SourceToLogical(r.dest, r.source) * full);
}

void MetafilePlayback::DrawLeavingOut(const QImage& image, QPoint at, const QTransform& sourceToPainter) {
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  UseTransform(sourceToPainter);
  // Smoothing would blend the left-out pixels back in at the edges.
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.drawImage(at, image);
}

void MetafilePlayback::operator()(const MaskedBlt& r) {
  if (inPath_) return;
  // Where a part's operation copies the source it is drawn; where it keeps
  // the destination it is left out. Other operations are not drawn here.
  auto index = [](std::uint32_t rop) { return (rop >> 16) & 0xFF; };
  constexpr std::uint32_t kCopy = (gdi::SRCCOPY >> 16) & 0xFF, kKeep = (gdi::DSTCOPY >> 16) & 0xFF;
  const std::uint32_t fore = index(r.foreRop), back = r.mask >= 0 ? index(r.backRop) : fore;
  const auto handled = [&](std::uint32_t op) { return op == kCopy || op == kKeep; };
  if (!handled(fore) || !handled(back) || (fore == kKeep && back == kKeep)) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !PrepareRaster()) return;
  const QTransform& full = Full();
  QPolygonF corners;
  for (const Point& p : r.corners) corners << ToQ(p);
  if (!Afford(DeviceArea(corners.boundingRect()))) return;
  const MetafileBitmap& bitmap = content_.bitmaps[r.bitmap];
  const QRect source = SourcePart(r.source, bitmap.width, bitmap.height);
  if (source.isEmpty()) return;
  QImage image = SourcePixels(bitmap, source);
  if (image.isNull()) return;
  const MetafileBitmap* mask = r.mask >= 0 ? &content_.bitmaps[r.mask] : nullptr;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      bool set = true;
      if (mask) {
        // A set mask pixel is a light one: index 1 of a monochrome bitmap's
        // black-and-white table. Outside the mask counts as not set.
        const std::int64_t mx = std::int64_t{r.maskOrigin.x} + source.x() - r.source.x + x;
        const std::int64_t my = std::int64_t{r.maskOrigin.y} + source.y() - r.source.y + y;
        set = mx >= 0 && my >= 0 && mx < mask->width && my < mask->height &&
              qGray(mask->pixels[static_cast<std::size_t>(my) * mask->width + static_cast<std::size_t>(mx)]) >= 128;
      }
      if ((set ? fore : back) == kKeep) row[x] = 0;
    }
  }
  // Source pixels onto the parallelogram: the source's corner to the first
  // corner, its width along the top edge, its height along the left one.
  const QPointF origin = ToQ(r.corners[0]);
  const QPointF across = (ToQ(r.corners[1]) - origin) / r.source.cx;
  const QPointF down = (ToQ(r.corners[2]) - origin) / r.source.cy;
  const QTransform sourceToLogical(across.x(), across.y(), down.x(), down.y(),
                                   origin.x() - r.source.x * across.x() - r.source.y * down.x(),
                                   origin.y() - r.source.x * across.y() - r.source.y * down.y());
  DrawLeavingOut(image, source.topLeft(), sourceToLogical * full);
}

void MetafilePlayback::operator()(const GradientFill& r) {
  if (inPath_ || !PrepareRaster()) return;
  const QTransform& full = Full();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  UseTransform(full);
  auto vertex = [&](std::uint32_t i) -> const TriVertex& {
    return content_.vertices[r.vertices.offset + content_.vertexIndices[r.indices.offset + i]];
  };
  // TriVertex channels are 16 bits wide, of which the top 8 count.
  auto color = [](const TriVertex& v) { return QColor(v.red >> 8, v.green >> 8, v.blue >> 8); };
  if (r.mode == GradientMode::Triangle) {
    // QPainter has no three-colour shading: each triangle is shaded into an
    // image of the pixels it covers, drawn untransformed.
    UseTransform(QTransform());
    for (std::uint32_t i = 0; i + 2 < r.indices.count; i += 3) {
      const TriVertex* const corners[3] = {&vertex(i), &vertex(i + 1), &vertex(i + 2)};
      QPointF device[3];
      QPolygonF triangle, onDevice;
      for (int k = 0; k < 3; ++k) {
        device[k] = full.map(ToQ(corners[k]->point));
        triangle << ToQ(corners[k]->point);
        onDevice << device[k];
      }
      if (!Afford(DeviceArea(triangle.boundingRect()))) return;
      const QRect box = (onDevice.boundingRect() & clipBounds_).toAlignedRect() & clipBounds_.toAlignedRect();
      const QImage shaded = ShadedTriangle(device, corners, box);
      if (!shaded.isNull()) painter_.drawImage(box.topLeft(), shaded);
    }
  } else {
    for (std::uint32_t i = 0; i + 1 < r.indices.count; i += 2) {
      const TriVertex& from = vertex(i);
      const TriVertex& to = vertex(i + 1);
      const QRectF rect = QRectF(ToQ(from.point), ToQ(to.point)).normalized();
      if (!Afford(DeviceArea(rect))) return;
      const QPointF end =
          r.mode == GradientMode::RectH ? QPointF(to.point.x, from.point.y) : QPointF(from.point.x, to.point.y);
      QLinearGradient gradient(ToQ(from.point), end);
      gradient.setColorAt(0, color(from));
      gradient.setColorAt(1, color(to));
      painter_.fillRect(rect, gradient);
    }
  }
  penApplied_ = brushApplied_ = false;
}
