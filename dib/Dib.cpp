#include "dib/Dib.h"

#include <algorithm>
#include <limits>

namespace rgbhist::dib {

std::optional<std::size_t> DibStride(int width, int bitCount) {
  if (width < 0 || bitCount < 0) return std::nullopt;
  // Both factors are below 2^31, so the product fits in 64 bits.
  const std::uint64_t bits = static_cast<std::uint64_t>(bitCount) * static_cast<std::uint64_t>(width) + 31;
  const std::uint64_t stride = bits / 32 * 4;
  if (stride > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return static_cast<std::size_t>(stride);
}

std::uint8_t BlackFillByte(const DibLayout& layout) {
  if (layout.bitCount > 8) return 0;
  const auto& table = layout.colorTable;
  const auto black = std::find_if(table.begin(), table.end(),
                                  [](const RgbQuad& c) { return c.red == 0 && c.green == 0 && c.blue == 0; });
  const unsigned index = black == table.end() ? 0 : static_cast<unsigned>(black - table.begin());
  // Repeats the index in every pixel slot of the byte: 0xFF for 1 bit, x 0x55
  // for 2 bits, x 0x11 for 4 bits.
  unsigned byte = 0;
  for (int shift = 0; shift < 8; shift += layout.bitCount) byte |= index << shift;
  return static_cast<std::uint8_t>(byte);
}

}  // namespace rgbhist::dib
