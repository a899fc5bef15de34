#include "ui/GraphicRenderer.h"

#include <QImage>
#include <QPainter>

#include "base/GraphicsErrors.h"
#include "picture/VisitGraphic.h"
#include "player/MetafilePlayer.h"
#include "ui/GraphicImage.h"

namespace rgbhist::ui {

namespace {

// The part of a raster graphic scaled to `size`. A bitmap converts only the
// pixels of the part, so that drawing a huge picture takes the memory of the
// box, not of the picture; an icon is small and converted whole. A metafile
// has no pixels: it is played instead.
QImage ScaledImage(const picture::TGraphic& graphic, const QSize& size, const QRect& part) {
  return picture::VisitGraphic(graphic,
                               picture::GraphicVisitor{
                                   [&](const picture::TBitmap& bitmap) { return ToQImage(bitmap, size, part); },
                                   [&](const picture::TIcon& icon) {
                                     const QImage image = ToQImage(icon);
                                     return image.isNull() ? image : ScaledPart(image, size, part);
                                   },
                                   [](const picture::TMetafile&) { return QImage(); },
                               });
}

QSize DeviceSize(const QSize& logical, qreal pixelRatio) {
  return QSize(qRound(logical.width() * pixelRatio), qRound(logical.height() * pixelRatio));
}

QRect DeviceRect(const QRect& logical, qreal pixelRatio) {
  return QRect(QPoint(qRound(logical.x() * pixelRatio), qRound(logical.y() * pixelRatio)),
               DeviceSize(logical.size(), pixelRatio));
}

}  // namespace

void TGraphicRenderer::Reset() {
  graphic_ = nullptr;
  pixels_ = QPixmap();
}

void TGraphicRenderer::Draw(QPainter& painter, const picture::TGraphic& graphic, const QRect& placement,
                            const QRect& visible) {
  if (graphic.Empty() || placement.isEmpty()) return;
  picture::VisitGraphic(
      graphic,
      picture::GraphicVisitor{
          [&](const picture::TBitmap& bitmap) { DrawPixels(painter, bitmap, placement, visible); },
          [&](const picture::TIcon& icon) { DrawPixels(painter, icon, placement, visible); },
          // Vector drawing, played afresh each time: where it
          // paints nothing, what is under it stays.
          [&](const picture::TMetafile& metafile) { player::PlayMetafile(painter, metafile, QRectF(placement)); },
      });
}

void TGraphicRenderer::DrawPixels(QPainter& painter, const picture::TGraphic& graphic, const QRect& placement,
                                  const QRect& visible) {
  const qreal pixelRatio = painter.device()->devicePixelRatioF();
  if (&graphic != graphic_ || placement != placement_ || visible != visible_ || pixelRatio != pixelRatio_) {
    Reset();
    Prepare(graphic, placement, visible, pixelRatio);
  }
  if (!pixels_.isNull()) painter.drawPixmap(origin_, pixels_);
}

void TGraphicRenderer::Prepare(const picture::TGraphic& graphic, const QRect& placement, const QRect& visible,
                               qreal pixelRatio) {
  const QRect shown = placement.intersected(visible);
  if (shown.isEmpty()) return;
  // Scaled only when the device size differs; at its own size a large
  // bitmap is just cut to what is visible.
  const QSize deviceSize = DeviceSize(placement.size(), pixelRatio);
  const QRect part =
      DeviceRect(shown.translated(-placement.topLeft()), pixelRatio).intersected(QRect(QPoint(), deviceSize));
  if (part.isEmpty()) return;
  const QImage image = ScaledImage(graphic, deviceSize, part);
  if (image.isNull()) return;
  QPixmap pixels = QPixmap::fromImage(image);
  if (pixels.isNull()) throw base::EOutOfResources();
  pixels.setDevicePixelRatio(pixelRatio);

  graphic_ = &graphic;
  placement_ = placement;
  visible_ = visible;
  pixelRatio_ = pixelRatio;
  pixels_ = std::move(pixels);
  origin_ = shown.topLeft();
}

}  // namespace rgbhist::ui
