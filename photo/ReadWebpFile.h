#pragma once

#include "photo/PhotoLimits.h"
#include "photo/PhotoRowSink.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::photo {

// A WebP file from its current position, lossy or lossless, decoded by
// libwebp and handed to `sink` row by row as 24-bit blue, green, red, as
// Pillow's convert("RGB") gives it: alpha ignored; of an animation the first
// frame on its canvas, the canvas black where the frame does not reach. One
// part. The file's bytes are held while it is decoded; a lossy picture's
// decoded rows are given back to the system as they are counted, while
// libwebp keeps a lossless one whole (4 bytes a pixel), as its backward
// references may reach far back.
//
// Fails with EInvalidGraphic: "WebP file is truncated" when the file ends
// before its picture does, or holds too few bytes for its pixels by
// `limits` (AllowedForFile; a lossless frame by its own allowance); "WebP image is not valid: " and what was wrong
// for anything else libwebp refuses. A failure of the sink or of the file
// passes through unchanged.
void ReadWebpFile(base::FileStream& file, PhotoRowSink& sink, const PhotoLimits& limits = {});

}  // namespace rgbhist::photo
