#pragma once

#include <cstddef>
#include <cstdint>

#include "dib/DibInfo.h"
#include "dib/DibPixelSource.h"
#include "dib/DibRowSink.h"

namespace rgbhist::dib {

// The bytes of a row that hold pixels; the rest of its stride is padding.
std::size_t RowPixelBytes(const DibLayout& layout);

// The bytes uncompressed pixel data must hold: writers pad every row to a
// multiple of 4 bytes, but some leave the padding of the last row out.
std::uint64_t UncompressedBytesNeeded(const DibInfo& info);

// Decodes the pixel data into the sink's rows. `heldBytes` is everything the
// bitmap holds (headers, table and pixel data, to the end of the file or of
// the memory block): a run-length picture may not be out of proportion to it
// (EInvalidGraphic "Bitmap image is not valid"). Data that end before the
// picture does fail with EReadError ("Stream read error"), uncompressed ones
// before the sink is given its rows; only the padding of the last row may be
// missing. Run-length data stop at their end-of-bitmap escape, and what they
// do not draw is black.
void DecodeDibPixels(const DibInfo& info, std::uint64_t heldBytes, DibPixelSource& source, DibRowSink& sink);

}  // namespace rgbhist::dib
