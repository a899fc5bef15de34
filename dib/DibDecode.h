#pragma once

#include <cstdint>
#include <span>

#include "dib/Dib.h"

namespace rgbhist::dib {

// A device-independent bitmap held in memory, as icons and metafiles carry
// them: `info` starts with the information header and holds the colour table
// or masks after it; `bits` holds the pixel data. The rules and failures are
// those of a .bmp file, the block standing for the file: pixel data cut short
// are a read error, and a run-length picture may not be out of proportion to
// the block.
DibImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);
// The same with the pixel data right after the colour table (a packed DIB).
DibImage DecodePackedDib(std::span<const std::uint8_t> packed);

}  // namespace rgbhist::dib
