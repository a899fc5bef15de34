#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dib/DibInfo.h"
#include "metafile/MetafileRecords.h"

namespace rgbhist::metafile {

// A DIB carried by a bitmap record or a pattern brush, decoded for playing.
struct MetafileDib {
  metafile::MetafileBitmap bitmap;
  // Whether the file keeps the rows bottom-up: source rectangles of
  // EMR_STRETCHDIBITS and META_STRETCHDIB count from the bottom row then.
  bool bottomUp = true;
};

// A DIB whose header was read and checked, ready to decode.
struct MetafileDibSource {
  dib::DibInfo info;
  std::span<const std::uint8_t> bits;
  // Header, table and bits together: what a run-length DIB may expand from.
  std::uint64_t heldBytes = 0;

  // What decoding takes: the pixels at 4 bytes each, which the result
  // keeps, and the scratch rows it holds while it runs.
  std::uint64_t PixelBytes() const;
  std::uint64_t ScratchBytes() const;
};

// `info`: a BITMAPINFO (header and colour table or masks); `bits`: the pixel
// data; `usage`: the DIBColors value. Nothing when the header is not valid or
// the DIB holds palette indices (DIB_PAL_COLORS: the palette is the playing
// device's). `rows`, when given, replaces the header's height: the bits hold
// a band of the bitmap the header describes.
std::optional<MetafileDibSource> ReadMetafileDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                                 std::uint32_t usage, std::optional<std::int32_t> rows = std::nullopt);
// The DIB of a monochrome pattern brush: a 1-bit DIB whose colour table,
// if it has one, is not used (with DIB_PAL_INDICES it has none), decoded
// with 0 bits black and 1 bits white for the player to colour. Nothing
// when the header is not valid or not of 1 bit per pixel.
std::optional<MetafileDibSource> ReadMetafileMonoDib(std::span<const std::uint8_t> info,
                                                     std::span<const std::uint8_t> bits);
// The same for a packed DIB, the pixel data right after the colour table.
std::optional<MetafileDibSource> ReadMetafilePackedDib(std::span<const std::uint8_t> packed, std::uint32_t usage);

// Nothing when the pixel data are not valid. `keepAlpha`: the fourth byte of
// a 32-bit DIB is premultiplied alpha, as EMR_ALPHABLEND with AC_SRC_ALPHA
// reads it; everywhere else it is ignored.
std::optional<MetafileDib> DecodeMetafileDib(const MetafileDibSource& source, bool keepAlpha = false);

}  // namespace rgbhist::metafile
