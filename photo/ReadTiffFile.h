#pragma once

#include "photo/PhotoLimits.h"
#include "photo/PhotoRowSink.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::photo {

// The first page of a TIFF file from its current position, decoded by
// libtiff (any compression it reads: none, LZW, deflate, PackBits, JPEG...)
// and handed to `sink` row by row with the colours that Pillow's
// convert("RGB") gives: RGB and RGBA as blue, green, red (premultiplied
// alpha divided out, other alpha ignored); grey, with or without alpha, as
// indices into a grey ramp (inverted for min-is-white); palette pictures as
// their indices with the colour map's high bytes as colour table; CMYK with
// each of red, green and blue taken as (255 - C) x (255 - K) / 255; YCbCr
// in JPEG as libjpeg makes it RGB. Samples of 8 bits, or fewer for grey and
// palette; of 16 bits, the high byte. A striped picture comes a row at a
// time; a tiled one a row of tiles at a time, in bands as wide as a bounded
// buffer holds, one part per band.
//
// Fails with EInvalidGraphic: "TIFF file is truncated" when a strip or tile
// lies past the end of the file, or the file holds too few bytes for its
// pixels by `limits` (AllowedForFile); "TIFF image is not supported: " and
// what for other kinds of sample (floating point, separate planes, 12
// bits, more than 8 samples a pixel...), for tiles of more than 4,194,304 pixels and for pictures wider
// than 1,000,000 pixels; "TIFF image is not valid: " and libtiff's
// description for anything libtiff refuses. A failure of the sink or of the
// file passes through unchanged.
void ReadTiffFile(base::FileStream& file, PhotoRowSink& sink, const PhotoLimits& limits = {});

}  // namespace rgbhist::photo
