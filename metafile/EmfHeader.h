#pragma once

#include <cstdint>
#include <span>

#include "metafile/MetafileRecords.h"

namespace rgbhist::metafile {

// The EMR_HEADER record that opens an enhanced metafile (its Header object
// and the extensions after it), as far as reading and playing need it.
struct EmfHeader {
  std::uint32_t size = 0;  // the header record's Size
  metafile::Rect bounds;   // device units, inclusive
  metafile::Rect frame;    // 0.01 mm
  std::uint32_t bytes = 0;
  std::uint32_t records = 0;
  std::uint16_t handles = 0;
  metafile::Size device;       // the reference device in pixels
  metafile::Size millimeters;  // and in millimetres
};

// True when the data start like an enhanced metafile: Type is EMR_HEADER.
bool StartsLikeEmf(std::span<const std::uint8_t> data);

// Reads and checks the header of the file `data`. A file cut short inside the
// header, or shorter than the header's Bytes, is a read error (EReadError);
// a wrong signature or sizes that disagree make the metafile invalid
// (EInvalidGraphic).
EmfHeader ReadEmfHeader(std::span<const std::uint8_t> data);

}  // namespace rgbhist::metafile
