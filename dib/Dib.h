#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace rgbhist::dib {

// A device-independent bitmap as it is kept in memory: the layout of its
// rows and its pixel bytes, rows from the top, each `stride` bytes long.

struct RgbQuad {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
};

// BI_BITFIELDS masks; only the colour masks matter for conversion.
struct BitMasks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;
};

struct DibLayout {
  int width = 0;
  int height = 0;
  int bitCount = 0;  // 1, 2, 4, 8, 16, 24 or 32; 0 for an empty bitmap
  std::size_t stride = 0;
  std::vector<RgbQuad> colorTable;  // for 1..8 bits per pixel
  std::optional<BitMasks> masks;    // for 16 and 32 bits with bit fields
};

struct DibImage {
  DibLayout layout;
  std::vector<std::uint8_t> pixels;  // layout.stride * layout.height bytes
};

// ((bitCount * width + 31) / 32) * 4, or nothing when it does not fit.
std::optional<std::size_t> DibStride(int width, int bitCount);

// The most pixels a picture may have: a channel counter must hold them all.
inline constexpr std::int64_t kMaxPicturePixels = 2147483647;

// The byte that makes every pixel of a row black: zero for direct colour; for
// a colour table, the first black entry's index repeated across the byte, or
// index 0 when the table has no black.
std::uint8_t BlackFillByte(const DibLayout& layout);

}  // namespace rgbhist::dib
