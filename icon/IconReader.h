#pragma once

#include <cstdint>
#include <span>

#include "icon/IconImage.h"

namespace rgbhist::icon {

// The largest width or height of an icon image that is decoded. Icons are
// at most 256 x 256 by their directory; some files carry larger PNG images,
// and this leaves room for them while bounding the memory a tiny compressed
// image can claim (4 MiB of pixels).
inline constexpr int kMaxIconDimension = 1024;

// Decodes an icon file (or a cursor file, whose images are the same) held in
// memory: reads the directory, chooses the image that best suits a 32 x 32
// icon on a true-colour display and decodes it, from PNG or from a DIB with
// its AND mask. A file that ends inside the directory throws EReadError
// ("Stream read error"); every other fault EInvalidGraphic ("Icon image is not
// valid").
IconImage DecodeIcon(std::span<const std::uint8_t> file);

}  // namespace rgbhist::icon
