#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "metafile/MetafileRecords.h"

// A DIB carried by a bitmap record or a pattern brush, decoded for playing.
struct MetafileDib {
  metafile::MetafileBitmap bitmap;
  // Whether the file keeps the rows bottom-up: source rectangles of
  // EMR_STRETCHDIBITS and META_STRETCHDIB count from the bottom row then.
  bool bottomUp = true;
};

// `info`: a BITMAPINFO (header and colour table or masks); `bits`: the pixel
// data; `usage`: the DIBColors value. Nothing when the DIB is not valid, holds
// palette indices (DIB_PAL_COLORS: the palette is the playing device's), or
// its pixels would take more than `budgetBytes` at 4 bytes each.
// `keepAlpha`: the fourth byte of a 32-bit DIB is premultiplied alpha, as
// EMR_ALPHABLEND with AC_SRC_ALPHA reads it; everywhere else it is ignored.
// `rows`, when given, replaces the header's height: the bits hold a band of
// the bitmap the header describes.
std::optional<MetafileDib> DecodeMetafileDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                             std::uint32_t usage, std::uint64_t budgetBytes, bool keepAlpha = false,
                                             std::optional<std::int32_t> rows = std::nullopt);
// The same for a packed DIB, the pixel data right after the colour table.
std::optional<MetafileDib> DecodeMetafilePackedDib(std::span<const std::uint8_t> packed, std::uint32_t usage,
                                                   std::uint64_t budgetBytes);
