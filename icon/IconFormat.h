#pragma once

#include <cstddef>
#include <cstdint>

namespace rgbhist::icon {

// The records of the Windows icon file format, with the field names of the
// published structures; read field by field through ByteReader.

namespace ico {

inline constexpr std::uint16_t kTypeIcon = 1;
inline constexpr std::uint16_t kTypeCursor = 2;

struct ICONDIR {
  static constexpr std::size_t kSize = 6;
  std::uint16_t idReserved = 0;
  std::uint16_t idType = 0;
  std::uint16_t idCount = 0;
};

struct ICONDIRENTRY {
  static constexpr std::size_t kSize = 16;
  std::uint8_t bWidth = 0;   // 0 means 256
  std::uint8_t bHeight = 0;  // 0 means 256
  std::uint8_t bColorCount = 0;
  std::uint8_t bReserved = 0;
  std::uint16_t wPlanes = 0;    // a cursor's hot spot x
  std::uint16_t wBitCount = 0;  // a cursor's hot spot y
  std::uint32_t dwBytesInRes = 0;
  std::uint32_t dwImageOffset = 0;
};

// An image stored as PNG starts with the PNG signature instead of a
// BITMAPINFOHEADER.
inline constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};

}  // namespace ico

}  // namespace rgbhist::icon
