#pragma once

#include <cstdint>
#include <span>

#include "icon/IconImage.h"

namespace rgbhist::icon {

// Decodes an icon image stored as a DIB: a BITMAPINFOHEADER (or core header)
// whose height counts both bitmaps, the colour (XOR) bitmap, then the 1-bit
// AND mask. 32-bit images take their transparency from their alpha bytes,
// unless all of them are 0; the others from the AND mask, where a missing or
// short mask leaves the pixels it does not cover opaque. Width and height are
// at most `maxDimension`. Throws EInvalidGraphic ("Icon image is not valid").
IconImage DecodeIconDib(std::span<const std::uint8_t> data, int maxDimension);

}  // namespace rgbhist::icon
