#pragma once

#include "photo/PhotoLimits.h"
#include "photo/PhotoRowSink.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::photo {

// A JPEG file from its current position, decoded by libjpeg-turbo with its
// defaults (the accurate integer DCT, fancy upsampling) and handed to `sink`
// row by row with the colours that Pillow's convert("RGB") gives: colour
// pictures as 24-bit blue, green, red; grey ones as indices into a grey ramp;
// CMYK and YCCK ones inverted, as Adobe writes them, and then each of red,
// green and blue taken as (255 - C) x (255 - K) / 255. One part.
//
// Fails with EInvalidGraphic: "JPEG file is truncated" when the file ends
// before its end marker, or (Huffman-coded) is shorter than its picture's
// blocks could be coded in; "JPEG image needs more memory to decode than
// allowed" when a progressive or multi-scan picture's coefficients pass
// `limits.jpegMemory` or the blocks its file's size allows (PhotoLimits),
// before they are allocated; "JPEG image has too many scans" past
// `limits.jpegScans`, or as soon as a scan would pass over more blocks than
// the file's size allows all its scans together; "JPEG image is not valid:
// " and libjpeg's description for anything else it refuses. A failure of
// the sink or of the file passes through unchanged.
void ReadJpegFile(base::FileStream& file, PhotoRowSink& sink, const PhotoLimits& limits = {});

}  // namespace rgbhist::photo
