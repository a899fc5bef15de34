#include "player/MetafileBlits.h"

#include <QImage>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/PlaybackContext.h"

using namespace metafile;
using namespace metafile_geometry;

namespace {

// A copy of the bitmap's `source` part that can take transparent pixels.
QImage SourcePixels(const MetafileBitmap& bitmap, const QRect& source) {
  return BitmapImage(bitmap, false).copy(source).convertToFormat(QImage::Format_ARGB32);
}

// Source pixels, the ones to leave out transparent, through a transform.
void DrawLeavingOut(PlaybackContext& c, const QImage& image, QPoint at, const QTransform& sourceToPainter) {
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.painterState.UseOwnTransform(sourceToPainter);
  // Smoothing would blend the left-out pixels back in at the edges.
  c.painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  c.painter.drawImage(at, image);
}

}  // namespace

void Play(PlaybackContext& c, const StretchBlt& r) {
  if (c.path.Defining()) return;
  const BltDrawing op = TernaryRop(r.rop, r.bitmap >= 0);
  if (op.kind == BltDrawing::Kind::Nothing || !c.PrepareRaster()) return;
  const QTransform& full = c.LogicalToPainter();
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (!c.budget.Afford(c.DeviceArea(dest))) return;
  c.painter.setCompositionMode(op.mode);
  if (op.kind != BltDrawing::Kind::Source) {
    // The brush as it is: bit-block transfers ignore SetROP2.
    QBrush brush(op.color);
    if (op.kind == BltDrawing::Kind::Brush) {
      const auto* logBrush = std::get_if<LogBrush>(&c.content.objects[c.dc.brush]);
      brush = logBrush ? MakeBrush(*logBrush, c.content, full) : QBrush(Qt::NoBrush);
    }
    c.painterState.UseOwnTransform(full);
    c.painter.fillRect(dest, brush);
    return;
  }
  if (r.source.cx == 0 || r.source.cy == 0) return;
  const MetafileBitmap& bitmap = c.content.bitmaps[r.bitmap];
  const QImage image = BitmapImage(bitmap, bitmap.alpha);
  const QRect source = SourcePart(r.source, image.width(), image.height());
  if (source.isEmpty()) return;
  c.painterState.UseOwnTransform(SourceToLogical(r.dest, r.source) * full);
  c.painter.setRenderHint(QPainter::SmoothPixmapTransform, c.dc.stretchBltMode == gdi::HALFTONE);
  c.painter.drawImage(source.topLeft(), image, source);
}

void Play(PlaybackContext& c, const metafile::AlphaBlend& r) {
  if (c.path.Defining()) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !c.PrepareRaster()) return;
  const QTransform& full = c.LogicalToPainter();
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (!c.budget.Afford(c.DeviceArea(dest))) return;
  const MetafileBitmap& bitmap = c.content.bitmaps[r.bitmap];
  const QImage image = BitmapImage(bitmap, bitmap.alpha);
  const QRect source = SourcePart(r.source, image.width(), image.height());
  if (source.isEmpty()) return;
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // BLENDFUNCTION's SourceConstantAlpha, the third byte.
  c.painter.setOpacity(((r.blend >> 16) & 0xFF) / 255.0);
  c.painterState.UseOwnTransform(SourceToLogical(r.dest, r.source) * full);
  c.painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  c.painter.drawImage(source.topLeft(), image, source);
}

void Play(PlaybackContext& c, const TransparentBlt& r) {
  if (c.path.Defining()) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !c.PrepareRaster()) return;
  const QTransform& full = c.LogicalToPainter();
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (!c.budget.Afford(c.DeviceArea(dest))) return;
  const MetafileBitmap& bitmap = c.content.bitmaps[r.bitmap];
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
  DrawLeavingOut(c, image, source.topLeft(), SourceToLogical(r.dest, r.source) * full);
}

void Play(PlaybackContext& c, const MaskedBlt& r) {
  if (c.path.Defining()) return;
  // Where a part's operation copies the source it is drawn; where it keeps
  // the destination it is left out. Other operations are not drawn here.
  auto index = [](std::uint32_t rop) { return (rop >> 16) & 0xFF; };
  constexpr std::uint32_t kCopy = (gdi::SRCCOPY >> 16) & 0xFF, kKeep = (gdi::DSTCOPY >> 16) & 0xFF;
  const std::uint32_t fore = index(r.foreRop), back = r.mask >= 0 ? index(r.backRop) : fore;
  const auto handled = [&](std::uint32_t op) { return op == kCopy || op == kKeep; };
  if (!handled(fore) || !handled(back) || (fore == kKeep && back == kKeep)) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !c.PrepareRaster()) return;
  const QTransform& full = c.LogicalToPainter();
  QPolygonF corners;
  for (const Point& p : r.corners) corners << ToQ(p);
  if (!c.budget.Afford(c.DeviceArea(corners.boundingRect()))) return;
  const MetafileBitmap& bitmap = c.content.bitmaps[r.bitmap];
  const QRect source = SourcePart(r.source, bitmap.width, bitmap.height);
  if (source.isEmpty()) return;
  QImage image = SourcePixels(bitmap, source);
  if (image.isNull()) return;
  const MetafileBitmap* mask = r.mask >= 0 ? &c.content.bitmaps[r.mask] : nullptr;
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
  DrawLeavingOut(c, image, source.topLeft(), sourceToLogical * full);
}

