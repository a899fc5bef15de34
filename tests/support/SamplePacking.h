#pragma once

#include <cstddef>
#include <cstdint>

#include "support/DibBuilder.h"

namespace rgbhist {

// Appends samples of 1, 2 or 4 bits, high bits first, the last byte padded,
// as PNG and TIFF pack a row of them.
inline void AppendSubByteSamples(Bytes& out, const std::uint16_t* samples, std::size_t count, int depth) {
  unsigned bits = 0;
  int filled = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bits = (bits << depth) | samples[i];
    filled += depth;
    if (filled == 8) {
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      filled = 0;
    }
  }
  if (filled > 0) out.push_back(static_cast<std::uint8_t>(bits << (8 - filled)));
}

}  // namespace rgbhist
