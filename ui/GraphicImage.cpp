#include "ui/GraphicImage.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "base/GraphicsErrors.h"
#include "dib/PixelConversion.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"

namespace rgbhist::ui {

namespace {

QImage Allocated(int width, int height, QImage::Format format) {
  QImage image(width, height, format);
  // QImage reports a failed allocation only by being null.
  if (image.isNull()) throw base::EOutOfResources();
  return image;
}

void ReleaseSharedImage(void* info) { delete static_cast<std::shared_ptr<const dib::DibImage>*>(info); }

// The image reads the DIB's own rows; the cleanup drops its reference.
QImage WrapBgr24(const std::shared_ptr<const dib::DibImage>& dib) {
  const dib::DibLayout& layout = dib->layout;
  auto* keeper = new std::shared_ptr<const dib::DibImage>(dib);
  QImage image(dib->pixels.data(), layout.width, layout.height, static_cast<qsizetype>(layout.stride),
               QImage::Format_BGR888, ReleaseSharedImage, keeper);
  if (image.isNull()) {
    delete keeper;
    throw base::EOutOfResources();
  }
  return image;
}

// Past this many pixels a side, asking Qt for its sampling would take more
// memory than the drawing itself; the pixel centres are taken instead.
constexpr int kMaxProbedSide = 1 << 20;

enum class Axis { kColumns, kRows };

// Which source column (or row) each of `to` device pixels shows when Qt
// scales `from` pixels to `to` with nearest-pixel sampling. Its fixed-point
// stepping picks a neighbour of the pixel centre now and then, and its
// choice depends on the image format, so it is read back from Qt itself: a
// line of pixels that hold their own index, scaled the way the whole picture
// would be. Qt takes another road when either side shrinks to less than half;
// the line's other side is made to shrink too when the picture's does.
std::vector<int> NearestMap(Axis axis, int from, int to, bool otherSideHalves, QImage::Format format) {
  std::vector<int> map(static_cast<std::size_t>(to));
  if (from > kMaxProbedSide) {
    // The centre of device pixel k lies at (k + 1/2) * from / to; a centre on
    // a pixel boundary goes to the pixel before it, as in Qt.
    for (int k = 0; k < to; ++k) {
      map[static_cast<std::size_t>(k)] =
          static_cast<int>(((2 * static_cast<std::int64_t>(k) + 1) * from - 1) / (2 * static_cast<std::int64_t>(to)));
    }
    return map;
  }
  if (from == to) {
    // Unscaled along this side: each pixel shows its own.
    for (int k = 0; k < to; ++k) map[static_cast<std::size_t>(k)] = k;
    return map;
  }
  const int across = otherSideHalves ? 3 : 1;
  const bool columns = axis == Axis::kColumns;
  QImage line = Allocated(columns ? from : across, columns ? across : from, format);
  for (int i = 0; i < from; ++i) {
    // The index in red, green and blue: from < 2^24.
    const QRgb index = qRgb((i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
    for (int j = 0; j < across; ++j) line.setPixel(columns ? i : j, columns ? j : i, index);
  }
  const QImage scaled = line.scaled(columns ? to : 1, columns ? 1 : to, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (scaled.isNull()) throw base::EOutOfResources();
  for (int k = 0; k < to; ++k) {
    const QRgb colour = scaled.pixel(columns ? k : 0, columns ? 0 : k);
    map[static_cast<std::size_t>(k)] = (qRed(colour) << 16) | (qGreen(colour) << 8) | qBlue(colour);
  }
  return map;
}

// Copies pixel `from` of a row laid out at `bitCount` bits to slot `to` of
// another such row; bits of a slot in a byte are set, not merged.
void CopyPixel(int bitCount, const std::uint8_t* source, int from, std::uint8_t* target, int to) {
  if (bitCount >= 8) {
    const auto bytes = static_cast<std::size_t>(bitCount) / 8;
    std::copy_n(source + bytes * static_cast<std::size_t>(from), bytes, target + bytes * static_cast<std::size_t>(to));
    return;
  }
  // Pixels are packed from the most significant bits of each byte.
  const unsigned mask = (1u << bitCount) - 1;
  const std::size_t fromBit = static_cast<std::size_t>(from) * static_cast<std::size_t>(bitCount);
  const std::size_t toBit = static_cast<std::size_t>(to) * static_cast<std::size_t>(bitCount);
  const unsigned value = (source[fromBit / 8] >> (8 - bitCount - fromBit % 8)) & mask;
  const int shift = 8 - bitCount - static_cast<int>(toBit % 8);
  std::uint8_t& byte = target[toBit / 8];
  byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | (value << shift));
}

// The bitmap's pixels picked through the two maps into rows of the part's
// width in the bitmap's own layout, then converted row by row as the whole
// picture would be.
QImage GatherAndConvert(const picture::TBitmap& bitmap, const std::vector<int>& columns, const std::vector<int>& rows,
                        const QRect& part) {
  dib::DibLayout layout = bitmap.Layout();
  layout.width = part.width();
  layout.stride = *dib::DibStride(layout.width, layout.bitCount);
  std::vector<std::uint8_t> gathered(layout.stride, 0);
  QImage image = Allocated(part.width(), part.height(), QImage::Format_BGR888);
  for (int y = 0; y < part.height(); ++y) {
    const int row = part.top() + y;
    const std::uint8_t* source = bitmap.ConstScanLine(rows[static_cast<std::size_t>(row)]);
    for (int x = 0; x < part.width(); ++x) {
      const int column = part.left() + x;
      CopyPixel(layout.bitCount, source, columns[static_cast<std::size_t>(column)], gathered.data(), x);
    }
    dib::ConvertRowToBgr24(layout, gathered.data(), image.scanLine(y));
  }
  return image;
}

}  // namespace

QImage ScaledPart(const QImage& image, const QSize& size, const QRect& part) {
  QImage scaled = image;
  if (image.size() != size) {
    scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.isNull()) throw base::EOutOfResources();
  }
  return part == scaled.rect() ? scaled : scaled.copy(part);
}

QImage ToQImage(const picture::TBitmap& bitmap, const QSize& size, const QRect& wanted) {
  const QRect part = wanted.intersected(QRect(QPoint(), size));
  const std::shared_ptr<const dib::DibImage> dib = bitmap.Image();
  if (!dib || bitmap.Empty() || part.isEmpty()) return {};
  const dib::DibLayout& layout = dib->layout;
  // Qt reads these rows as they are; scaling them costs the part's memory.
  if (layout.bitCount == 24) return ScaledPart(WrapBgr24(dib), size, part);
  // The formats the whole picture was converted to: 32 bits without masks
  // lose their fourth byte, the rest become blue, green, red.
  const QImage::Format format = layout.bitCount == 32 && !layout.masks ? QImage::Format_RGB32 : QImage::Format_BGR888;
  const bool halves = size.width() * 2 < layout.width || size.height() * 2 < layout.height;
  const std::vector<int> columns =
      NearestMap(Axis::kColumns, layout.width, size.width(), halves && size.width() * 2 >= layout.width, format);
  const std::vector<int> rows =
      NearestMap(Axis::kRows, layout.height, size.height(), halves && size.height() * 2 >= layout.height, format);
  return GatherAndConvert(bitmap, columns, rows, part);
}

QImage ToQImage(const picture::TBitmap& bitmap) {
  const QSize size(bitmap.Width(), bitmap.Height());
  return ToQImage(bitmap, size, QRect(QPoint(), size));
}

QImage ToQImage(const picture::TIcon& icon) {
  const icon::IconImage& source = icon.Image();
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

}  // namespace rgbhist::ui
