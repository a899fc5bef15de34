#include "graphics/Dib.h"

#include <limits>

std::optional<std::size_t> DibStride(int width, int bitCount) {
  if (width < 0 || bitCount < 0) return std::nullopt;
  // Both factors are below 2^31, so the product fits in 64 bits.
  const std::uint64_t bits = static_cast<std::uint64_t>(bitCount) * static_cast<std::uint64_t>(width) + 31;
  const std::uint64_t stride = bits / 32 * 4;
  if (stride > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return static_cast<std::size_t>(stride);
}
