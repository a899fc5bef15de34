#pragma once

#include "photo/PhotoRowSink.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::photo {

// A PNG file from its current position, handed to `sink` row by row with the
// colours that Pillow's convert("RGB") gives: palette pictures as their
// indices with the palette as colour table (an index past the palette reads
// as grey of its own value), grey as indices into a grey ramp, 16-bit
// samples by their high byte, alpha and transparency ignored. An interlaced
// file comes as its passes, one part each. Only the critical chunks are
// read; the others are passed over unread.
//
// libpng reads the chunks before the pixel data, and an interlaced
// picture's data; PngImageData the data of any other, and the chunks after
// it, with the same checks.
//
// Fails with EInvalidGraphic: "PNG file is truncated" when the file ends
// before its end chunk, or is shorter than its picture could be compressed
// to; "PNG image is not valid: " and libpng's description for anything else
// libpng refuses (a bad signature, a CRC, a width over 1,000,000 pixels...).
// A failure of the sink or of the file passes through unchanged.
void ReadPngFile(base::FileStream& file, PhotoRowSink& sink);

}  // namespace rgbhist::photo
