#pragma once

#include "histogram/StreamCounting.h"
#include "photo/PhotoFormat.h"
#include "photo/PhotoLimits.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::cli {

// Counts a PNG, JPEG, WebP, TIFF or GIF file from its current position, row
// by row as it is decoded, so that memory does not grow with the picture.
// Two libraries define it: rgbhist_photo_counting with the readers
// themselves, and rgbhist_photo_loaded through the photo module, for the
// program, which maps the readers' libraries only once a photo comes. Failures are the
// reader's, and "Picture has too many pixels to count" when the header
// claims more than a counter holds.
histogram::RasterCounts CountPhoto(base::FileStream& file, photo::PhotoFormat format,
                                   const photo::PhotoLimits& limits = {});

}  // namespace rgbhist::cli
