#pragma once

#include <QImage>

class TBitmap;
class TIcon;

// Pixel copies of the graphics layer's images in a form QPainter draws.
// Both throw EOutOfResources when the image cannot be allocated.

// An opaque image with the bitmap's pixels, rows from the top; a null image
// for an empty bitmap. A 24-bit bitmap is wrapped without copying: the image
// shares the bitmap's pixel data and keeps them alive.
QImage ToQImage(const TBitmap& bitmap);

// The icon's pixels with their transparency (straight alpha); a null image
// for an empty icon.
QImage ToQImage(const TIcon& icon);
