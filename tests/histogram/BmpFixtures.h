#pragma once

// Bitmap fixtures for the counting tests, on top of the graphics tests' file
// builder: pixels given as values and packed into rows whose padding, and
// the unused bits of their last byte, hold a distinctive value, so that a
// test can tell whether they were counted; RLE data encoded from the same
// rows.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "support/DibBuilder.h"

namespace rgbhist::histogram {

namespace bmp_fixtures {

// biCompression values.
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitfields = 3;

struct Masks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
};

struct BmpFixture {
  int width = 0;
  int height = 0;
  int bitCount = 24;
  std::uint32_t headerSize = 40;  // 12 (core), 40, 108 (V4) or 124 (V5)
  bool topDown = false;
  std::vector<dib::RgbQuad> palette;
  std::optional<Masks> masks;  // written as BI_BITFIELDS
  // Pixel values, top row first: a colour-table index for 1 to 8 bits, the
  // little-endian pixel (0xRRGGBB for 24 bits) otherwise.
  std::vector<std::vector<std::uint32_t>> rows;
  std::uint8_t padByte = 0xEE;
  std::uint32_t compression = kBiRgb;  // kBiRle8 or kBiRle4 encode `rows`
};

// One stored row: pixels packed most significant bits first, then padding.
inline Bytes PackRow(const BmpFixture& layout, const std::vector<std::uint32_t>& pixels) {
  if (pixels.size() != static_cast<std::size_t>(layout.width)) throw std::logic_error("row width");
  const std::size_t stride = (static_cast<std::size_t>(layout.bitCount) * pixels.size() + 31) / 32 * 4;
  Bytes row(stride, layout.padByte);
  if (layout.bitCount < 8) {
    const auto bits = static_cast<std::size_t>(layout.bitCount);
    const std::uint32_t mask = (1u << bits) - 1;
    for (std::size_t x = 0; x < pixels.size(); ++x) {
      const std::size_t shift = 8 - bits - (x * bits) % 8;
      std::uint8_t& byte = row[x * bits / 8];
      byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | ((pixels[x] & mask) << shift));
    }
    return row;
  }
  const std::size_t bytesPerPixel = static_cast<std::size_t>(layout.bitCount) / 8;
  for (std::size_t x = 0; x < pixels.size(); ++x) {
    for (std::size_t k = 0; k < bytesPerPixel; ++k) {
      row[x * bytesPerPixel + k] = static_cast<std::uint8_t>(pixels[x] >> (8 * k));
    }
  }
  return row;
}

// RLE8 data for index rows given top row first: runs of equal indices as
// encoded runs, the rest in absolute mode, each row closed by end-of-line.
inline Bytes EncodeRle8(const std::vector<std::vector<std::uint32_t>>& rows) {
  Bytes out;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const std::vector<std::uint32_t>& r = *row;
    std::size_t x = 0;
    while (x < r.size()) {
      std::size_t run = 1;
      while (x + run < r.size() && run < 255 && r[x + run] == r[x]) ++run;
      if (run >= 2) {
        PutU8(out, static_cast<std::uint32_t>(run));
        PutU8(out, r[x]);
        x += run;
        continue;
      }
      // Pixels up to the next one that starts a run.
      std::size_t literal = 1;
      while (x + literal < r.size() && literal < 255 &&
             !(x + literal + 1 < r.size() && r[x + literal + 1] == r[x + literal]))
        ++literal;
      if (literal < 3) {  // absolute mode needs at least 3 pixels
        PutU8(out, 1);
        PutU8(out, r[x]);
        ++x;
        continue;
      }
      PutU8(out, 0);
      PutU8(out, static_cast<std::uint32_t>(literal));
      for (std::size_t k = 0; k < literal; ++k) PutU8(out, r[x + k]);
      if (literal % 2 != 0) PutU8(out, 0);  // absolute runs end on a word boundary
      x += literal;
    }
    PutU16(out, 0x0000);  // end of line
  }
  PutU16(out, 0x0100);  // end of bitmap
  return out;
}

// RLE4 data: every row as encoded runs of one index (both nibbles equal).
inline Bytes EncodeRle4(const std::vector<std::vector<std::uint32_t>>& rows) {
  Bytes out;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const std::vector<std::uint32_t>& r = *row;
    std::size_t x = 0;
    while (x < r.size()) {
      std::size_t run = 1;
      while (x + run < r.size() && run < 255 && r[x + run] == r[x]) ++run;
      PutU8(out, static_cast<std::uint32_t>(run));
      PutU8(out, (r[x] & 0xF) * 0x11);
      x += run;
    }
    PutU16(out, 0x0000);
  }
  PutU16(out, 0x0100);
  return out;
}

inline Bytes BuildBmp(const BmpFixture& layout) {
  DibFixture dib;
  dib.headerSize = layout.headerSize;
  dib.width = layout.width;
  dib.height = layout.topDown ? -layout.height : layout.height;
  dib.bitCount = static_cast<std::uint16_t>(layout.bitCount);
  dib.compression = layout.masks ? kBiBitfields : layout.compression;
  dib.clrUsed = static_cast<std::uint32_t>(layout.palette.size());
  dib.colors = layout.palette;
  if (layout.masks)
    dib.masks = std::array<std::uint32_t, 4>{layout.masks->red, layout.masks->green, layout.masks->blue, 0};
  if (layout.compression == kBiRle8) {
    dib.pixels = EncodeRle8(layout.rows);
  } else if (layout.compression == kBiRle4) {
    dib.pixels = EncodeRle4(layout.rows);
  } else {
    if (layout.rows.size() != static_cast<std::size_t>(layout.height)) throw std::logic_error("row count");
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
      // Bottom-up files keep the bottom row first.
      Append(dib.pixels, PackRow(layout, layout.topDown ? layout.rows[i] : layout.rows[layout.rows.size() - 1 - i]));
    }
  }
  return BmpFile(dib);
}

}  // namespace bmp_fixtures

}  // namespace rgbhist::histogram
