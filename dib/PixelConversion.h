#pragma once

#include <cstdint>

#include "dib/Dib.h"

namespace rgbhist::dib {

// Converts one row laid out as `layout` says into 24-bit pixels (blue, green,
// red; 3 * layout.width bytes, no padding): colour-table entries for 1 to 8
// bits per pixel (an index past the table reads as black), 16-bit fields (5
// bits each without masks) widened to 8 bits by bit replication, 32 bits
// without masks by dropping the fourth byte, with masks by taking the fields.
void ConvertRowToBgr24(const DibLayout& layout, const std::uint8_t* source, std::uint8_t* target);

}  // namespace rgbhist::dib
