#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "icon/IconImage.h"

namespace rgbhist::icon {

// Decodes a PNG file held in memory into 8-bit blue, green, red, alpha pixels
// (straight alpha). Nothing when the data are no valid PNG, or when its width
// or height exceeds `maxDimension` (checked before the pixels are allocated).
std::optional<IconImage> DecodePng(std::span<const std::uint8_t> data, std::uint32_t maxDimension);

}  // namespace rgbhist::icon
