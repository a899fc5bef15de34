#pragma once

#include <cstddef>
#include <cstdint>

namespace rgbhist::dib {

// The records of the Windows bitmap format, with the field names of the
// published structures. They are read field by field through ByteReader, so
// each carries its size on disk rather than relying on the compiler's layout.

namespace bmp {

// "BM" read as a little-endian WORD.
inline constexpr std::uint16_t kFileType = 0x4D42;

struct BITMAPFILEHEADER {
  static constexpr std::size_t kSize = 14;
  std::uint16_t bfType = 0;
  std::uint32_t bfSize = 0;
  std::uint16_t bfReserved1 = 0;
  std::uint16_t bfReserved2 = 0;
  std::uint32_t bfOffBits = 0;
};

// OS/2 1.x and Windows 2.x: 16-bit dimensions, RGBTRIPLE colour table.
struct BITMAPCOREHEADER {
  static constexpr std::size_t kSize = 12;
  std::uint32_t bcSize = 0;
  std::uint16_t bcWidth = 0;
  std::uint16_t bcHeight = 0;
  std::uint16_t bcPlanes = 0;
  std::uint16_t bcBitCount = 0;
};

// The fields every later header starts with. OS/2 2.x's BITMAPINFOHEADER2
// shares the first 40 bytes (cbFix, cx, cy, ...); its 16-byte short form
// stops after cBitCount, the rest reading as zero.
struct BITMAPINFOHEADER {
  static constexpr std::size_t kSize = 40;
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // negative: rows stored top-down
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

// Every size of information header the format has known.
inline constexpr std::uint32_t kCoreHeaderSize = 12;      // BITMAPCOREHEADER
inline constexpr std::uint32_t kOs2ShortHeaderSize = 16;  // BITMAPINFOHEADER2, short form
inline constexpr std::uint32_t kInfoHeaderSize = 40;      // BITMAPINFOHEADER
inline constexpr std::uint32_t kV2HeaderSize = 52;        // + red, green and blue masks
inline constexpr std::uint32_t kV3HeaderSize = 56;        // + alpha mask
inline constexpr std::uint32_t kOs2HeaderSize = 64;       // BITMAPINFOHEADER2
inline constexpr std::uint32_t kV4HeaderSize = 108;       // BITMAPV4HEADER
inline constexpr std::uint32_t kV5HeaderSize = 124;       // BITMAPV5HEADER
inline constexpr std::uint32_t kLargestHeaderSize = kV5HeaderSize;

// biCompression values.
inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_RLE8 = 1;
inline constexpr std::uint32_t BI_RLE4 = 2;
inline constexpr std::uint32_t BI_BITFIELDS = 3;  // OS/2 2.x: Huffman 1D
inline constexpr std::uint32_t BI_JPEG = 4;       // OS/2 2.x: RLE24
inline constexpr std::uint32_t BI_PNG = 5;
inline constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

// RLE escapes: a zero count followed by one of these.
inline constexpr std::uint8_t kRleEndOfLine = 0;
inline constexpr std::uint8_t kRleEndOfBitmap = 1;
inline constexpr std::uint8_t kRleDelta = 2;

inline constexpr std::size_t kRgbTripleSize = 3;  // colour entry after a core header
inline constexpr std::size_t kRgbQuadSize = 4;    // colour entry after any other header
inline constexpr std::size_t kMaskSize = 4;

}  // namespace bmp

}  // namespace rgbhist::dib
