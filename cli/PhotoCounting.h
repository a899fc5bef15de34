#pragma once

#include "histogram/StreamCounting.h"
#include "photo/PhotoFormat.h"
#include "photo/PhotoLimits.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::cli {

// Counts a PNG or JPEG file from its current position, row by row as it is
// decoded, so that memory does not grow with the picture. Failures are the
// reader's, and "Picture has too many pixels to count" when the header
// claims more than a counter holds.
histogram::RasterCounts CountPhoto(base::FileStream& file, photo::PhotoFormat format,
                                   const photo::PhotoLimits& limits = {});

}  // namespace rgbhist::cli
