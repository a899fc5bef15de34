#include "ui/GraphicImage.h"

#include <cstdint>
#include <memory>

#include "picture/Bitmap.h"
#include "base/GraphicsErrors.h"
#include "picture/Icon.h"
#include "dib/PixelConversion.h"

namespace {

QImage Allocated(int width, int height, QImage::Format format) {
  QImage image(width, height, format);
  // QImage reports a failed allocation only by being null.
  if (image.isNull()) throw EOutOfResources();
  return image;
}

void ReleaseSharedImage(void* info) { delete static_cast<std::shared_ptr<const DibImage>*>(info); }

// The image reads the DIB's own rows; the cleanup drops its reference.
QImage WrapBgr24(const std::shared_ptr<const DibImage>& dib) {
  const DibLayout& layout = dib->layout;
  auto* keeper = new std::shared_ptr<const DibImage>(dib);
  QImage image(dib->pixels.data(), layout.width, layout.height, static_cast<qsizetype>(layout.stride),
               QImage::Format_BGR888, ReleaseSharedImage, keeper);
  if (image.isNull()) {
    delete keeper;
    throw EOutOfResources();
  }
  return image;
}

// 32 bits without masks are blue, green, red and an unused byte; the unused
// byte is forced to opaque because Qt reads it as alpha in some paths.
QImage CopyBgrx32(const TBitmap& bitmap) {
  QImage image = Allocated(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* source = bitmap.ConstScanLine(y);
    auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x, source += 4) target[x] = qRgb(source[2], source[1], source[0]);
  }
  return image;
}

QImage ConvertToBgr24(const TBitmap& bitmap) {
  QImage image = Allocated(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
  const DibLayout& layout = bitmap.Layout();
  for (int y = 0; y < image.height(); ++y) ConvertRowToBgr24(layout, bitmap.ConstScanLine(y), image.scanLine(y));
  return image;
}

}  // namespace

QImage ToQImage(const TBitmap& bitmap) {
  const std::shared_ptr<const DibImage> dib = bitmap.Image();
  if (!dib || bitmap.Empty()) return {};
  const DibLayout& layout = dib->layout;
  if (layout.bitCount == 24) return WrapBgr24(dib);
  if (layout.bitCount == 32 && !layout.masks) return CopyBgrx32(bitmap);
  return ConvertToBgr24(bitmap);
}

QImage ToQImage(const TIcon& icon) {
  const IconImage& source = icon.Image();
  if (icon.Empty()) return {};
  QImage image = Allocated(source.width, source.height, QImage::Format_ARGB32);
  const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 4;
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* pixel = source.bgra.data() + static_cast<std::size_t>(y) * rowBytes;
    auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
    // qRgba keeps this independent of the machine's byte order.
    for (int x = 0; x < source.width; ++x, pixel += 4) target[x] = qRgba(pixel[2], pixel[1], pixel[0], pixel[3]);
  }
  return image;
}
