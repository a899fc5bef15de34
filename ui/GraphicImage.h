#pragma once

#include <QImage>

namespace rgbhist::picture {
class TBitmap;
class TIcon;
}  // namespace rgbhist::picture

namespace rgbhist::ui {

// Pixel copies of the graphics layer's images in a form QPainter draws.
// All throw EOutOfResources when the image cannot be allocated.

// The part `part` (device pixels) of the bitmap scaled to `size` with
// nearest-pixel sampling, opaque, rows from the top; a null image for an
// empty bitmap. Only the pixels of the part are converted, so the memory
// follows the part, not the picture; each shows the same source pixel as
// QImage::scaled would pick on the whole picture converted to 24 bits.
// What of `part` lies outside QRect(QPoint(), size) is left out.
QImage ToQImage(const picture::TBitmap& bitmap, const QSize& size, const QRect& part);

// The whole bitmap at its own size. A 24-bit bitmap is wrapped without
// copying: the image shares the bitmap's pixel data and keeps them alive.
QImage ToQImage(const picture::TBitmap& bitmap);

// The icon's pixels with their transparency (straight alpha); a null image
// for an empty icon.
QImage ToQImage(const picture::TIcon& icon);

// The part `part` of `image` scaled to `size` (QImage::scaled, nearest
// pixel); the image itself when nothing changes.
QImage ScaledPart(const QImage& image, const QSize& size, const QRect& part);

}  // namespace rgbhist::ui
