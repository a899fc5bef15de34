#include "player/MetafileBlits.h"

#include <QImage>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/PlaybackContext.h"

namespace rgbhist::player {

namespace {

// The device pixels a transfer covers within the clip, with the source part
// drawn into them as the painter would draw it (each pixel the nearest
// source pixel), transparent where the part does not reach: what is left
// out can then be taken away pixel by pixel, however large the source.
struct CoveredPixels {
  QImage image;  // ARGB32; null when the transfer covers no pixel
  QPoint at;     // its top-left corner on the painter's device
};

CoveredPixels Cover(PlaybackContext& c, const QImage& source, const QRect& part, const QTransform& sourceToPainter) {
  const QRect box = sourceToPainter.mapRect(QRectF(part)).toAlignedRect() & c.clipper.Bounds().toAlignedRect();
  if (box.isEmpty()) return {};
  CoveredPixels out{QImage(box.size(), QImage::Format_ARGB32), box.topLeft()};
  if (out.image.isNull()) return {};
  out.image.fill(Qt::transparent);
  QPainter painter(&out.image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setWorldTransform(sourceToPainter * QTransform::fromTranslate(-box.left(), -box.top()));
  painter.drawImage(part.topLeft(), source, part);
  return out;
}

// The pixels left, drawn as they are.
void DrawCovered(PlaybackContext& c, const CoveredPixels& pixels) {
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.painterState.UseOwnTransform(QTransform());
  c.painter.drawImage(pixels.at, pixels.image);
}

// A transfer onto `dest` (logical units): `perPixel` for each device pixel
// it covers.
bool AffordTransfer(PlaybackContext& c, const QRectF& dest, const PlaybackWork& perPixel) {
  return c.Charge(c.Work().Add(&PlaybackPrices::call).Add(perPixel, c.DeviceArea(dest)));
}

bool AffordTransfer(PlaybackContext& c, const QRectF& dest, PlaybackWork::Item pixel, double times = 1) {
  return AffordTransfer(c, dest, c.Work().Add(pixel, times));
}

}  // namespace

void Play(PlaybackContext& c, const metafile::StretchBlt& r) {
  if (c.path.Defining()) return;
  const BltDrawing op = TernaryRop(r.rop, r.bitmap >= 0);
  if (op.kind == BltDrawing::Kind::Nothing || !c.PrepareRaster()) return;
  const QTransform& full = c.LogicalToPainter();
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (op.kind != BltDrawing::Kind::Source) {
    // The brush as it is: bit-block transfers ignore SetROP2.
    const QBrush brush = op.kind == BltDrawing::Kind::Brush ? c.BrushAsItIs(c.dc.brush, full) : QBrush(op.color);
    if (!AffordTransfer(c, dest, c.Work().Fill(brush, 1))) return;
    c.painter.setCompositionMode(op.mode);
    c.painterState.UseOwnTransform(full);
    c.painter.fillRect(dest, brush);
    return;
  }
  const bool smooth = c.dc.stretchBltMode == metafile::gdi::HALFTONE;
  if (!AffordTransfer(c, dest, smooth ? &PlaybackPrices::smoothPixel : &PlaybackPrices::imagePixel)) return;
  if (r.source.cx == 0 || r.source.cy == 0) return;
  const metafile::MetafileBitmap& bitmap = c.content.bitmaps[r.bitmap];
  const QImage image = BitmapImage(bitmap, bitmap.alpha);
  const QRect source = SourcePart(r.source, image.width(), image.height());
  if (source.isEmpty()) return;
  c.painter.setCompositionMode(op.mode);
  c.painterState.UseOwnTransform(SourceToLogical(r.dest, r.source) * full);
  c.painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  c.painter.drawImage(source.topLeft(), image, source);
}

void Play(PlaybackContext& c, const metafile::AlphaBlend& r) {
  if (c.path.Defining()) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !c.PrepareRaster()) return;
  const QTransform& full = c.LogicalToPainter();
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (!AffordTransfer(c, dest, &PlaybackPrices::smoothPixel)) return;
  const metafile::MetafileBitmap& bitmap = c.content.bitmaps[r.bitmap];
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

void Play(PlaybackContext& c, const metafile::TransparentBlt& r) {
  if (c.path.Defining()) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !c.PrepareRaster()) return;
  const QRectF dest = QRectF(r.dest.x, r.dest.y, r.dest.cx, r.dest.cy).normalized();
  if (!AffordTransfer(c, dest, &PlaybackPrices::imagePixel, 2)) return;
  const metafile::MetafileBitmap& bitmap = c.content.bitmaps[r.bitmap];
  const QRect source = SourcePart(r.source, bitmap.width, bitmap.height);
  if (source.isEmpty()) return;
  const QTransform sourceToPainter = SourceToLogical(r.dest, r.source) * c.LogicalToPainter();
  CoveredPixels pixels = Cover(c, BitmapImage(bitmap, false), source, sourceToPainter);
  if (pixels.image.isNull()) return;
  const QRgb transparent = ToQColor(r.transparent).rgb() & RGB_MASK;
  for (int y = 0; y < pixels.image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(pixels.image.scanLine(y));
    for (int x = 0; x < pixels.image.width(); ++x) {
      if ((row[x] & RGB_MASK) == transparent) row[x] = 0;
    }
  }
  DrawCovered(c, pixels);
}

namespace {

// A masked transfer's raster operation, by its index (the third byte).
// Where a part's operation copies the source it is drawn; where it keeps
// the destination it is left out. Other operations are not drawn here.
constexpr std::uint32_t RopIndex(std::uint32_t rop) { return (rop >> 16) & 0xFF; }
constexpr std::uint32_t kCopy = RopIndex(metafile::gdi::SRCCOPY), kKeep = RopIndex(metafile::gdi::DSTCOPY);

// The operations where the mask is set and where it is not.
struct MaskedOps {
  std::uint32_t fore, back;
};

std::optional<MaskedOps> HandledOps(const metafile::MaskedBlt& r) {
  const std::uint32_t fore = RopIndex(r.foreRop), back = r.mask >= 0 ? RopIndex(r.backRop) : fore;
  const auto handled = [](std::uint32_t op) { return op == kCopy || op == kKeep; };
  if (!handled(fore) || !handled(back) || (fore == kKeep && back == kKeep)) return std::nullopt;
  return MaskedOps{fore, back};
}

// Source pixels onto the parallelogram: the source's corner to the first
// corner, its width along the top edge, its height along the left one.
QTransform ParallelogramFromSource(const metafile::MaskedBlt& r) {
  const QPointF origin = ToQ(r.corners[0]);
  const QPointF across = (ToQ(r.corners[1]) - origin) / r.source.cx;
  const QPointF down = (ToQ(r.corners[2]) - origin) / r.source.cy;
  return QTransform(across.x(), across.y(), down.x(), down.y(),
                    origin.x() - r.source.x * across.x() - r.source.y * down.x(),
                    origin.y() - r.source.x * across.y() - r.source.y * down.y());
}

// The mask on the covered pixels. It lies on the source as its origin says,
// pixel for pixel: it is drawn through the same transform, moved by whole
// source pixels, onto the same device pixels. A null image when the record
// has no mask; nothing when the image cannot be had.
std::optional<QImage> CoveredMask(const PlaybackContext& c, const metafile::MaskedBlt& r,
                                  const QTransform& sourceToPainter, const CoveredPixels& pixels) {
  if (r.mask < 0) return QImage();
  const metafile::MetafileBitmap& maskBitmap = c.content.bitmaps[r.mask];
  const QTransform maskToSource =
      QTransform::fromTranslate(double(r.source.x) - r.maskOrigin.x, double(r.source.y) - r.maskOrigin.y);
  const QImage maskImage = BitmapImage(maskBitmap, false);
  QImage mask(pixels.image.size(), QImage::Format_ARGB32);
  if (mask.isNull()) return std::nullopt;
  mask.fill(Qt::transparent);
  QPainter painter(&mask);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setWorldTransform(maskToSource * sourceToPainter * QTransform::fromTranslate(-pixels.at.x(), -pixels.at.y()));
  painter.drawImage(QPointF(0, 0), maskImage);
  return mask;
}

// Takes away the pixels whose operation keeps the destination. Outside the
// mask counts as not set.
void LeaveOutKept(CoveredPixels& pixels, const QImage& mask, MaskedOps ops) {
  for (int y = 0; y < pixels.image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(pixels.image.scanLine(y));
    const auto* maskRow = mask.isNull() ? nullptr : reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < pixels.image.width(); ++x) {
      // A set mask pixel is a light one: index 1 of a monochrome bitmap's
      // black-and-white table.
      const bool set = !maskRow || (qAlpha(maskRow[x]) != 0 && qGray(maskRow[x]) >= 128);
      if ((set ? ops.fore : ops.back) == kKeep) row[x] = 0;
    }
  }
}

}  // namespace

void Play(PlaybackContext& c, const metafile::MaskedBlt& r) {
  if (c.path.Defining()) return;
  const std::optional<MaskedOps> ops = HandledOps(r);
  if (!ops) return;
  if (r.source.cx == 0 || r.source.cy == 0 || !c.PrepareRaster()) return;
  QPolygonF corners;
  for (const metafile::Point& p : r.corners) corners << ToQ(p);
  if (!AffordTransfer(c, corners.boundingRect(), &PlaybackPrices::imagePixel, 3)) return;
  const metafile::MetafileBitmap& bitmap = c.content.bitmaps[r.bitmap];
  const QRect source = SourcePart(r.source, bitmap.width, bitmap.height);
  if (source.isEmpty()) return;
  const QTransform sourceToPainter = ParallelogramFromSource(r) * c.LogicalToPainter();
  CoveredPixels pixels = Cover(c, BitmapImage(bitmap, false), source, sourceToPainter);
  if (pixels.image.isNull()) return;
  const std::optional<QImage> mask = CoveredMask(c, r, sourceToPainter, pixels);
  if (!mask) return;
  LeaveOutKept(pixels, *mask, *ops);
  DrawCovered(c, pixels);
}

}  // namespace rgbhist::player
