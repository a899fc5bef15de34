#pragma once

#include <cstdint>
#include <span>

#include "metafile/MetafileRecords.h"

namespace rgbhist::metafile {

// The two headers that open a placeable Windows metafile: the 22-byte
// placeable header (META_PLACEABLE) and the META_HEADER record after it.
struct WmfHeader {
  metafile::Rect boundingBox;  // metafile units, normalised so that left <= right, top <= bottom
  std::uint16_t unitsPerInch = 0;
  std::uint32_t sizeWords = 0;  // the metafile after the placeable header, in 16-bit words
  std::uint16_t objects = 0;    // NumberOfObjects
};

inline constexpr std::size_t kPlaceableHeaderSize = 22;
inline constexpr std::size_t kMetaHeaderSize = 18;

// True when the data start with the placeable header's Key.
bool StartsLikePlaceableWmf(std::span<const std::uint8_t> data);

// Reads and checks both headers of the file `data`. A file cut short inside
// them, or shorter than META_HEADER's Size, is a read error (EReadError); a
// wrong checksum or header field makes the metafile invalid (EInvalidGraphic).
WmfHeader ReadWmfHeader(std::span<const std::uint8_t> data);

}  // namespace rgbhist::metafile
