#pragma once

#include <QColor>
#include <cstdint>
#include <functional>
#include <vector>

#include "support/DibBuilder.h"

namespace rgbhist::ui {

// The bytes of tiny picture files for widget tests, drawn by a function:
// `pixel(x, y)` gives the colour at column x, row y counted from the top.
namespace picture_files {

using PixelAt = std::function<QRgb(int x, int y)>;

// Uncompressed rows bottom-up, as both formats keep them, each padded to 4
// bytes; 4 bytes a pixel carry the alpha.
inline Bytes Rows(int width, int height, int bytesPerPixel, const PixelAt& pixel) {
  Bytes bytes;
  const int rowBytes = (width * bytesPerPixel + 3) / 4 * 4;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const QRgb colour = pixel(x, y);
      PutU8(bytes, static_cast<std::uint32_t>(qBlue(colour)));
      PutU8(bytes, static_cast<std::uint32_t>(qGreen(colour)));
      PutU8(bytes, static_cast<std::uint32_t>(qRed(colour)));
      if (bytesPerPixel == 4) PutU8(bytes, static_cast<std::uint32_t>(qAlpha(colour)));
    }
    for (int pad = width * bytesPerPixel; pad < rowBytes; ++pad) PutU8(bytes, 0);
  }
  return bytes;
}

// A 24-bit Windows bitmap file.
inline Bytes Bmp24(int width, int height, const PixelAt& pixel) {
  DibFixture dib;
  dib.width = width;
  dib.height = height;
  dib.bitCount = 24;
  dib.pixels = Rows(width, height, 3, pixel);
  return BmpFile(dib);
}

// An icon file with one 32-bit image (straight alpha); the AND mask marks
// the fully transparent pixels.
inline Bytes Ico32(int size, const PixelAt& pixel) {
  DibFixture dib;
  dib.width = size;
  dib.height = size;
  dib.bitCount = 32;
  dib.pixels = Rows(size, size, 4, pixel);
  const int maskRowBytes = (size + 31) / 32 * 4;
  Bytes mask;
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(maskRowBytes), 0);
    for (int x = 0; x < size; ++x) {
      if (qAlpha(pixel(x, y)) == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    Append(mask, row);
  }
  const auto side = static_cast<std::uint8_t>(size % 256);
  return IconFile({IconEntrySpec{side, side, IconDib(dib, mask)}});
}

}  // namespace picture_files

}  // namespace rgbhist::ui
