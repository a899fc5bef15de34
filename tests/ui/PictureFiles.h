#pragma once

#include <QColor>
#include <cstdint>
#include <functional>
#include <vector>

// The bytes of tiny picture files for widget tests. `pixel(x, y)` gives the
// colour at column x, row y counted from the top.
namespace picture_files {

using PixelAt = std::function<QRgb(int x, int y)>;

inline void PutLe(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// BITMAPINFOHEADER without compression; `height` as stored (twice the
// picture's for an icon image).
inline void PutInfoHeader(std::vector<std::uint8_t>& bytes, int width, int height, int bitCount) {
  PutLe(bytes, 40, 4);
  PutLe(bytes, static_cast<std::uint32_t>(width), 4);
  PutLe(bytes, static_cast<std::uint32_t>(height), 4);
  PutLe(bytes, 1, 2);
  PutLe(bytes, static_cast<std::uint32_t>(bitCount), 2);
  for (int i = 0; i < 6; ++i) PutLe(bytes, 0, 4);
}

// Rows bottom-up, as both formats keep them, each padded to 4 bytes.
inline void PutRows(std::vector<std::uint8_t>& bytes, int width, int height, int bytesPerPixel,
                    const PixelAt& pixel) {
  const int rowBytes = (width * bytesPerPixel + 3) / 4 * 4;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const QRgb colour = pixel(x, y);
      bytes.push_back(static_cast<std::uint8_t>(qBlue(colour)));
      bytes.push_back(static_cast<std::uint8_t>(qGreen(colour)));
      bytes.push_back(static_cast<std::uint8_t>(qRed(colour)));
      if (bytesPerPixel == 4) bytes.push_back(static_cast<std::uint8_t>(qAlpha(colour)));
    }
    for (int pad = width * bytesPerPixel; pad < rowBytes; ++pad) bytes.push_back(0);
  }
}

// A 24-bit Windows bitmap file.
inline std::vector<std::uint8_t> Bmp24(int width, int height, const PixelAt& pixel) {
  std::vector<std::uint8_t> bytes;
  const auto pixelBytes = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4 * height);
  bytes.push_back('B');
  bytes.push_back('M');
  PutLe(bytes, 14 + 40 + pixelBytes, 4);
  PutLe(bytes, 0, 4);
  PutLe(bytes, 14 + 40, 4);
  PutInfoHeader(bytes, width, height, 24);
  PutRows(bytes, width, height, 3, pixel);
  return bytes;
}

// An icon file with one 32-bit image (straight alpha); the AND mask marks
// the fully transparent pixels.
inline std::vector<std::uint8_t> Ico32(int size, const PixelAt& pixel) {
  std::vector<std::uint8_t> image;
  PutInfoHeader(image, size, 2 * size, 32);
  PutRows(image, size, size, 4, pixel);
  const int maskRowBytes = (size + 31) / 32 * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRowBytes), 0);
    for (int x = 0; x < size; ++x) {
      if (qAlpha(pixel(x, y)) == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    image.insert(image.end(), row.begin(), row.end());
  }

  std::vector<std::uint8_t> bytes;
  PutLe(bytes, 0, 2);
  PutLe(bytes, 1, 2);
  PutLe(bytes, 1, 2);
  bytes.push_back(static_cast<std::uint8_t>(size % 256));
  bytes.push_back(static_cast<std::uint8_t>(size % 256));
  bytes.push_back(0);
  bytes.push_back(0);
  PutLe(bytes, 1, 2);
  PutLe(bytes, 32, 2);
  PutLe(bytes, static_cast<std::uint32_t>(image.size()), 4);
  PutLe(bytes, 6 + 16, 4);
  bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

}  // namespace picture_files
