#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "dib/Dib.h"

namespace rgbhist {

// Builds bitmap and icon files byte by byte for the tests.

using Bytes = std::vector<std::uint8_t>;

// Little-endian appenders.
void PutU8(Bytes& out, std::uint32_t value);
void PutU16(Bytes& out, std::uint32_t value);
void PutU32(Bytes& out, std::uint32_t value);
void Append(Bytes& out, const Bytes& more);

// Rows as the file stores them, each padded with zeros to a multiple of 4.
Bytes PaddedRows(std::initializer_list<Bytes> rows);

struct DibFixture {
  std::uint32_t headerSize = 40;  // 12, 16, 40, 52, 56, 64, 108 or 124
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t clrUsed = 0;
  std::vector<dib::RgbQuad> colors;  // 3 bytes each after a core header, else 4
  // Red, green, blue, alpha: inside a 52-byte or larger header, otherwise
  // written after the header (three of them, or all four when alphaMask).
  std::optional<std::array<std::uint32_t, 4>> masks;
  bool fourMasksAfterHeader = false;
  Bytes pixels;
};

// Header, masks, colour table, pixels.
Bytes PackedDib(const DibFixture& layout);
// The header with masks and table only.
Bytes DibInfoBlock(const DibFixture& layout);
// BITMAPFILEHEADER + packed DIB; bfOffBits points right after the table
// unless given.
Bytes BmpFile(const DibFixture& layout, std::optional<std::uint32_t> offBits = std::nullopt);

// Offset of the information header's field at `offset` in a BmpFile.
inline constexpr std::size_t kFileHeaderSize = 14;

dib::RgbQuad Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

struct IconEntrySpec {
  std::uint8_t width = 32;  // 0 means 256
  std::uint8_t height = 32;
  Bytes image;  // PNG or DIB bytes
};
// ICONDIR + ICONDIRENTRYs + images, in order.
Bytes IconFile(const std::vector<IconEntrySpec>& entries, std::uint16_t type = 1);
// A DIB icon image: header height doubled, colour rows then AND-mask rows.
Bytes IconDib(DibFixture color, const Bytes& andMask);
// A PNG of 8-bit RGBA pixels (rows top-down), written with libpng.
Bytes MakePng(int width, int height, const Bytes& rgba);

}  // namespace rgbhist
